// The folding types, their group titles and the transparency dialog's Defaults button.
#include "finishing/folding.h"

#include <string>

#include "model/cstresult.h"
#include "dialogs/uicommands.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Adds the folding dialog's own rules on top of a wrapped constraint handler. The radio buttons
// and the group titles each bind a CCstHandler_FoldingType in Initialize. Reasons and solutions
// come from the wrapped handler first, and IsOverLimit then decides whether the booklet limit
// alters them. A title's state is worked out from the two folding types listed with it in the
// table.
struct TitleGroup {
    const char* title;
    const char* first;
    const char* second;
};

// The names are matched letter for letter against the option records, so their spelling has to
// stay in step; a name without a record counts as not dimmed.
constexpr TitleGroup kTitleGroups[] = {
    {"BiFoldSingleTitle", "BiFoldSingleInside", "BiFoldSingleOutside"},
    {"BiFoldMultipleTitle", "BiFoldMutiple", "BiFoldAndStapleMultiple"},
    {"CTriFoldSingleTitle", "CTriFoldSingleInside", "CTriFoldSingleOutside"},
    {"ZTriFoldSingleTitle", "ZTriFoldSingleInside", "ZTriFoldSingleOutside"},
};

bool IsDimmed(const CCstOptionsInfo& options, const char* option) {
    for (const CstOptionRecord& record : options.GetList()) {
        if (record.option == option) return record.kind == CAK_DIMOUT;
    }
    return false;
}

}  // namespace

bool CCstHandler_FoldingType::IsOverLimit(const std::string& feature, const std::string& value) {
    if (feature != "FoldingType" || value != "BiFoldAndStapleMultiple") return false;
    if (!IsFinishingSettingValue(m_dataMgr, "PDLKind", "PS") ||
        !IsFinishingSettingValue(m_dataMgr, "PageLayout", "Booklet") ||
        !IsFinishingSettingValue(m_dataMgr, "Divide", "CustomSubsets")) {
        return false;
    }
    // An unreadable or zero maximum sets no limit.
    const int maximum = GetMaxBookletNumber(m_dataMgr);
    int sheets = 0;
    if (maximum <= 0 || m_dataMgr->GetOptionInt("SheetsPerSubsets", sheets) != S_OK) return false;
    // Exactly the maximum is still allowed: with a maximum of 15, 15 sheets give false and 16 give
    // true.
    return maximum < sheets;
}

bool CCstHandler_FoldingType::GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& value, CWhyCstInfo& why) {
    if (!CCstHandler_Override::GetWhyConstrained(context, context2, feature, value, why)) return false;
    if (IsOverLimit(feature, value)) why.SetActionKind(CAK_SILENTCHANGE);
    return true;
}

bool CCstHandler_FoldingType::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                      const std::string& value, CFinalSolutionsInfo& solutions) {
    if (!CCstHandler_Override::Resolve(context, context2, feature, value, solutions)) return false;
    if (IsOverLimit(feature, value)) {
        // The new value is the maximum itself: with a maximum of 15 and 20 sheets the solution
        // sets "15", which IsOverLimit then accepts.
        solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxBookletNumber(m_dataMgr)));
    }
    return true;
}

int CCstHandler_FoldingType::GetFeatureState(const std::string& feature) {
    for (const TitleGroup& group : kTitleGroups) {
        if (feature != group.title) continue;
        CCstOptionsInfo options;
        if (m_dataMgr) m_dataMgr->GetConstrainedOptions(0, 0, "FoldingType", options);
        return IsDimmed(options, group.first) && IsDimmed(options, group.second) ? CAK_DIMOUT : CAK_NORMAL;
    }
    return CCstHandler_Override::GetFeatureState(feature);
}

bool CRadioButtons_FoldingType::Initialize(CToolTip* toolTip) {
    // A repeated call succeeds at once, so the handler is not bound a second time.
    if (IsBound()) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    m_handler.Bind(*this, m_dataMgr);
    return true;
}

bool CStaticTextTitle_FoldingType::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // Naming CCtrlBase bypasses any Initialize of the classes in between.
    if (!CCtrlBase::Initialize(toolTip)) return false;
    m_handler.Bind(*this, m_dataMgr);
    return true;
}

LONG_PTR CButton_TransparencySeparators_Default::RestoreDefaults() {
    // Without UI information the sheet kind counts as 1.
    const int sheetKind = m_uiInfo ? m_uiInfo->GetSheetKind() : 1;
    return CUICmd_Default_TransparencySeparators(m_dataMgr, sheetKind, GetDialogName()).Execute();
}

}  // namespace Kwpf
