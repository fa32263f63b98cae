/*
 * Asks for a job owner name in a modal dialog and keeps it in the settings of the current account
 * mode. The runner finds the template through the layout, fixes the mode's suffix once and passes
 * both data manager and suffix to the dialog procedure, which loads the stored name at the start
 * and saves the typed one on OK.
 */
#include "dialogs/userdetails.h"

#include <string>

#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

struct UserDetailsState {
    IDataMgr* dataMgr;
    std::string suffix;  // "_User" or "_Admin"
};

// A failed read or any mode but exactly "Administrator" yields "_User".
std::string AccountSuffix(IDataMgr* dataMgr) {
    std::string mode;
    return SUCCEEDED(dataMgr->GetOptionString("AccountMode", mode)) && mode == "Administrator" ? "_Admin" : "_User";
}

INT_PTR CALLBACK UserDetailsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<UserDetailsState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<UserDetailsState*>(lParam);
        // Later messages fetch the state from this slot; it is null for those that arrive before
        // WM_INITDIALOG.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // Keeps typed text within the 32 characters that the OK branch's buffer holds beside its
        // terminator.
        SendDlgItemMessageW(dialog, kUserDetailsOwnerEdit, EM_LIMITTEXT, kUserDetailsOwnerMaxChars, 0);
        std::u16string owner;
        if (SUCCEEDED(state->dataMgr->GetOptionW("JobOwnerName" + state->suffix, owner))) {
            SetDlgItemTextW(dialog, kUserDetailsOwnerEdit, owner.c_str());
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && state) {
            WCHAR typed[kUserDetailsOwnerMaxChars + 1] = {};
            GetDlgItemTextW(dialog, kUserDetailsOwnerEdit, typed, kUserDetailsOwnerMaxChars + 1);
            IDataMgr* data = state->dataMgr;
            // In administrator mode this writes "SpecifyJobOwnerName_Admin" and
            // "JobOwnerName_Admin"; both must be set before SaveSettings.
            data->SetOptionString("SpecifyJobOwnerName" + state->suffix, "EnterName");
            data->SetOptionW("JobOwnerName" + state->suffix, typed);
            data->SaveSettings(data->GetPrinterHandle(), kStorePrintTime);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

int RunUserDetailsDialog(IDataMgr* dataMgr, HWND parent) {
    if (!dataMgr) return 0;
    std::u16string libraries;
    DWORD id = 0;
    try {
        if (!dataMgr->GetResource(kUserDetailsDialogName, "Resource", libraries, id) || id == 0) return 0;
    } catch (...) {
        return 0;  // the layout has no such item
    }
    HMODULE module = dataMgr->FindResourceModule(libraries, id, RT_DIALOG);
    if (!module) return 0;
    // May live on the stack because DialogBoxParamW returns only after the dialog has ended.
    UserDetailsState state{dataMgr, AccountSuffix(dataMgr)};
    const INT_PTR result = DialogBoxParamW(reinterpret_cast<HINSTANCE>(module), MAKEINTRESOURCEW(id), parent,
                                           UserDetailsProc, reinterpret_cast<LPARAM>(&state));
    if (result == IDOK) return IDOK;
    return IDCANCEL;
}

}  // namespace Kwpf
