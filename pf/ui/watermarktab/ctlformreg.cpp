// The form registration button, its file dialog and its completion message.
#include "watermarktab/ctlformreg.h"

#include <memory>
#include <new>

#include "base/winversion.h"
#include "controls/msginfo.h"
#include "docevents/formregister.h"
#include "model/datamgr.h"

namespace Kwpf {

// ---- The file dialog -------------------------------------------------------------------------------

std::u16string CCommOpenFileDlg_SubmitForm::GetOkLabel() {
    std::u16string label;
    // Without a data manager the label stays empty, and both dialog styles then keep their own OK
    // text.
    if (m_dataMgr) m_dataMgr->LoadString(kFormOkLabelStringId, label);
    return label;
}

bool CCommOpenFileDlg_SubmitForm::SetupFileDialog(IFileDialog* dialog) {
    if (!CCommOpenFileDlg::SetupFileDialog(dialog)) return false;
    const std::u16string label = GetOkLabel();
    if (!label.empty() && FAILED(dialog->SetOkButtonLabel(label.c_str()))) {
        // On this failure the dialog's reference is given up here, so the caller must not use or
        // release it after false.
        dialog->Release();
        return false;
    }
    return true;
}

bool CCommOpenFileDlg_SubmitForm::FillOpenFileName(COpenFileNameBlock& block) {
    const bool filled = CCommOpenFileDlg::FillOpenFileName(block);
    // Added to the flags the base class set. The hook runs only with OFN_ENABLEHOOK, and
    // OFN_EXPLORER is what makes the dialog send it CDN_INITDONE.
    block.ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
    // The hook is static and finds its object through this pointer, so the object must outlive the
    // open dialog.
    block.ofn.lCustData = reinterpret_cast<LPARAM>(this);
    block.ofn.lpfnHook = &CCommOpenFileDlg_SubmitForm::HookProc;
    return filled;
}

// Works in two steps: WM_INITDIALOG is where the OPENFILENAMEW arrives, so the object pointer is
// kept in the window then; the label follows at CDN_INITDONE, when the controls are in place.
// Returning 0 leaves the default handling on.
UINT_PTR CALLBACK CCommOpenFileDlg_SubmitForm::HookProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        if (ofn) SetWindowLongPtrW(window, DWLP_USER, ofn->lCustData);
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* note = reinterpret_cast<const NMHDR*>(lParam);
        if (!note || note->code != CDN_INITDONE) return 0;
        auto* self = reinterpret_cast<CCommOpenFileDlg_SubmitForm*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!self) return 0;
        const std::u16string label = self->GetOkLabel();
        // The hook gets a child dialog's window; the OK button belongs to its parent.
        if (!label.empty()) SetDlgItemTextW(GetParent(window), IDOK, label.c_str());
    }
    return 0;
}

// ---- The completion message --------------------------------------------------------------------------

int CCstMessage_Completed::Show(const std::u16string& formFileName) {
    CMessage box = MakeBox(MB_OKCANCEL | MB_ICONINFORMATION);
    box.LoadCaption(kFormDoneCaptionId);
    box.AddTextById(kFormDoneTextId, {formFileName});
    return box.Show();
}

// ---- The button ----------------------------------------------------------------------------------------

bool CButton_OpenRegisterForm::OpenSubmitFormDialog(std::u16string& path, std::u16string& fileName) {
    DWORD flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!IsWindowsVistaOrLater()) flags |= OFN_HIDEREADONLY;
    CCommOpenFileDlg_SubmitForm dialog(m_hWnd, m_dataMgr, flags, 0);

    std::u16string label, pattern;
    m_dataMgr->LoadString(kFormFilterStringId, label);
    m_dataMgr->GetFeatureDisplayNameW("FormBrowseFilter", pattern);
    const size_t insert = label.find(u"%s");
    // Replaces the two characters of "%s": "Forms (%s)" with the pattern "*.frm" becomes "Forms
    // (*.frm)". A label without the mark is used as it is.
    if (insert != std::u16string::npos) label.replace(insert, 2, pattern);
    dialog.AddFilter(label, pattern);

    std::u16string folder, title;
    m_dataMgr->GetOptionW("FormFolder", folder);
    dialog.SetInitialFolder(folder);
    m_dataMgr->GetFeatureDisplayNameW("FormBrowseTitle", title);
    dialog.SetTitle(title);
    dialog.SetFlags(flags);

    std::u16string chosenFolder, name;
    if (!dialog.Show(chosenFolder, name)) return false;
    // Joined without a separator, so the folder must come back with its closing backslash.
    path = chosenFolder + name;
    fileName = name;
    return true;
}

// Only a chosen file, a successful registration and OK in the message, in this order, change the
// overlay setting; leaving at any step keeps it.
LRESULT CButton_OpenRegisterForm::OnCommand(CMsgInfo& msg) {
    std::u16string path, fileName;
    if (m_dataMgr && OpenSubmitFormDialog(path, fileName)) {
        CUICmd_RegisterForm command(m_dataMgr, m_hDlg, path);
        if (command.Execute()) {
            std::u16string section;
            m_dataMgr->GetResourceSection("String", section);
            CCstMessage_Completed message(m_dataMgr, section, m_hDlg);
            if (message.Show(fileName) == IDOK) {
                const size_t dot = fileName.rfind(u'.');
                // Cuts at the last dot only: "order.v2.frm" gives "order.v2".
                m_dataMgr->SetOptionW("FormOverlayName", dot == std::u16string::npos ? fileName : fileName.substr(0, dot));
                PostRefresh(msg);
            }
        }
    }
    // Reached on every path, so the focus returns to the button after the dialogs.
    SetFocus(m_hWnd);
    return 0;
}

}  // namespace Kwpf
