/*
 * Checks posters after a setting changes and runs the booklet controls that need rules of their
 * own. A control bound over CCstHandler_Poster gets its actions from CreateAction; such an action
 * first applies the change, with or without a conflict to settle, and then calls the handler's
 * CheckPoster. RunPosterCheck makes the same check for callers without such a handler. Two further
 * handlers dim the booklet units according to other settings. Controls with a handler of their own
 * let the base class bind them, replace that binding, and must drop it before they delete the
 * handler.
 */
#include "basictab/posterbooklet.h"

#include <new>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "finishing/subsetlimit.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "paper/posterchecker.h"

namespace Kwpf {

namespace {

// False for a missing data manager or a failed read; the handlers below then leave the base state
// as it is.
bool ReadSetting(IDataMgr* data, const char* feature, std::string& value) {
    return data && SUCCEEDED(data->GetOptionString(feature, value));
}

// Replaces the control's binding by one over its own handler.
void BindWithHandler(CCtrlBase* control, IDataMgr* data, ICstHandler* handler) {
    // The handler stays the caller's property: each caller keeps it in a member and deletes the
    // one before it after this call.
    std::string feature;
    ReadLayout([&] { return data->GetFeature(control->GetName(), feature); });
    control->SetDspInfo(CDspInfo::Create(data, feature, handler));
}

}  // namespace

// ---- The poster check -----------------------------------------------------------------------

void RunPosterCheck(IDataMgr* dataMgr, HWND parent, const std::string& feature, const std::string& option) {
    CCstPosterChecker checker(dataMgr, parent);
    // The check needs the collected values, so when they cannot be read it ends without a warning.
    if (checker.CollectValues(feature, option)) checker.CheckAndWarn(feature, option);
}

bool CCstHandler_Poster::CheckPoster(const std::string& feature, const std::string& option) {
    CCstPosterChecker checker(m_dataMgr, m_window);
    if (!checker.CollectValues(feature, option)) return false;
    checker.CheckAndWarn(feature, option);
    // True means that the check could run, not that the poster fits: a warning does not turn the
    // change into a failure.
    return true;
}

CConstraintAction* CCstHandler_Poster::CreateAction(const std::string& feature, const std::string& value,
                                                   CWhyCstInfo& why) {
    // Fills the caller's record as well as choosing the kind; Execute later reads the triggers,
    // solutions and kind from such a record.
    GetWhyConstrained(0, 0, feature, value, why);
    return new (std::nothrow) CConstraintAction_Poster(why.GetActionKind());
}

bool CConstraintAction_Poster::Execute(const std::string& feature, const std::string& value,
                                       IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                       CCstMessageCreator* creator) {
    // Null for any other kind of handler; the change is then carried out without a poster check.
    auto* poster = dynamic_cast<CCstHandler_Poster*>(handler);
    // No triggers and no solutions means that nothing stands against the value, so it is set
    // directly and then checked.
    if (why.GetTriggers().empty() && why.GetSolutions().empty()) {
        if (manager) manager->SetOptionString(feature, value);
        return poster ? poster->CheckPoster(feature, value) : true;
    }
    // With a conflict, the ordinary action of the same kind does the work, so that the poster
    // action adds nothing but the check.
    CConstraintAction* plain = CConstraintAction::Create(why.GetActionKind());
    if (!plain) return false;
    const bool done = plain->Execute(feature, value, manager, why, handler, creator);
    delete plain;
    // A change that did not go through is not checked; the helper action is already deleted by
    // then, so both ways out release it.
    if (!done) return false;
    return poster ? poster->CheckPoster(feature, value) : true;
}

// ---- The poster and booklet dialog ---------------------------------------------------------

LRESULT CDlgPosterBooklet::OnInitDialog(CMsgInfo& msg) {
    // Set before the base class initialises the dialog, so that rules evaluated during that step
    // already see it as open.
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenPosterBookletDialog", "True");
    return CDspDlg::OnInitDialog(msg);
}

// ---- Booklet units --------------------------------------------------------------------------

int CCstHandler_BookletFinishingUnits::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    std::string layout;
    // Dimming replaces whatever state the base handler gave, but needs a layout that was read and
    // is not "Booklet".
    if (ReadSetting(m_dataMgr, "PageLayout", layout) && layout != "Booklet") return CAK_DIMOUT;
    return state;
}

int CCstHandler_BookletFinishingUnitsText::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    std::string margin;
    // Same pattern as above with another setting: the text follows the centre margin, not the page
    // layout.
    if (ReadSetting(m_dataMgr, "CenterMargin", margin) && margin == "Off") return CAK_DIMOUT;
    return state;
}

// ---- Controls of the poster and booklet dialog ----------------------------------------------

CRadioButtons_PageLayoutZRN::~CRadioButtons_PageLayoutZRN() {
    // The binding refers to the handler: it goes first.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CRadioButtons_PageLayoutZRN::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    CCstHandler_Poster* handler = new (std::nothrow) CCstHandler_Poster(m_dataMgr->GetCstHandler(), m_dataMgr, m_hWnd);
    if (!handler) return false;
    // The new binding has to be in place before the old handler is deleted, since the old binding
    // still refers to it.
    BindWithHandler(this, m_dataMgr, handler);
    delete m_handler;
    m_handler = handler;
    return true;
}

LRESULT CSpinEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& msg) {
    std::u16string previous;
    // Read before the base class handles the loss of focus, as that can store the typed number and
    // this value is what a refusal restores.
    m_dataMgr->GetOptionW("SheetsPerSubsets", previous);
    const LRESULT result = CEditBox_Value::OnKillFocus(msg);
    // Within the limit there is nothing to ask, and the base handling stands.
    if (!IsSheetsPerSubsetsOverMax(m_dataMgr)) return result;
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    std::string sheets;
    // Read again after the base handling, so the message names the new number and not the previous
    // one.
    m_dataMgr->GetOptionString("SheetsPerSubsets", sheets);
    CCstMessage_08 message(m_dataMgr, section, m_hDlg);
    const std::vector<CstKindRecord> reasons = {{"SheetsPerSubsets", sheets, CAK_SELECTIONCHANGE},
                                                {"PageLayout", "Booklet", CAK_NORMAL},
                                                {"Divide", "CustomSubsets", CAK_NORMAL},
                                                {"BookletFinishing", "FoldAndStaple", CAK_NORMAL}};
    // This list tells the user what agreeing will change. It has to match the two options set
    // below.
    const std::vector<CstKindRecord> changes = {{"BookletFinishing", "Off", CAK_NORMAL},
                                                {"FoldingType", "Off", CAK_NORMAL}};
    if (message.AskSelection("SheetsPerSubsets", sheets, reasons, changes)) {
        m_dataMgr->SetOptionString("BookletFinishing", "Off");
        m_dataMgr->SetOptionString("FoldingType", "Off");
        // Straight to the dialog: a refresh already pending for this message must not swallow it.
        PostMessageW(m_hDlg, WM_DSP_REFRESH, 0, 0);
    } else {
        // On refusal the previous number goes back to the box and to the data manager, and the
        // binding then reads it again so that all three agree.
        WriteWindowText(previous);
        m_dataMgr->SetOptionW("SheetsPerSubsets", previous);
        if (m_dspInfo) m_dspInfo->ReadValue();
    }
    return result;
}

const std::u16string& CSpinEditBox_SheetsPerSubsets::GetTitleText() {
    // Sets the suffix id to 0 before each title is built, so that an id set elsewhere does not
    // reach this title.
    SetTitleSuffixId(0);
    return CSpinEditBox::GetTitleText();
}

bool CStaticText_CenterMarginInfo::Refresh(CMsgInfo&) {
    CheckChanges();
    std::u16string text;
    std::string option;
    // If the maximum cannot be read, the text stays empty and clears the field.
    if (SUCCEEDED(m_dataMgr->GetOptionString("MaxBookletNumber", option))) {
        std::u16string maximum, format;
        m_dataMgr->GetOptionDisplayNameW("MaxBookletNumber", option, maximum);
        m_dataMgr->GetFeatureDisplayNameW("CenterMarginInfo", format);
        // The number goes in as text, never as a format of its own.
        const std::u16string::size_type at = format.find(u"%s");
        // The two skipped characters are the placeholder: "Up to %s sheets" with "15" is cut at 6
        // and goes on from 8, giving "Up to 15 sheets". Only the first "%s" is replaced, and a
        // text without one is shown unchanged.
        text = at == std::u16string::npos ? format : format.substr(0, at) + maximum + format.substr(at + 2);
    }
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

// ---- Booklet finishing units ----------------------------------------------------------------

CRadioButtons_BookletFinishingUnits::~CRadioButtons_BookletFinishingUnits() {
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CRadioButtons_BookletFinishingUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    auto* handler = new (std::nothrow) CCstHandler_BookletFinishingUnits(m_dataMgr->GetCstHandler(), m_dataMgr);
    // If memory runs out, the control reports failure but keeps the binding the base class gave
    // it.
    if (!handler) return false;
    BindWithHandler(this, m_dataMgr, handler);
    delete m_handler;
    m_handler = handler;
    return true;
}

CStaticText_BookletFinishingUnits::~CStaticText_BookletFinishingUnits() {
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CStaticText_BookletFinishingUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // The call names CCtrlBase, so an Initialize in a class between the two would not run here.
    if (!CCtrlBase::Initialize(toolTip)) return false;
    // This handler looks at CenterMargin, whereas the radio buttons' handler looks at PageLayout,
    // so the two controls can be dimmed independently.
    auto* handler = new (std::nothrow) CCstHandler_BookletFinishingUnitsText(m_dataMgr->GetCstHandler(), m_dataMgr);
    if (!handler) return false;
    BindWithHandler(this, m_dataMgr, handler);
    delete m_handler;
    m_handler = handler;
    return true;
}

// ---- Makers -------------------------------------------------------------------------------

CCtrlBase* MakeRadioButtonsPageLayoutZRN(const CtrlTableArgs& a) {
    // As the allocation does not throw, the makers return null when memory runs out.
    return new (std::nothrow) CRadioButtons_PageLayoutZRN(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxSheetsPerSubsets(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_SheetsPerSubsets(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeStaticTextCenterMarginInfo(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_CenterMarginInfo(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}
CCtrlBase* MakeRadioButtonsBookletFinishingUnits(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_BookletFinishingUnits(a.uiInfo, a.dataMgr, a.dialog, a.name, 3);
}
CCtrlBase* MakeStaticTextBookletFinishingUnits(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_BookletFinishingUnits(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

}  // namespace Kwpf
