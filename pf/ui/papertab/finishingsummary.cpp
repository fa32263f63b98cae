/*
 * Builds the finishing summary as one string from the current settings and controls the button
 * that loads saved settings. SummaryTexts reads options and display names for a single run of
 * BuildFinishingSummaryText, which the edit box repeats in full at each refresh. The button wraps
 * the data manager's constraint handler in its own, which replaces the feature's state when the
 * printer has no favorites. The button owns that wrapper and creates its display info with it, so
 * the two must be released in order.
 */
#include "papertab/finishingsummary.h"

#include "base/localetext.h"
#include "base/strutil.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/settingvalue.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "papertab/papertab.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

// Does not own the data manager and does not test it for null; BuildFinishingSummaryText does so
// before creating one.
class SummaryTexts {
public:
    SummaryTexts(IDataMgr* dataMgr, const std::string& controlName) : m_dataMgr(dataMgr), m_name(controlName) {}

    bool Read(const char* setting, std::string& value) {
        return m_dataMgr->GetOptionString(setting, value) == S_OK;
    }
    // The variant of the display name of the setting's current option; empty when unreadable.
    std::u16string OptionName(const char* setting) {
        std::string value;
        std::u16string name;
        if (!Read(setting, value) || !m_dataMgr->GetOptionDisplayNameW(setting, value, name)) return std::u16string();
        return SelectTextVariant(m_name, name);
    }
    std::u16string FeatureName(const std::string& feature) {
        std::u16string name;
        if (!m_dataMgr->GetFeatureDisplayNameW(feature, name)) return std::u16string();
        return SelectTextVariant(m_name, name);
    }
    // The staple or punch line: its option and, unless the job mixes paper sizes, the position.
    std::u16string WithPosition(const char* setting, const char* positionSetting) {
        std::u16string line = OptionName(setting);
        const std::u16string position = ToCrLf(OptionName(positionSetting));
        // The position is added only when the setting is exactly False, so the line is just the
        // option name whenever that cannot be established.
        if (IsSettingValue(m_dataMgr, "EnableMixSizePrint", "False")) line += u":\r\n" + StripAccelerators(position);
        return line;
    }

private:
    IDataMgr* m_dataMgr;
    std::string m_name;
};

// The inside and outside variants share one title: CTriFoldSingleOutside gives
// CTriFoldSingleTitle. An unlisted value is returned unchanged and then looked up as a feature
// name itself.
std::string FoldingTitleKey(const std::string& folding) {
    if (folding == "BiFoldSingleInside" || folding == "BiFoldSingleOutside") return "BiFoldSingleTitle";
    if (folding == "BiFoldMutiple" || folding == "BiFoldAndStapleMultiple") return "BiFoldMultipleTitle";
    if (folding == "CTriFoldSingleInside" || folding == "CTriFoldSingleOutside") return "CTriFoldSingleTitle";
    if (folding == "ZTriFoldSingleInside" || folding == "ZTriFoldSingleOutside") return "ZTriFoldSingleTitle";
    return folding;
}

}  // namespace

std::u16string BuildFinishingSummaryText(IDataMgr* dataMgr, const std::string& controlName) {
    std::u16string text;
    if (!dataMgr || IsSettingValue(dataMgr, "JobType", "Fax")) return text;
    SummaryTexts texts(dataMgr, controlName);
    // The separator goes before each line but the first, so the text does not end in an extra line
    // break of its own.
    auto append = [&text](const std::u16string& line) {
        if (!text.empty()) text += u"\r\n";
        text += line;
    };
    std::string value;
    if (texts.Read("StapleInMenu", value) && value != "Off") {
        // One staple has its own position setting; the other counts share 2Staple, which the punch
        // line below uses too.
        append(texts.WithPosition("StapleInMenu", value == "Staple1" ? "1Staple" : "2Staple"));
    }
    if (texts.Read("PunchHoleInMenu", value) && value != "None") append(texts.WithPosition("PunchHoleInMenu", "2Staple"));
    if (texts.Read("FoldingType", value) && value != "Off") {
        append(texts.FeatureName(FoldingTitleKey(value)) + u": " + StripAccelerators(texts.OptionName("FoldingType")));
    }
    if (texts.Read("ZFoldHalfSheet", value) && value != "Off") {
        std::u16string line = StripAccelerators(texts.FeatureName("ZFoldHalfSheet"));
        if (IsSettingValue(dataMgr, "EnableMixSizePrint", "False")) {
            line += u": " + StripAccelerators(texts.OptionName("ZFoldHalfSheetOrientation"));
        }
        append(line);
    }
    // Collation has no off test, so it is stated for either value.
    append(texts.OptionName("Collate"));
    return text;
}

// The message is not examined: each refresh rebuilds the text. It is set before UpdateDisplay, and
// left out while the control has no window.
bool CEditBox_FinishingSummary::Refresh(CMsgInfo&) {
    CheckChanges();
    ReloadContent();
    const std::u16string text = BuildFinishingSummaryText(m_dataMgr, m_name);
    if (m_hWnd) SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

// The menu follows the finishing button: a disabled button yields an empty name. A layout without
// that button still gets the menu.
std::string CEditBox_FinishingSummary::GetMenuName() {
    HWND button = FindLayoutWindow(m_dataMgr, m_hDlg, "BTN_T003_SelectFinishing");
    if (!button || IsWindowEnabled(button)) return "MN_SelectFinishing";
    return std::string();
}

int CCstHandler_OpenLoadSetting::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    // Without a printer handle the favorites cannot be counted, so the base handler's state
    // stands.
    HANDLE printer = m_dataMgr ? m_dataMgr->GetPrinterHandle() : nullptr;
    if (!printer) return state;
    CFavoriteRegInfo favorites(printer);
    return favorites.GetCount() == 0 ? 9 : state;
}

// The display info was created with `m_handler`, so it is let go before the handler is deleted.
CButton_OpenLoadSetting::~CButton_OpenLoadSetting() {
    SetDspInfo(nullptr);
    delete m_handler;
}

// An existing display info means the work is done. Otherwise a handler left from an earlier
// attempt is deleted first, so a repeated call does not leak it.
bool CButton_OpenLoadSetting::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    delete m_handler;
    m_handler = new CCstHandler_OpenLoadSetting(m_dataMgr->GetCstHandler(), m_dataMgr);
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler);
    if (toolTip) toolTip->AddTool(m_hWnd);
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, false);
    if (!IsFeatureSupported()) {
        ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

}  // namespace Kwpf
