// The finishing dialogs' open flags and their own checks.
#include "finishing/finishingdlgs.h"

#include <algorithm>
#include <memory>

#include "constraints/cstmessages.h"
#include "controls/ctrlbase.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"
#include "model/paperinfo.h"

namespace Kwpf {

LRESULT CDlgFinishingOpenFlag::OnInitDialog(CMsgInfo& msg) {
    // The flag is set before the base class initialises the dialog, so that code run from there
    // already finds it marked as open.
    if (m_dataMgr) m_dataMgr->SetOptionString(m_flag, "True");
    return CDspDlgWithOpenMarker::OnInitDialog(msg);
}

void CDlgSeparatorsCovers::OnOK(CMsgInfo& msg) {
    std::string separators;
    if (m_dataMgr && m_dataMgr->GetOptionString("InsertSeparators", separators) == S_OK && separators == "On") {
        std::u16string library;
        DWORD id = 0;
        HWND edit = nullptr;
        try {
            if (m_dataMgr->GetResource("EDT_D008_SeparatorLocations", "Resource", library, id)) {
                edit = GetDlgItem(m_hWnd, static_cast<int>(id));
            }
        } catch (...) {
            // A failed lookup is treated like a missing edit box: the text below stays empty, so
            // the message appears and OK is refused.
            edit = nullptr;
        }
        WCHAR text[257] = {};
        if (edit) GetWindowTextW(edit, text, 257);
        if (text[0] == 0) {
            CCstMessage_68 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd);
            message.Show();
            if (edit) SetFocus(edit);
            // Leaving without calling the base class keeps the dialog open for the user to fill in
            // the locations.
            return;
        }
    }
    CDspDlg::OnOK(msg);
}

bool CDlgTransparencySeparators::IsToolTipEnabled() {
    std::string pdl;
    if (m_dataMgr && m_dataMgr->GetOptionString("PDLKind", pdl) == S_OK && pdl == "ZRN") return true;
    return CDspDlg::IsToolTipEnabled();
}

void CDlgTransparencySeparators::AddControl(CCtrlBase* control) {
    if (!control) return;
    // The usual path serves when the dialog shows no tool tips or the control has its own enabled.
    // Otherwise the control is set up here with the dialog's tool tip.
    if (!IsToolTipEnabled() || control->IsToolTipEnabled()) {
        CDlgFinishingOpenFlag::AddControl(control);
        return;
    }
    // Ownership is taken before Initialize, so a control that fails to initialise is deleted here
    // instead of being added to the list.
    std::unique_ptr<CCtrlBase> owned(control);
    if (control->Initialize(&m_toolTip)) m_controls.push_back(std::move(owned));
}

bool ReadBookletSheetLongEdge(IDataMgr* dataMgr, int& longEdge) {
    longEdge = 0;
    std::string named;
    std::string paper;
    if (!dataMgr || dataMgr->GetOptionString("StandardPaperSize", named) != S_OK) return false;
    // "StandardPaperSize" normally holds the name of another setting, which is read in turn to get
    // the paper. "SameAsPaperSize" is the exception and is passed on as the paper name itself.
    if (named == "SameAsPaperSize") {
        paper = named;
    } else if (dataMgr->GetOptionString(named, paper) != S_OK) {
        return false;
    }
    std::unique_ptr<CPaperInfo> info(CPaperInfo::Create(dataMgr->GetDeviceModelMgr(), paper));
    if (!info) return false;
    const long long longer = std::max(info->paperWidth, info->paperLength);
    if (longer <= 0) return false;
    // Rounds to the nearest hundred: 297049 gives 2970 and 297050 gives 2971. On each failure
    // above, longEdge is left at 0.
    longEdge = static_cast<int>((longer + 50) / 100);
    return true;
}

void CDlgTrimmerSquareFold::OnOK(CMsgInfo& msg) {
    std::string trim;
    // If the changes cannot be applied or "BookletTrim" cannot be read, the dialog stays open.
    if (!CanApply(msg) || !m_dataMgr || m_dataMgr->GetOptionString("BookletTrim", trim) != S_OK) return;
    int longEdge = 0;
    // When the sheet's long edge cannot be found nothing is recorded: the trim width keeps the
    // base it was converted against.
    if (trim == "On" && ReadBookletSheetLongEdge(m_dataMgr, longEdge)) {
        m_dataMgr->SetOptionInt("TrimWidthLongEdgeSize", longEdge);
    }
    EndDialog(m_hWnd, IDOK);
}

LRESULT CDlgMixedSizeSettings::OnInitDialog(CMsgInfo& msg) {
    std::string pdl;
    std::string staple;
    if (m_dataMgr && m_dataMgr->GetOptionString("PDLKind", pdl) == S_OK && pdl == "ZRN" &&
        m_dataMgr->GetOptionString("StapleInMenu", staple) == S_OK && staple == "Staple4") {
        // On "ZRN" the "Staple4" setting leads to a message that carries the proposed change to
        // "Off". It is shown before the dialog is marked open and before the base class
        // initialises it.
        const std::vector<CstKindRecord> change = {{"StapleInMenu", "Off", 0}};
        CCstMessage_16 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd, change);
        message.ShowFor(4127, 4128, change);
    }
    if (m_dataMgr) m_dataMgr->ChangeOptionDefault("IsOpenMixSizeDialog", "True", m_dataMgr->GetCstHandler(), m_hWnd);
    return CDspDlg::OnInitDialog(msg);
}

void CDlgMixedSizeSettings::OnOK(CMsgInfo& msg) {
    // A refusal must come before the flag is cleared, because the dialog then stays open and
    // "IsOpenMixSizeDialog" has to remain "True".
    if (!CanApply(msg)) return;
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenMixSizeDialog", "False");
    EndDialog(m_hWnd, IDOK);
}

void CDlgMixedSizeSettings::OnCancel(CMsgInfo& msg) {
    // Cancelling clears the flag as OK does; otherwise the setting would still report an open
    // dialog after it closes.
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenMixSizeDialog", "False");
    CDspDlg::OnCancel(msg);
}

}  // namespace Kwpf
