/*
 * Checks, before settings are applied, that the selected job type has the entries it needs, and
 * keeps a copy of the applied settings. CanApply runs the control checks and then
 * ValidateJobTypeEntries, which on a missing entry warns, runs the matching dialog through
 * OpenJobTypeDialog and still answers false. OnApply stores the copy before it hands over to the
 * base class. The remaining functions start the printer-status program and shift controls
 * vertically. Apart from the tab's initializer, they work on the data manager passed in and keep
 * no state between calls.
 */
#include "papertab/papertab.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "constraints/cstmessages.h"
#include "controls/ctrlbase.h"
#include "controls/layoutread.h"
#include "controls/msginfo.h"
#include "controls/settingvalue.h"
#include "controls/trayinfo.h"
#include "description/preconfig.h"
#include "dialogs/dspcreator.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uicommands.h"
#include "favorites/favoritestore.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "propsheet/propsheet.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

const char16_t kBidiStatusSubKey[] = u"Printer Bidi";

}  // namespace

void CBidiADCInitializer::LaunchStatusProgram() {
    // Without a data manager there is no printer handle to write under. The values are written
    // before the launch, so they are already in place when the program starts.
    if (!m_dataMgr) return;
    WriteBidiStatusSettings(BidiUserKey{m_dataMgr->GetPrinterHandle(), kBidiStatusSubKey}, m_dataMgr);
    CBidiExe program;
    program.Initialize(m_dataMgr);
    program.Launch(false);
}

LRESULT CTabPaperOutput::OnInitDialog(CMsgInfo& msg) {
    // A failed base initialization ends here, before any program is started. After that the answer
    // is TRUE whether or not the status program was launched.
    if (!CDspTab::OnInitDialog(msg)) return FALSE;
    if (!IsBidiInfoUsable(m_dataMgr)) return TRUE;
    if (IsSettingValue(m_dataMgr, "pfsst_FeatureSet", "RV")) m_bidiInitializer.LaunchStatusProgram();
    return TRUE;
}

bool CTabPaperOutput::CanApply(CMsgInfo& msg) {
    // The control checks come first, so the job-type warning and its dialog appear only when the
    // controls themselves hold acceptable values.
    if (!ValidateControls()) return false;
    HWND window = m_hWnd;
    if (!ValidateJobTypeEntries(m_dataMgr, m_uiInfo, &window)) {
        // The dialog that was just run may have changed settings, so a refresh is posted even
        // though applying is refused.
        PostRefresh(msg);
        return false;
    }
    return true;
}

LRESULT CTabPaperOutput::OnApply(CMsgInfo& msg) {
    // The copy is read from the data manager before the base class applies, so it holds the
    // settings as they stood when OnApply was entered.
    SaveAsPreviousSettings(m_dataMgr);
    return CDspTab::OnApply(msg);
}

bool CTabBasic::IsToolTipEnabled() { return true; }

// Entries are tested in a fixed order and the first missing one ends the check, so the user sees
// one warning and one dialog per attempt. The entry is not tested again after the dialog closes:
// the result is false even if it was filled in there, and the next attempt tests it afresh. A null
// data manager and job types not named here pass.
bool ValidateJobTypeEntries(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent) {
    if (!dataMgr) return true;
    const std::string jobType = ReadSetting(dataMgr, "JobType");
    const std::u16string section = StringSectionOf(dataMgr);
    HWND owner = parent ? *parent : nullptr;
    if (jobType == "SaveToMailBox") {
        int number = 0;
        if (dataMgr->GetOptionInt("MailboxNumber", number) != S_OK) return false;
        // Zero stands for no mailbox chosen. The number is tested before the document name, so
        // with both missing only the mailbox warning appears.
        if (number == 0) {
            CCstMessage_42_forNullMailboxNumber(dataMgr, section, owner).ShowFor("JobType", jobType);
            OpenJobTypeDialog(dataMgr, uiInfo, parent, "DLG_D005_SaveToMailbox", "EDT_D005_MailboxNumber");
            return false;
        }
        std::u16string docName;
        // The document name matters only when it is entered manually; a name that cannot be read
        // counts as an empty one.
        if (IsSettingValue(dataMgr, "RetrieveDocType", "Manual") &&
            (dataMgr->GetOptionW("RetrieveDocName", docName) != S_OK || docName.empty())) {
            CCstMessage_42_forNullDocName(dataMgr, section, owner).ShowFor(12300, "RetrieveDocType");
            OpenJobTypeDialog(dataMgr, uiInfo, parent, "DLG_D005_SaveToMailbox", "EDT_D005_RetrieveDocName");
            return false;
        }
        return true;
    }
    // Both job types need a user ID, but only secure printing goes on to the passcode. The flag
    // also picks which of the two dialogs and ID fields is opened.
    if (jobType == "SamplePrint" || jobType == "SecurePrint") {
        const bool secure = jobType == "SecurePrint";
        std::u16string user;
        if (dataMgr->GetOptionW("SecurePrintUserID", user) != S_OK || user.empty()) {
            CCstMessage_07_forNullUserID(dataMgr, section, owner).ShowFor("JobType", jobType);
            OpenJobTypeDialog(dataMgr, uiInfo, parent, secure ? "DLG_D002_SecurePrint" : "DLG_D003_SamplePrint",
                              secure ? "EDT_D002_SecurePrintUserID" : "EDT_D003_SecurePrintUserID");
            return false;
        }
        if (!secure) return true;
        std::u16string passcode;
        // A passcode that cannot be read is treated as empty, so it fails whenever the minimum is
        // above zero. With a minimum of 4, "123" has size 3 and is refused, while "1234" passes.
        if (dataMgr->GetOptionW("SecurePrintPasscode", passcode) != S_OK) passcode.clear();
        const int minimum = GetMinPasscodeDigits(dataMgr);
        if (static_cast<int>(passcode.size()) < minimum) {
            CCstMessage_55(dataMgr, section, owner).ShowFor("SecurePrintPasscode", minimum);
            OpenJobTypeDialog(dataMgr, uiInfo, parent, "DLG_D002_SecurePrint", "EDT_D002_SecurePrintPasscode");
            return false;
        }
        return true;
    }
    if (jobType == "Form") {
        std::u16string formName;
        if (dataMgr->GetOptionW("FormName", formName) != S_OK || formName.empty()) {
            const std::string feature = "FormName";
            CCstMessage_41(dataMgr, section, owner, feature).Show();
            OpenJobTypeDialog(dataMgr, uiInfo, parent, "DLG_D047_CreateBackgroundForm", "EDT_D047_FormName");
            return false;
        }
    }
    return true;
}

void OpenJobTypeDialog(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent, const std::string& dialogName,
                       const std::string& focusControl) {
    // Without UI information the dialog is created as not changeable.
    const int mayChange = uiInfo && uiInfo->CanChangeSettings() ? 1 : 0;
    // The pointer owns the dialog until this function returns; the commands below only borrow it,
    // so Execute must be finished with it by then.
    std::unique_ptr<CDspDlg> dialog(CDspCreator::CreateDlg(uiInfo, dataMgr, mayChange, dialogName));
    if (!dialog) return;
    dialog->SetParentWindow(parent ? *parent : nullptr);
    dialog->SetFocusControl(focusControl);
    if (dialogName != "DLG_D002_SecurePrint" && dialogName != "DLG_D003_SamplePrint") {
        CUICmd_OpenDlg(dialog.get(), dataMgr).Execute();
        return;
    }
    // Where the job type is meant to stay secure or sample printing (a ZRN driver whose
    // administrator or pre-configuration made it the default), leaving the dialog without a
    // user ID falls back to normal printing.
    bool fallBack = false;
    if (IsSettingValue(dataMgr, "PDLKind", "ZRN")) {
        IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
        CPreConfigInfo preConfig(dataMgr->GetPrinterHandle());
        if (manager) {
            CCustomizeInfo customize(manager);
            fallBack = customize.IsCustomizedDefaultValue("JobType", "SamplePrint") ||
                       customize.IsCustomizedDefaultValue("JobType", "SecurePrint");
        }
        // The pre-configuration is consulted only when the customization gave no match. Neither
        // source is matched against the dialog being opened: a SecurePrint default also turns the
        // fallback on for the sample-print dialog.
        fallBack = fallBack || IsPreConfigDefaultCurrent(&preConfig, "JobType", "SamplePrint", dataMgr) ||
                   IsPreConfigDefaultCurrent(&preConfig, "JobType", "SecurePrint", dataMgr);
    }
    if (fallBack) {
        CUICmd_OpenDlg_JobType(dialog.get(), dataMgr, dialogName).Execute();
    } else {
        CUICmd_OpenDlg(dialog.get(), dataMgr).Execute();
    }
}

void SaveAsPreviousSettings(IDataMgr* dataMgr) {
    if (!dataMgr) return;
    if (IsSettingValue(dataMgr, "PDLKind", "PS") || IsSettingValue(dataMgr, "IsIEProtectedProcess", "True")) return;
    CUICmd_Favorite favorites(dataMgr);
    const std::u16string previous = favorites.GetPreviousName();
    // Clearing comes first because the loop skips features that cannot be read; otherwise their
    // values from an earlier save would remain and mix with the new ones.
    favorites.ClearSettings(previous);
    for (const std::string& feature : favorites.GetSharedState()) {
        std::u16string value;
        if (dataMgr->GetOptionW(feature, value) != S_OK) continue;
        favorites.WriteSetting(previous, feature, value);
    }
}

bool GetPaperOutputLayoutOffset(IDataMgr* dataMgr, POINT& offset) {
    offset = POINT{0, 0};
    if (!dataMgr || IsSettingValue(dataMgr, "PDLKind", "ZRN")) return false;
    if (!IsSettingValue(dataMgr, "Finisher", "None") || IsSettingValue(dataMgr, "pfsst_FeatureSet", "KW") ||
        IsSettingValue(dataMgr, "CoilPunch", "True")) {
        return false;
    }
    // The shift is kept as text in a string resource. "12" gives 12 and "-8" gives -8, while a
    // missing string or one without a leading number gives 0. The function still returns true
    // then, with an offset that moves nothing.
    std::u16string text;
    long value = 0;
    if (dataMgr->LoadString(352501, text)) {
        const std::string narrow(text.begin(), text.end());
        char* end = nullptr;
        value = std::strtol(narrow.c_str(), &end, 10);
        if (end == narrow.c_str()) value = 0;
    }
    offset.y = static_cast<LONG>(value);
    return true;
}

void ShiftByPaperOutputLayoutOffset(CCtrlBase* control, IDataMgr* dataMgr, bool withTitle) {
    POINT offset{};
    if (!control || !GetPaperOutputLayoutOffset(dataMgr, offset)) return;
    if (HWND window = control->GetHandle()) control->ShiftWindow(offset, window);
    // A title id of 0 means the control has no title. The title is looked up in the dialog and
    // moved separately, by the same offset as the control.
    if (!withTitle || control->GetTitleId() == 0) return;
    if (HWND title = GetDlgItem(control->GetDlgHandle(), control->GetTitleId())) control->ShiftWindow(offset, title);
}

}  // namespace Kwpf
