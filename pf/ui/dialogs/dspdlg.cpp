// Modal dialogs: creation of the controls at WM_INITDIALOG, OK only when every control accepts
// its input, Cancel after telling the controls.
#include "dialogs/dspdlg.h"

#include "dialogs/dsptab.h"
#include "model/datamgr.h"

namespace Kwpf {

// A modal dialog lives inside one DialogBoxParamW call. Open passes the object through lParam,
// DlgProc attaches it to the window at WM_INITDIALOG and later finds it again in DWLP_USER, and
// OnMessage then sorts the messages. Initialisation and the two closing buttons are handled here,
// the rest falls to CDspBasic. The window knows the display only by a raw pointer, so the object
// must outlive the Open call.
CDspDlg::CDspDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspBasic(uiInfo, dataMgr, name, mayChange) {}

CDspDlgWithOpenMarker::~CDspDlgWithOpenMarker() {
    if (m_dataMgr) m_dataMgr->SetOptionString(m_marker, "False");
}

int CDspDlg::Create() { return 0; }

LRESULT CDspDlg::OnMessage(CMsgInfo& msg) {
    if (msg.m_message == WM_INITDIALOG) return OnInitDialog(msg);
    return CDspBasic::OnMessage(msg);
}

LRESULT CDspDlg::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) m_dataMgr->SetOptionString("CurrentDisplay", m_name);
    ApplyDefaultUnits();
    SetWindowTextW(m_hWnd, m_title.c_str());
    CreateControls();
    if (m_dataMgr) m_dataMgr->RefreshFeatureStates();
    return InitControls(msg);
}

LRESULT CDspDlg::OnCommand(CMsgInfo& msg) {
    switch (LOWORD(msg.m_wParam)) {
    case IDOK: OnOK(msg); return 0;
    case IDCANCEL: OnCancel(msg); return 0;
    default: return CDspBasic::OnCommand(msg);
    }
}

INT_PTR CDspDlg::Open() {
    HMODULE module = nullptr;
    if (m_dataMgr) {
        try {
            std::u16string library;
            DWORD id = 0;
            if (m_dataMgr->GetResource(m_name, "Resource", library, id)) {
                module = m_dataMgr->FindResourceModule(library, id, MAKEINTRESOURCEW(5));
            }
        } catch (...) {
            // A name the layout does not list has no template.
        }
    }
    // The scope spans the whole modal loop, so the dialog and the controls created in it find the
    // plug-in's activation context active.
    CActivationScope scope;
    return DialogBoxParamW(module, MAKEINTRESOURCEW(GetResourceId()), m_hParent, &CDspDlg::DlgProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDspDlg::OnOK(CMsgInfo& msg) {
    if (CanApply(msg)) EndDialog(m_hWnd, IDOK);
}

void CDspDlg::OnCancel(CMsgInfo& msg) {
    NotifyControlsClosing(msg);
    EndDialog(m_hWnd, IDCANCEL);
}

INT_PTR CALLBACK CDspDlg::DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDspDlg* display = nullptr;
    if (message == WM_INITDIALOG) {
        display = reinterpret_cast<CDspDlg*>(lParam);
        if (!display) return 0;
        display->AttachWindow(window);
    } else {
        display = reinterpret_cast<CDspDlg*>(GetWindowLongPtrW(window, DWLP_USER));
        // Windows sends messages such as WM_SETFONT before WM_INITDIALOG, while the slot is still
        // zero; 0 leaves them to the default handling.
        if (!display) return 0;
    }
    CMsgInfo msg(message, wParam, lParam, window);
    return display->OnMessage(msg);
}


}  // namespace Kwpf
