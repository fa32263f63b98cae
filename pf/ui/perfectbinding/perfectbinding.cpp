/*
 * Ties the perfect-binding controls to constraint handlers that add to the data manager's own
 * handler. For the paper-size and cut-method boxes, a change of cut method also brings the fine
 * adjustments back to their defaults; for the check box, one particular set of reasons gets its
 * own question. A display binding keeps a plain pointer to its handler, so the handler is made
 * before the binding and freed after it. The finishing-size fields switch the size to
 * "SpecifySize" when the user alters a length, and on refresh take their lengths from the chosen
 * size. The cut-method picture follows from the binding position and the cut method.
 */
#include "perfectbinding/perfectbinding.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

// Resolve looks up a default for each name. The bound is fixed at 16, so removing a name without
// lowering it would leave a null pointer at the end for that loop to pass on.
const char* const kPerfectBindingAdjustments[16] = {
    "EnableFinishingSizeShift",      "FinishingSizeShift_HeadTail", "FinishingSizeShift_Fore",
    "EnableImagePositionShift",      "ImagePositionShift_Height",   "ImagePositionShift_Width",
    "EnableTrimAngleShift_HeadTail", "EnableTrimAngleShift_Fore",   "TrimAngleShift_Head",
    "TrimAngleShift_Tail",           "TrimAngleShift_Fore",         "EnableTrimPositionShift",
    "TrimPositionShift_HeadTail",    "EnableCoverPositionShift",    "CoverPositionShift_Vertical",
    "CoverPositionShift_Horizontal",
};

// A current value that cannot be read counts as a change; choosing the value already set does not.
bool CCstHandler_CutMethod::IsCutMethodChange(const std::string& feature, const std::string& value) {
    if (feature != "CutMethod") return false;
    std::string current;
    return m_dataMgr->GetOptionString("CutMethod", current) != S_OK || current != value;
}

bool CCstHandler_CutMethod::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& value, CWhyCstInfo& why, bool clearPending) {
    if (!CCstHandler_Override::GetWhyConstrainedEx(context, context2, feature, value, why, clearPending)) return false;
    // Only CAK_NORMAL is replaced. Any other kind found by the base handler stands, so a choice
    // that already calls for more than a plain change keeps its treatment.
    if (IsCutMethodChange(feature, value) && why.GetActionKind() == CAK_NORMAL) why.SetActionKind(CAK_SILENTCHANGE);
    return true;
}

bool CCstHandler_CutMethod::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                    const std::string& value, CFinalSolutionsInfo& solutions) {
    // The base handler runs first because its solutions may themselves change the cut method.
    // Choosing a paper size whose solutions move CutMethod from "OFF" to "FACE" therefore resets
    // the adjustments just as choosing "FACE" directly does.
    if (!CCstHandler_Override::Resolve(context, context2, feature, value, solutions)) return false;
    bool cutMethodChanges = IsCutMethodChange(feature, value);
    for (const CstKindRecord& solution : solutions.GetSolutions()) {
        if (IsCutMethodChange(solution.feature, solution.value)) cutMethodChanges = true;
    }
    if (!cutMethodChanges) return true;
    for (const char* adjustment : kPerfectBindingAdjustments) {
        std::vector<std::string> defaults;
        // The default is looked for under two attribute names, and the second is tried only when
        // the first gives nothing. An adjustment with neither is passed over and keeps its value.
        if (m_dataMgr->GetFeatureAttributeList(adjustment, "*DefaultOption:", defaults) != S_OK || defaults.empty()) {
            if (m_dataMgr->GetFeatureAttributeList(adjustment, "DefaultOption", defaults) != S_OK || defaults.empty()) {
                continue;
            }
        }
        solutions.AddSolution(adjustment, defaults[0]);
    }
    return true;
}

}  // namespace Kwpf

// ---------------------------------------------------------------------------------------------

namespace Kwpf {

// Shared by the combo boxes whose choice may alter the cut method. A set handler shows that the
// work is done, so later calls return at once; when the base refuses or there is no data manager,
// the handler stays null and the next call tries again.
bool InitializeWithCutMethodHandler(CComboBox& box, IDataMgr* dataMgr, const std::string& feature,
                                    std::unique_ptr<CCstHandler_CutMethod>& handler, CToolTip* toolTip) {
    if (handler) return true;
    // The qualified name bypasses virtual dispatch. The boxes' own Initialize calls this function
    // while the handler is still null, so a virtual call would recurse without end.
    const bool supported = box.CComboBox::Initialize(toolTip);
    if (!supported || !dataMgr) return supported;
    handler = std::make_unique<CCstHandler_CutMethod>(dataMgr->GetCstHandler(), dataMgr);
    // The binding made by the base initialization does not know the new handler, so it is dropped
    // and replaced by one created with it.
    box.SetDspInfo(nullptr);
    box.SetDspInfo(CDspInfo::Create(dataMgr, feature, handler.get()));
    return true;
}

CComboBox_PerfectBindingPaperSize::~CComboBox_PerfectBindingPaperSize() {
    // The binding refers to the handler: it goes first.
    SetDspInfo(nullptr);
}

bool CComboBox_PerfectBindingPaperSize::Initialize(CToolTip* toolTip) {
    return InitializeWithCutMethodHandler(*this, m_dataMgr, ReadLayoutFeature(), m_handler, toolTip);
}

LRESULT CComboBox_PerfectBindingPaperSize::OnSelEndOk(CMsgInfo& msg) {
    // Set before the base class deals with the selection, so that whatever runs there already
    // finds this box's feature as the centre size. It is written even when the same size is picked
    // again.
    m_dataMgr->SetOptionString("CenterPaperSize", GetFeatureName());
    return CComboBox::OnSelEndOk(msg);
}

}  // namespace Kwpf

CComboBox_CutMethod::~CComboBox_CutMethod() {
    // The binding refers to the handler: it goes first.
    SetDspInfo(nullptr);
}

bool CComboBox_CutMethod::Initialize(Kwpf::CToolTip* toolTip) {
    return Kwpf::InitializeWithCutMethodHandler(*this, m_dataMgr, ReadLayoutFeature(), m_handler, toolTip);
}

// ---------------------------------------------------------------------------------------------

bool CBitmapCtrl_CutMethod::NeedsRedraw(int, bool) { return true; }

// Rows are binding positions and columns are kinds of cut. The numbers jump after the first entry,
// so they come from a table rather than from arithmetic: row 1, column 2 is 28484. An index out of
// range gets the picture of row 0, column 0.
int CBitmapCtrl_CutMethod::BitmapIdFor(int row, int column) {
    static const int kIds[3][3] = {
        {28469, 28480, 28481},
        {28482, 28483, 28484},
        {28485, 28486, 28487},
    };
    if (row < 0 || row > 2 || column < 0 || column > 2) return 28469;
    return kIds[row][column];
}

// Row and column start at 0, so an unreadable or unknown setting shows the left-bound, uncut
// picture. "TopBind" with "FULLBLEED" gives row 1, column 2. The two "CutMin" methods share the
// columns of "FACE" and "FULLBLEED".
int CBitmapCtrl_CutMethod::GetBitmapId() {
    static const std::pair<const char*, int> kPositions[] = {{"LeftBind", 0}, {"TopBind", 1}, {"RightBind", 2}};
    static const std::pair<const char*, int> kMethods[] = {
        {"OFF", 0}, {"FACE", 1}, {"FULLBLEED", 2}, {"CutMinForeEdge", 1}, {"CutMinThreeEdges", 2}};
    int row = 0;
    std::string position;
    if (m_dataMgr->GetOptionString("BindingPosition", position) == S_OK) {
        for (const auto& [name, index] : kPositions) {
            if (position == name) row = index;
        }
    }
    int column = 0;
    std::string method;
    if (m_dataMgr->GetOptionString("CutMethod", method) == S_OK) {
        if (method == "Auto") {
            int body[2] = {0, 0};
            int finishing[2] = {0, 0};
            std::string choice;
            Kwpf::IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();
            // "Auto" has no column of its own, so the method is worked out from the body and
            // finishing sizes. The steps run in order and stop at the first failure; the method
            // then stays "Auto", matches no name below and leaves column 0.
            if (Kwpf::GetPaperDimensionSorted(model, "BodyPaperSize", body) &&
                Kwpf::GetPaperDimensionSorted(model, "FinishingSize", finishing) &&
                Kwpf::GetFullBleedMode(body, finishing, choice)) {
                method = choice;
            }
        }
        for (const auto& [name, index] : kMethods) {
            if (method == name) column = index;
        }
    }
    return BitmapIdFor(row, column);
}

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// Enabling perfect binding

bool CCstHandler_EnablePerfectBinding::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2,
                                                           const std::string& feature, const std::string& value,
                                                           CWhyCstInfo& why, bool clearPending) {
    if (!CCstHandler_Override::GetWhyConstrainedEx(context, context2, feature, value, why, clearPending)) return false;
    const std::vector<CstKindRecord>& triggers = why.GetTriggers();
    // The special message fits only a selection change with exactly three triggers. In other cases
    // the base handler's answer goes back untouched, still true because the constraint itself
    // holds.
    if (why.GetActionKind() != CAK_SELECTIONCHANGE || triggers.size() != 3) return true;
    static const std::pair<const char*, const char*> kReasons[3] = {
        {"PDLKind", "ZRN"}, {"Duplex", "None"}, {"DuplexOption", "True"}};
    bool seen[3] = {false, false, false};
    for (const CstKindRecord& trigger : triggers) {
        bool known = false;
        for (int i = 0; i < 3; ++i) {
            if (trigger.feature == kReasons[i].first && trigger.value == kReasons[i].second) {
                seen[i] = true;
                known = true;
            }
        }
        if (!known) return true;
    }
    // Counting three known triggers is not enough, since one could appear twice. Two entries for
    // "Duplex" and one for "PDLKind" leave the third flag false, and the ordinary message is kept.
    if (seen[0] && seen[1] && seen[2]) why.SetMessageName("WARNING_118");
    return true;
}

CCstMessage* CCstMessageCreator_EnablePerfectBinding::CreateByType(int kind, const std::string& name) {
    // This name is the one set by CCstHandler_EnablePerfectBinding, and the two must stay equal.
    // The kind is not looked at here; other names go to the base class.
    if (name == "WARNING_118") return new CCstMessage_118(dataMgr_, stringSection_, parent_, kMsgStyleYesNo);
    return CCstMessageCreator::CreateByType(kind, name);
}

CCheckBox_PerfectBinding::~CCheckBox_PerfectBinding() {
    // The binding refers to the handler: it goes first.
    delete m_dspInfo;
    // Cleared so that later steps of the destruction find no binding instead of a freed one.
    m_dspInfo = nullptr;
}

bool CCheckBox_PerfectBinding::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    // The handler has to exist before the binding, which receives its bare pointer. Both are made
    // only once, as an existing binding ends the call above.
    m_handler = std::make_unique<CCstHandler_EnablePerfectBinding>(m_dataMgr->GetCstHandler());
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get());
    return FinishInitialize(toolTip);
}

LRESULT CCheckBox_PerfectBinding::OnCommand(CMsgInfo& msg) {
    if (!m_dspInfo) return 0;
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    CCstMessageCreator_EnablePerfectBinding creator(m_dataMgr, section, m_hDlg);
    const bool on = IsDlgButtonChecked(m_hDlg, m_id) == BST_CHECKED;
    // The option found for on or off is an index among all options, while ChangeOption is given a
    // position among the visible ones, hence the conversion. The message creator lives on the
    // stack and serves only this call.
    m_dspInfo->ChangeOption(&creator, m_dspInfo->CountVisibleOptions(FindOnOffOption(on)));
    PostRefresh(msg);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Lengths of perfect binding

int CSpinEditBox_PerfectBinding::GetUnits() {
    std::string units;
    return m_dataMgr->GetOptionString("PerfectBindingUnits", units) == S_OK && units == "Inches" ? kUnitsInch
                                                                                              : kUnitsMillimetre;
}

void CSpinEditBox_FinishingSize::MarkSizeSpecified() {
    std::string size;
    // The size is written only if it differs, but the centre size is always pointed at the
    // finishing size, because the user has just worked on it.
    if (m_dataMgr->GetOptionString("FinishingSize", size) != S_OK || size != "SpecifySize") {
        m_dataMgr->SetOptionString("FinishingSize", "SpecifySize");
    }
    m_dataMgr->SetOptionString("CenterPaperSize", "FinishingSize");
}

bool CSpinEditBox_FinishingSize::Refresh(CMsgInfo& msg) {
    std::string size;
    std::vector<std::string> dimension;
    if (m_dataMgr->GetOptionString("FinishingSize", size) == S_OK &&
        m_dataMgr->GetOptionAttributeList("FinishingSize", size, "PaperDimension", dimension) == S_OK &&
        dimension.size() >= 2) {
        // Dividing by 100 turns the size's dimension into the tenths of a millimetre in which the
        // setting is kept: "210000" becomes 2100, that is 210.0 mm. Entry 0 is the width and entry
        // 1 the length; a remaining fraction is cut off by the cast.
        const double value = std::strtod(dimension[static_cast<size_t>(DimensionIndex())].c_str(), nullptr) / 100.0;
        m_dataMgr->SetOptionInt(DimensionIndex() == 1 ? "FinishingSizeLength" : "FinishingSizeWidth",
                                static_cast<int>(value));
    }
    // The base refresh comes last so that it finds the length just stored. When the size or its
    // dimensions cannot be read, the stored length is left as it was.
    return CSpinEditBox_PerfectBinding::Refresh(msg);
}

// Compares the typed text with the text the stored value would show, so that merely passing
// through the field does not turn a named size into "SpecifySize". This must happen before the
// base class handles the loss of focus, while the stored value is still the old one.
LRESULT CSpinEditBox_FinishingSize::OnKillFocus(CMsgInfo& msg) {
    std::u16string text = ReadWindowText();
    if (!CheckValueText(text) && m_dspInfo) {
        const size_t first = text.find_first_not_of(u' ');
        const size_t last = text.find_last_not_of(u' ');
        // A text of blanks only becomes empty here; calling substr with npos as its start would
        // throw.
        const std::u16string typed = first == std::u16string::npos ? std::u16string() : text.substr(first, last - first + 1);
        int max = 0;
        int min = 0;
        GetDisplayRange(max, min);
        std::u16string shown;
        const int display = StoredToDisplay(m_dspInfo->GetValue());
        // The stored value goes through the same rounding as a displayed one, otherwise a length
        // with more digits than the field shows would look edited.
        FormatNumber(m_unitConversion ? RoundForDisplay(display, max, min, GetEffectiveScale(), m_decimals) : display,
                     shown);
        if (typed != shown) MarkSizeSpecified();
    }
    return CSpinEditBox_PerfectBinding::OnKillFocus(msg);
}

// The base class does the step, so the value is compared before and after. A step that changes
// nothing, for instance at the end of the range, leaves the chosen size alone. The result is 1
// whatever the base class returned.
LRESULT CSpinEditBox_FinishingSize::OnDeltaPos(CMsgInfo& msg) {
    const int before = m_dspInfo ? m_dspInfo->GetValue() : 0;
    CSpinEditBox_PerfectBinding::OnDeltaPos(msg);
    if (m_dspInfo && m_dspInfo->GetValue() != before) MarkSizeSpecified();
    return 1;
}

// Like the other makers below, this gives null instead of throwing when the memory for the control
// cannot be had.
CCtrlBase* MakeCheckBoxPerfectBinding(const CtrlTableArgs& a) {
    return new (std::nothrow) CCheckBox_PerfectBinding(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxPerfectBinding(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_PerfectBinding(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxFinishingSizeLength(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_FinishingSizeLength(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxFinishingSizeWidth(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_FinishingSizeWidth(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeComboBoxPerfectBindingPaperSize(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_PerfectBindingPaperSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxCutMethod(const CtrlTableArgs& a) {
    // The leading "::" is needed because this class, like the picture control below, is defined
    // outside the Kwpf namespace.
    return new (std::nothrow) ::CComboBox_CutMethod(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapCutMethod(const CtrlTableArgs& a) {
    return new (std::nothrow) ::CBitmapCtrl_CutMethod(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
