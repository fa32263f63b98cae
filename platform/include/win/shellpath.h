// The process's current directory and the path helpers of the shell's light-weight utility
// library. The current directory starts as "C:\"; the file functions still resolve a relative
// path against "C:\" (kwplat/control.h MapPath), only the callers that ask for the current
// directory follow it.
#pragma once
#include "win/types.h"

// The current directory without a trailing backslash (except at a drive's root) into a buffer
// of nBufferLength characters: the length copied, or the size needed (NUL counted) when it does
// not fit.
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// An existing folder, absolute or relative to the current directory; FALSE with
// ERROR_PATH_NOT_FOUND otherwise.
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);

// FILE_ATTRIBUTE_DIRECTORY when the path names an existing folder (a relative one in the current
// directory), else FALSE.
BOOL PathIsDirectoryW(LPCWSTR pszPath);
// Joins a folder and a file or folder name into a buffer of MAX_PATH characters: an absolute
// second part ("C:\x", "\\server\x") replaces the first, one starting with a backslash goes onto
// the first part's drive, "." and ".." parts are resolved. Returns pszDest, or null (and an
// empty pszDest) when both parts are null or the result would not fit.
LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile);
