// Dialogs built from the templates of a resource library (RT_DIALOG), modal and modeless.
#pragma once
#include "win/types.h"
#include "win/window.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The class of dialog windows.
#define WC_DIALOG (MAKEINTATOM(0x8002))

// Builds the dialog of template lpTemplateName in hInstance: the dialog window (an owned pop-up,
// or a child with WS_CHILD), WM_SETFONT with the template's font, one child a template item
// (sizes in dialog units through MapDialogRect), WM_SETFONT to each, then WM_INITDIALOG with
// dwInitParam; when the procedure answers TRUE the first tab stop takes the focus. A template
// that is missing fails as FindResourceW does; a control that cannot be made fails the dialog
// unless DS_NOFAILCREATE.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// The modal form: disables the owner, runs its own message loop until EndDialog, destroys the
// dialog, enables the owner again and returns the EndDialog result. When the loop can get no
// more messages (the scripted user has nothing more to do) the dialog is closed and -1 returned.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// Dialog units to pixels on the dialog's font: x by the average character width / 4, y by the
// character height / 8.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The dialog class's procedure: calls the dialog procedure (DWLP_DLGPROC) and answers what it
// leaves alone; a handled message returns DWLP_MSGRESULT, except WM_INITDIALOG whose answer is
// the procedure's own. WM_CLOSE posts WM_COMMAND IDCANCEL.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
