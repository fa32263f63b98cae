// The shell's item and file dialog objects (IFileOpenDialog, IFileSaveDialog), as Windows Vista
// and later offer them. CoCreateInstance makes the two dialog classes; the scripted user answers
// their Show as it answers the common file dialogs (kwplat/user.h), and each one shown is
// recorded with shell set.
#pragma once
#include "win/com.h"
#include "win/types.h"
#include "win/window.h"

// {DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}
inline constexpr CLSID CLSID_FileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
// {C0B4E2F3-BA21-4773-8DBA-335EC946EB8B}
inline constexpr CLSID CLSID_FileSaveDialog = {0xC0B4E2F3, 0xBA21, 0x4773, {0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B}};
// {43826D1E-E718-42EE-BC55-A1E261C37BFE}
inline constexpr IID IID_IShellItem = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};
// {B4DB1657-70D7-485E-8E3E-6FCB5A5C1802}
inline constexpr IID IID_IModalWindow = {0xB4DB1657, 0x70D7, 0x485E, {0x8E, 0x3E, 0x6F, 0xCB, 0x5A, 0x5C, 0x18, 0x02}};
// {42F85136-DB7E-439C-85F1-E4075D135FC8}
inline constexpr IID IID_IFileDialog = {0x42F85136, 0xDB7E, 0x439C, {0x85, 0xF1, 0xE4, 0x07, 0x5D, 0x13, 0x5F, 0xC8}};
// {D57C7288-D4AD-4768-BE02-9D969532D960}
inline constexpr IID IID_IFileOpenDialog = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
// {84BCCD23-5FDE-4CDB-AEA4-AF64B83D78AB}
inline constexpr IID IID_IFileSaveDialog = {0x84BCCD23, 0x5FDE, 0x4CDB, {0xAE, 0xA4, 0xAF, 0x64, 0xB8, 0x3D, 0x78, 0xAB}};

// The dialog's answer when the user cancels.
#ifndef ERROR_CANCELLED
#define ERROR_CANCELLED 1223L
#endif

typedef enum _SIGDN {
    SIGDN_NORMALDISPLAY = 0,
    SIGDN_PARENTRELATIVEPARSING = (int)0x80018001,
    SIGDN_DESKTOPABSOLUTEPARSING = (int)0x80028000,
    SIGDN_FILESYSPATH = (int)0x80058000,
} SIGDN;

typedef DWORD SFGAOF;
typedef DWORD FILEOPENDIALOGOPTIONS;
#define FOS_OVERWRITEPROMPT 0x00000002
#define FOS_STRICTFILETYPES 0x00000004
#define FOS_NOCHANGEDIR 0x00000008
#define FOS_PATHMUSTEXIST 0x00000800
#define FOS_FILEMUSTEXIST 0x00001000
#define FOS_NOREADONLYRETURN 0x00008000

typedef struct _COMDLG_FILTERSPEC {
    LPCWSTR pszName;
    LPCWSTR pszSpec;
} COMDLG_FILTERSPEC;

typedef enum FDAP { FDAP_BOTTOM = 0, FDAP_TOP = 1 } FDAP;

// Interfaces the dialogs name but the stand-in does not offer.
struct IBindCtx;
struct IFileDialogEvents;
struct IShellItemArray;
struct IShellItemFilter;
struct IPropertyStore;
struct IPropertyDescriptionList;
struct IFileOperationProgressSink;

struct IShellItem : public IUnknown {
    STDMETHOD(BindToHandler)(IBindCtx* pbc, REFGUID bhid, REFIID riid, void** ppv) PURE;
    STDMETHOD(GetParent)(IShellItem** ppsi) PURE;
    // SIGDN_FILESYSPATH: the item's path in task memory (CoTaskMemFree); E_INVALIDARG for an
    // item that is not in the file system.
    STDMETHOD(GetDisplayName)(SIGDN sigdnName, LPWSTR* ppszName) PURE;
    STDMETHOD(GetAttributes)(SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) PURE;
    STDMETHOD(Compare)(IShellItem* psi, DWORD hint, int* piOrder) PURE;

protected:
    ~IShellItem() = default;
};

struct IModalWindow : public IUnknown {
    // S_OK when the user chose; HRESULT_FROM_WIN32(ERROR_CANCELLED) when cancelled.
    STDMETHOD(Show)(HWND hwndOwner) PURE;

protected:
    ~IModalWindow() = default;
};

struct IFileDialog : public IModalWindow {
    STDMETHOD(SetFileTypes)(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) PURE;
    STDMETHOD(SetFileTypeIndex)(UINT iFileType) PURE;
    STDMETHOD(GetFileTypeIndex)(UINT* piFileType) PURE;
    STDMETHOD(Advise)(IFileDialogEvents* pfde, DWORD* pdwCookie) PURE;
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE;
    STDMETHOD(SetOptions)(FILEOPENDIALOGOPTIONS fos) PURE;
    STDMETHOD(GetOptions)(FILEOPENDIALOGOPTIONS* pfos) PURE;
    STDMETHOD(SetDefaultFolder)(IShellItem* psi) PURE;
    STDMETHOD(SetFolder)(IShellItem* psi) PURE;
    STDMETHOD(GetFolder)(IShellItem** ppsi) PURE;
    STDMETHOD(GetCurrentSelection)(IShellItem** ppsi) PURE;
    STDMETHOD(SetFileName)(LPCWSTR pszName) PURE;
    STDMETHOD(GetFileName)(LPWSTR* pszName) PURE;
    STDMETHOD(SetTitle)(LPCWSTR pszTitle) PURE;
    STDMETHOD(SetOkButtonLabel)(LPCWSTR pszText) PURE;
    STDMETHOD(SetFileNameLabel)(LPCWSTR pszLabel) PURE;
    // The item chosen by the last Show; E_UNEXPECTED when there is none.
    STDMETHOD(GetResult)(IShellItem** ppsi) PURE;
    STDMETHOD(AddPlace)(IShellItem* psi, FDAP fdap) PURE;
    STDMETHOD(SetDefaultExtension)(LPCWSTR pszDefaultExtension) PURE;
    STDMETHOD(Close)(HRESULT hr) PURE;
    STDMETHOD(SetClientGuid)(REFGUID guid) PURE;
    STDMETHOD(ClearClientData)() PURE;
    STDMETHOD(SetFilter)(IShellItemFilter* pFilter) PURE;

protected:
    ~IFileDialog() = default;
};

struct IFileOpenDialog : public IFileDialog {
    STDMETHOD(GetResults)(IShellItemArray** ppenum) PURE;
    STDMETHOD(GetSelectedItems)(IShellItemArray** ppsai) PURE;

protected:
    ~IFileOpenDialog() = default;
};

struct IFileSaveDialog : public IFileDialog {
    STDMETHOD(SetSaveAsItem)(IShellItem* psi) PURE;
    STDMETHOD(SetProperties)(IPropertyStore* pStore) PURE;
    STDMETHOD(SetCollectedProperties)(IPropertyDescriptionList* pList, BOOL fAppendDefault) PURE;
    STDMETHOD(GetProperties)(IPropertyStore** ppStore) PURE;
    STDMETHOD(ApplyProperties)(IShellItem* psi, IPropertyStore* pStore, HWND hwnd,
                               IFileOperationProgressSink* pSink) PURE;

protected:
    ~IFileSaveDialog() = default;
};

// The entry point "SHCreateItemFromParsingName" of "Shell32.dll" (found with GetProcAddress): an
// item of an existing absolute file-system path; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a
// path that does not exist, E_INVALIDARG for one that is not absolute.
typedef HRESULT(STDMETHODCALLTYPE* PFN_SHCreateItemFromParsingName)(LPCWSTR pszPath, IBindCtx* pbc, REFIID riid,
                                                                     void** ppv);
