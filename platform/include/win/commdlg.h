// The common file dialogs without a screen: the scripted user answers them with a path or by
// cancelling (kwplat/user.h), and each one shown is recorded.
#pragma once
#include "win/types.h"
#include "win/window.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
// The older size, without the last three members.
#define OPENFILENAME_SIZE_VERSION_400W (sizeof(OPENFILENAMEW) - sizeof(void*) - 2 * sizeof(DWORD))

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000

// The classic dialog's hook (OFN_ENABLEHOOK with lpfnHook): the procedure of the dialog's child
// template. It gets WM_INITDIALOG (lParam the OPENFILENAMEW), then WM_NOTIFY with an OFNOTIFYW:
// CDN_INITDONE once, CDN_FILEOK with the chosen path when the user picks a file. Returning
// non-zero from CDN_FILEOK keeps the dialog open; the scripted user then has nothing more to
// choose and the dialog ends as cancelled. The record of the dialog lists the hook's calls.
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
typedef struct _OFNOTIFYW {
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;
} OFNOTIFYW, *LPOFNOTIFYW;

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002

// TRUE with the chosen path in lpstrFile (nFileOffset and nFileExtension set, lpstrFileTitle
// filled), FALSE when cancelled (CommDlgExtendedError 0) or failed (its code). A path that does
// not fit lpstrFile fails with FNERR_BUFFERTOOSMALL and the size needed in its first WORD. The
// default extension is added to a name without one; a relative name lies in lpstrInitialDir.
// OFN_FILEMUSTEXIST and OFN_PATHMUSTEXIST refuse an answer that names a missing file or folder
// (the dialog ends as cancelled); OFN_OVERWRITEPROMPT asks with a Yes/No message box, which the
// scripted user answers too.
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
DWORD CommDlgExtendedError();
