// Named kernel objects of the session and the computer's name.
#pragma once
#include "win/types.h"
#include "win/file.h"

// A mutex, optionally named. Opening a name that exists gives a new handle to the same mutex
// with the last error ERROR_ALREADY_EXISTS (ERROR_SUCCESS otherwise). The name is free again
// when the last handle is closed (CloseHandle). The stand-in keeps no ownership: waits are not
// offered.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);

#define MAX_COMPUTERNAME_LENGTH 15
// The NetBIOS name (the environment's COMPUTERNAME, upper case, at most 15 characters; "KWPC"
// when unset). *nSize: in, the buffer's characters; out, the characters written without the
// terminator, or the size needed with ERROR_BUFFER_OVERFLOW.
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
