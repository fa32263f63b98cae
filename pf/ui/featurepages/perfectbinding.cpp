/*
 * Links the perfect-binding cut method to the adjustments that depend on it, and picks the picture
 * for the current binding. The functions at the end create the controls; Initialize then binds a
 * combo box through a handler that wraps the data manager's own. When a choice made in such a box
 * would alter "CutMethod", directly or through another solution, the handler's Resolve adds the
 * adjustments' defaults to the solutions, and GetWhyConstrainedEx marks a direct change as silent.
 * The picture control shares nothing with the handler except the data manager: it reads
 * "BindingPosition" and "CutMethod" afresh whenever its bitmap is asked for.
 */
#include "featurepages/perfectbinding.h"

#include <new>
#include <vector>

#include "constraints/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

// The size is repeated in the header's declaration, so a new name means changing both. With fewer
// names than the size the last entries would be null, and Resolve would pass them on as feature
// names.
const char* const kPerfectBindingAdjustments[16] = {
    "EnableFinishingSizeShift",      "FinishingSizeShift_HeadTail", "FinishingSizeShift_Fore",
    "EnableImagePositionShift",      "ImagePositionShift_Height",   "ImagePositionShift_Width",
    "EnableTrimAngleShift_HeadTail", "EnableTrimAngleShift_Fore",   "TrimAngleShift_Head",
    "TrimAngleShift_Tail",           "TrimAngleShift_Fore",         "EnableTrimPositionShift",
    "TrimPositionShift_HeadTail",    "EnableCoverPositionShift",    "CoverPositionShift_Vertical",
    "CoverPositionShift_Horizontal",
};

// An unreadable current value counts as a change, so the adjustments are then reset rather than
// left as they are. With "OFF" stored, "FACE" is a change and "OFF" is not.
bool CCstHandler_CutMethod::IsCutMethodChange(const std::string& feature, const std::string& value) {
    if (feature != "CutMethod") return false;
    std::string current;
    return m_dataMgr->GetOptionString("CutMethod", current) != S_OK || current != value;
}

bool CCstHandler_CutMethod::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& value, CWhyCstInfo& why, bool clearPending) {
    // The wrapped handler decides first; when it returns false, why is left as that handler set
    // it.
    if (!CCstHandler_Override::GetWhyConstrainedEx(context, context2, feature, value, why, clearPending)) return false;
    // A kind other than CAK_NORMAL comes from the wrapped handler's own rules and must survive.
    if (IsCutMethodChange(feature, value) && why.GetActionKind() == CAK_NORMAL) why.SetActionKind(CAK_SILENTCHANGE);
    return true;
}

bool CCstHandler_CutMethod::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                    const std::string& value, CFinalSolutionsInfo& solutions) {
    if (!CCstHandler_Override::Resolve(context, context2, feature, value, solutions)) return false;
    // The cut method can change in two ways: the user picks it, or another choice, such as a paper
    // size, has a solution that sets it. The loop notes the second case in a flag, so nothing is
    // added to the solutions while they are being walked.
    bool cutMethodChanges = IsCutMethodChange(feature, value);
    for (const CstKindRecord& solution : solutions.GetSolutions()) {
        if (IsCutMethodChange(solution.feature, solution.value)) cutMethodChanges = true;
    }
    if (!cutMethodChanges) return true;
    for (const char* adjustment : kPerfectBindingAdjustments) {
        std::vector<std::string> defaults;
        // The starred keyword takes precedence and the plain one is the fallback. An adjustment
        // that has neither is skipped and keeps its value.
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

CComboBox_CutMethod::~CComboBox_CutMethod() {
    // The binding refers to the handler: it goes first.
    delete m_dspInfo;
    // The base class destructors run after this body and must not find a pointer to the deleted
    // binding.
    m_dspInfo = nullptr;
}

bool CComboBox_CutMethod::Initialize(Kwpf::CToolTip* toolTip) {
    // The handler doubles as the mark of a finished set-up. It stays null when the base class
    // fails or there is no data manager, so a later call tries again.
    if (m_handler) return true;
    const bool supported = Kwpf::CComboBox::Initialize(toolTip);
    if (!supported || !m_dataMgr) return supported;
    m_handler = std::make_unique<Kwpf::CCstHandler_CutMethod>(m_dataMgr->GetCstHandler(), m_dataMgr);
    // The binding made by the base class does not know the new handler, so it is replaced. The new
    // one gets a plain pointer, while m_handler keeps ownership.
    delete m_dspInfo;
    m_dspInfo = Kwpf::CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get());
    return true;
}

namespace Kwpf {

LRESULT CComboBox_PerfectBindingPaperSize::OnSelEndOk(CMsgInfo& msg) {
    // The stored value is the name of this box's feature, not the size picked, so a reader needs a
    // second lookup to reach the size.
    m_dataMgr->SetOptionString("CenterPaperSize", GetFeatureName());
    return ::CComboBox_CutMethod::OnSelEndOk(msg);
}

}  // namespace Kwpf

// ---------------------------------------------------------------------------------------------

bool CBitmapCtrl_CutMethod::NeedsRedraw(int, bool) { return true; }

int CBitmapCtrl_CutMethod::BitmapIdFor(int row, int column) {
    static const int kIds[3][3] = {
        {28469, 28480, 28481},
        {28482, 28483, 28484},
        {28485, 28486, 28487},
    };
    // This test must precede the table access. Its fallback is also the picture of row 0, column
    // 0.
    if (row < 0 || row > 2 || column < 0 || column > 2) return 28469;
    return kIds[row][column];
}

int CBitmapCtrl_CutMethod::GetBitmapId() {
    static const std::pair<const char*, int> kPositions[] = {{"LeftBind", 0}, {"TopBind", 1}, {"RightBind", 2}};
    // Several methods share a picture: "CutMinForeEdge" uses the column of "FACE", and
    // "CutMinThreeEdges" that of "FULLBLEED". "TopBind" with "CutMinThreeEdges" gives row 1,
    // column 2, which is 28484. A name not listed, or an unreadable setting, leaves the index at
    // 0.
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
        // "Auto" has no column of its own, so it is replaced by the method worked out from the two
        // sizes. If a step fails, method stays "Auto", matches nothing below and shows column 0.
        if (method == "Auto") {
            int body[2] = {0, 0};
            int finishing[2] = {0, 0};
            std::string choice;
            Kwpf::IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();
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

// Like the two functions below, returns null when memory runs out instead of throwing, so the
// caller has to test the result.
CCtrlBase* MakeComboBoxPerfectBindingPaperSize(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_PerfectBindingPaperSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxCutMethod(const CtrlTableArgs& a) {
    return new (std::nothrow) ::CComboBox_CutMethod(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapCutMethod(const CtrlTableArgs& a) {
    return new (std::nothrow) ::CBitmapCtrl_CutMethod(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
