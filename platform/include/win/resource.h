// Resource libraries: strings, icons, bitmaps and raw data.
//
// A resource library of the stand-in is a UTF-8 text file that keeps the DLL's name
// ("KWRES.DLL"). LoadLibraryExW loads it as a data module; the functions below read it. A shared
// library carries resources of its own when it exports the same text as
// `extern "C" const char KwResourceLibraryText[]`.
//
//   KWRESLIB 1
//   # Lines starting with '#' or ';' are comments. Section names ignore case.
//   [strings]
//   20487 = "Form Name"
//   4047  = "First line\nSecond line\t\"quoted\" \u3000"
//   [icons]
//   20503 = file:forms.ico          ; an .ico file beside the library (subfolders, no "..")
//   [bitmaps]
//   24036 = file:pictures/a4.bmp    ; a .bmp file, BITMAPFILEHEADER included
//   24037 = base64:Qk1CAAAAAAAAAD4AAAAoAAAAAgAAAAEAAAABAAEAAAAAAAQAAAAAAAAA
//           AAAAAAIAAAAAAAAAAAAAAP///wCAAAAA   ; indented lines continue a base64 value
//   [rcdata]
//   100 = "text, stored as UTF-8"   ; or file: / base64: as above
//   [dialogs]
//   100 = file:options.dlg          ; a dialog template as Windows stores it (DLGTEMPLATE or
//                                   ; DLGTEMPLATEEX with its items), or base64: as above
//   [version]                      ; the version block (RT_VERSION 1)
//   FileVersion = 3.1.0.12          ; up to four numbers 0-65535
//   ProductVersion = 3.1
//   Translation = 0409 04b0         ; language and code page of the strings (the default)
//   CompanyName = "Kestrelworks"    ; any other name: a quoted text
//
// Numbers are decimal 0-65535, each at most once per section. String escapes: \n, \r, \t,
// \" (a quote), \\ (a backslash) and \uXXXX (one UTF-16 code unit); anything else after a
// backslash is an error. A comment may follow a value after a blank. As on Windows, strings live
// in blocks of 16: block id/16+1 of type RT_STRING holds strings id&~15 .. id|15, each a WORD
// length and its UTF-16 text (an empty string counts as missing). An icon N becomes
// RT_GROUP_ICON N with one RT_ICON per image (numbered from 1 in file order); a bitmap becomes
// RT_BITMAP N as a packed DIB (the file without its 14-byte header); a dialog becomes RT_DIALOG N
// after its template has been read through without passing its end. Bitmaps and the pictures of
// icons are decoded whole when the library loads (PNG pictures of icons are kept undecoded), and
// the version block is built and read back. A file that breaks any rule does not load at all
// (LoadLibraryExW fails with ERROR_BAD_EXE_FORMAT; KwPlat::LastResourceLibraryRefusal says why).
#pragma once
#include "win/types.h"

struct HRSRC__;
typedef struct HRSRC__* HRSRC;
struct HICON__;
typedef struct HICON__* HICON;
struct HBITMAP__;
typedef struct HBITMAP__* HBITMAP;
typedef HANDLE HGLOBAL;
typedef HANDLE HGDIOBJ;

#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif

// With cchBufferMax 0, lpBuffer receives a read-only pointer to the text inside the module
// (not NUL-terminated) and the result is its length.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
// Names and types are integer resources (MAKEINTRESOURCEW) or "#<number>".
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
BOOL FreeResource(HGLOBAL hResData);

// IMAGE_BITMAP and IMAGE_ICON, from a resource library or (LR_LOADFROMFILE) from a .bmp or
// .ico file. The handle holds the decoded picture for the drawing layer.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
BOOL DestroyIcon(HICON hIcon);
BOOL DeleteObject(HGDIOBJ ho);

// The fixed part of a version block.
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// The version block of a resource library file. VerQueryValueW takes "\\" for the fixed part,
// "\\VarFileInfo\\Translation" and "\\StringFileInfo\\<language><code page>\\<name>".
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
