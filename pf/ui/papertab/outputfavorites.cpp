#include "papertab/outputfavorites.h"

#include <win/metrics.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "controls/tooltip.h"
#include "model/cstresult.h"
#include "model/customization.h"
#include "papertab/papertab.h"
#include "constraints/cstmessages.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Icon group whose library holds the saved settings' icons.
constexpr UINT kFavoriteIconGroup = 20503;
// The text the header and footer font takes when it is empty.
constexpr UINT kEmptyHFFontText = 20540;
// The mark put before the name of a saved setting the current settings no longer match.
constexpr UINT kChangedMarkText = 20627;

// Settings a saved setting stores that say nothing about whether the user changed it: the paper
// and output trays follow the device, the others are working values.
const char* const kUncomparedFeatures[] = {
    "FavoriteCurrentSelName", "OutputBin", "PJLOutputBin", "DocPropFileName", "SelectedOutputFormCRC",
    "SelectedFormName", "SelectedFormType", "ICMMethod", "PrinterPreference", "MixPageSize_RM",
    "ResConversionThreshold", "FontThreshold", "DefaultSource", "SelectedLocalFormWidth",
    "SelectedLocalFormLength", "Resolution", "TTOption", "ColorMode",
};

bool IsUncompared(const std::string& feature) {
    for (const char* name : kUncomparedFeatures) {
        if (feature == name) return true;
    }
    return false;
}

// Settings a saved setting may hold that are no choice of the user's: the tag each job is given
// and the path of the forms folder, which follows where the driver was installed. A predefined
// entry that holds no value of them neither changes them when loaded nor differs from them.
const char* const kNotUserChoices[] = {"JobTag", "FormFolder"};

bool IsNotUserChoice(const std::string& feature) {
    for (const char* name : kNotUserChoices) {
        if (feature == name) return true;
    }
    return false;
}

// A whole text that is a finite number.
bool AsNumber(const std::u16string& text, double& number) {
    const std::string narrow = WStringToUtf8(text);
    if (narrow.empty() || narrow.size() > 64) return false;
    char* end = nullptr;
    errno = 0;
    number = std::strtod(narrow.c_str(), &end);
    return end && *end == 0 && errno == 0 && std::isfinite(number);
}

// Two values of one setting are the same when their texts are, or when both are numbers of the
// same value: the DEVMODE writes 2.2 back as "2.200000".
bool SameValue(const std::u16string& current, const std::u16string& stored) {
    if (current == stored) return true;
    double a = 0, b = 0;
    return AsNumber(current, a) && AsNumber(stored, b) && a == b;
}

bool IsKeptInPrivateDevmode(IDataMgr* data, const std::string& feature) {
    std::vector<std::string> kind;
    return data->GetFeatureAttributeList(feature, "*OEMDataType:", kind) == S_OK && !kind.empty() &&
           (kind.front() == "OEMDM" || kind.front() == "OEMDM_MUST");
}

bool IsTextSetting(IDataMgr* data, const std::string& feature) {
    std::vector<std::string> type;
    if (data->GetFeatureAttributeList(feature, "*DataType:", type) != S_OK || type.empty()) return false;
    const std::string& kind = type.front();
    return kind.rfind("STR", 0) == 0 || kind.rfind("CHAR", 0) == 0 || kind.rfind("WSTR", 0) == 0 ||
           kind.rfind("WCHAR", 0) == 0;
}

// The description's own default of a setting kept in the plug-in's own DEVMODE; false for any
// other setting.
bool DescriptionDefault(IDataMgr* data, const std::string& feature, std::u16string& value) {
    if (!IsKeptInPrivateDevmode(data, feature)) return false;
    std::vector<std::string> line;
    if (data->GetFeatureAttributeList(feature, "*DefaultOption:", line) != S_OK || line.empty()) return false;
    value = Utf8ToWString(line.front());
    return true;
}

// How a saved setting answers for one feature.
enum class EntryValue {
    kHeld,        // the entry's value, or the store's default for an entry of the user or "Previous"
    kStartValue,  // a predefined entry without a value: the settings of a newly installed printer
    kLeftAlone,   // a predefined entry without a value, for a setting that is no choice of the user's
};

// The value of a saved setting for a feature, as the current settings are set from it and
// compared with it. An entry of the user or "Previous" leaves out a value only where it equals
// the store's default (that is how it was written), so that default stands for it. A predefined
// entry of the description holds the few values it brings; for every other setting it stands for
// the settings of a newly installed printer.
EntryValue ReadEntryValue(CUICmd_Favorite& store, const std::u16string& name, bool predefined,
                          const std::string& feature, std::u16string& value) {
    bool usedDefault = false;
    if (store.ReadSetting(name, feature, value, usedDefault) || !usedDefault || !predefined) return EntryValue::kHeld;
    return IsNotUserChoice(feature) ? EntryValue::kLeftAlone : EntryValue::kStartValue;
}

// Whether the current value is what a newly made DEVMODE starts with. Its first build gives each
// setting the model's default (which follows the user's locale and the printer: the paper size,
// the units), but a setting kept in the plug-in's own DEVMODE whose store does not take that
// value keeps the description's own default there, and one whose type the store cannot hold
// reads empty: each of these counts.
bool IsDevmodeStartValue(IDataMgr* data, const std::string& feature, const std::u16string& current,
                         const std::u16string& modelDefault) {
    if (SameValue(current, modelDefault)) return true;
    std::u16string own;
    if (!DescriptionDefault(data, feature, own)) return false;
    if (SameValue(current, own)) return true;
    // An empty value of a setting that is no text: the DEVMODE's store holds nothing of it.
    return current.empty() && !IsTextSetting(data, feature);
}

bool SettingIs(IDataMgr* data, const char* feature, const char* value) {
    std::string option;
    return data && SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

// The icon number of a "*Bitmap:" style list: its second value, low 16 bits.
bool IconNumberOf(const std::vector<std::string>& values, UINT& number) {
    if (values.size() < 2) return false;
    uint32_t value = 0;
    if (!ParseUnsignedDecimalA(values[1].c_str(), &value)) return false;
    number = value & 0xFFFF;
    return number != 0;
}

}  // namespace

// ---- Output method and colour -------------------------------------------------------------

bool InitializeOutputComboBox(CComboBox& box, IDataMgr* dataMgr, CToolTip* toolTip) {
    ShiftByPaperOutputLayoutOffset(&box, dataMgr, true);
    if (!box.IsFeatureSupported()) {
        box.ShowByState(kStateHidden, nullptr);
        return false;
    }
    return box.CComboBox::Initialize(toolTip);
}

bool CComboBox_OutputMethod::Initialize(CToolTip* toolTip) {
    return InitializeOutputComboBox(*this, m_dataMgr, toolTip);
}

bool CComboBox_OutputColor::Initialize(CToolTip* toolTip) {
    return InitializeOutputComboBox(*this, m_dataMgr, toolTip);
}

bool CBitmapCtrl_OutputColor::Initialize(CToolTip* toolTip) {
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, false);
    return CCtrlBase::Initialize(toolTip);
}

// ---- Saved-settings picture, label and buttons --------------------------------------------

bool InitializeFavoriteItem(CCtrlBase* control, CToolTip* toolTip, bool (*baseInitialize)(CCtrlBase*, CToolTip*)) {
    if (!control->IsFeatureSupported()) {
        control->ShowByState(kStateHidden, nullptr);
        return false;
    }
    return baseInitialize(control, toolTip);
}

namespace {
bool BaseInitialize(CCtrlBase* control, CToolTip* toolTip) { return control->CCtrlBase::Initialize(toolTip); }
}  // namespace

bool CBitmapCtrl_Favorites::Initialize(CToolTip* toolTip) {
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, false);
    return InitializeFavoriteItem(this, toolTip, BaseInitialize);
}
bool CStaticText_Favorites::Initialize(CToolTip* toolTip) {
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, false);
    return InitializeFavoriteItem(this, toolTip, BaseInitialize);
}
bool CButton_OpenSaveSetting::Initialize(CToolTip* toolTip) {
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, false);
    return InitializeFavoriteItem(this, toolTip, BaseInitialize);
}
bool CButton_OpenEditSetting::Initialize(CToolTip* toolTip) {
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, false);
    return InitializeFavoriteItem(this, toolTip, BaseInitialize);
}

// ---- Defaults -----------------------------------------------------------------------------

LONG_PTR CButton_DefaultPaperOutput::RestoreDefaults() {
    std::string pdl;
    const bool known = SUCCEEDED(m_dataMgr->GetOptionString("PDLKind", pdl));
    if (known && (pdl == "PCL" || pdl == "ZRN")) m_dataMgr->SetOptionW("FavoriteCurrentSelName", u"");
    if (known && pdl == "PCL") return CButton::RestoreDefaultsWithExternal();
    if (known && pdl == "PS") {
        // The saved-setting list sits on the tab too, so the tab's defaults would empty the
        // chosen name; on PostScript it is kept.
        std::u16string chosen;
        const bool kept = SUCCEEDED(m_dataMgr->GetOptionW("FavoriteCurrentSelName", chosen));
        const LONG_PTR result = CButton::RestoreDefaultsWithExternal();
        if (kept) m_dataMgr->SetOptionW("FavoriteCurrentSelName", chosen);
        return result;
    }
    return CButton::RestoreDefaults();
}

// ---- The saved-setting list's binding -----------------------------------------------------

bool CDspInfo_SelectFavoriteName::SetFeature(const std::string& feature) {
    if (!CDspInfo::SetFeature(feature)) return false;
    ClearOptions();
    FillOptions();
    return true;
}

void CDspInfo_SelectFavoriteName::FillOptions() {
    CUICmd_Favorite favorites(m_dataMgr);
    std::vector<std::u16string> names;
    favorites.EnumNames(names);
    for (const std::u16string& name : names) m_options.push_back(Option{std::string(), name, kStateNormal});
}

bool CDspInfo_SelectFavoriteName::UpdateOptionStates() {
    CUICmd_Favorite favorites(m_dataMgr);
    std::vector<std::u16string> names;
    favorites.EnumNames(names);
    if (HasOptionTitles(names)) return false;
    ClearOptions();
    FillOptions();
    return true;
}

bool CDspInfo_SelectFavoriteName::ReadValue() {
    std::u16string name;
    m_dataMgr->GetOptionW("FavoriteCurrentSelName", name);
    if (name.empty()) {
        std::vector<std::string> defaults;
        if (m_dataMgr->GetFeatureAttributeList("FavoriteDefaultList", "DefaultOption", defaults) == S_OK &&
            !defaults.empty()) {
            m_dataMgr->GetOptionDisplayNameW("FavoriteDefaultList", defaults.front(), name);
            m_dataMgr->SetOptionW("FavoriteCurrentSelName", name);
        }
    }
    unsigned index = 0;
    for (unsigned i = 0; i < m_options.size(); ++i) {
        if (m_options[i].title == name) {
            index = i;
            break;
        }
    }
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    return true;
}

// ---- The saved-setting list ---------------------------------------------------------------

CComboBox_SelectFavoriteName::CComboBox_SelectFavoriteName(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name)
    : CComboBox(uiInfo, dataMgr, dialog, name) {}

CUICmd_Favorite& CComboBox_SelectFavoriteName::Favorites() {
    if (!m_favorites) m_favorites = std::make_unique<CUICmd_Favorite>(m_dataMgr);
    return *m_favorites;
}

bool CComboBox_SelectFavoriteName::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    SetDspInfo(new CDspInfo_SelectFavoriteName(m_dataMgr));
    SetToolTip(toolTip);
    ShiftByPaperOutputLayoutOffset(this, m_dataMgr, true);
    if (!IsFeatureSupported()) {
        ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

bool CComboBox_SelectFavoriteName::Refresh(CMsgInfo&) {
    const int mask = CheckChanges();
    const bool changed = m_dspInfo && m_dspInfo->ReadValue();
    UpdateFavoriteChanged();
    // The selection field shows the changed mark, which no option change would repaint.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOFRAME);
    ApplyChanges(mask, changed);
    UpdateToolTip();
    return false;
}

LRESULT CComboBox_SelectFavoriteName::OnToolTipGetDispInfo(CMsgInfo&) { return 0; }
bool CComboBox_SelectFavoriteName::IsToolTipEnabled() { return true; }

LRESULT CComboBox_SelectFavoriteName::OnSelEndOk(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    const unsigned option = m_dspInfo->VisibleToIndex(selected < 0 ? 0 : static_cast<unsigned>(selected));
    const std::u16string name = m_dspInfo->GetOptionTitle(option);
    // A saved setting deleted since the list was filled is neither loaded nor named: naming it
    // would mark settings that came from nowhere as that saved setting.
    if (Favorites().Exists(name)) {
        LoadFavorite(name);
        m_dataMgr->SetOptionW("FavoriteCurrentSelName", name);
    }
    PostRefresh(msg);
    return 1;
}

void CComboBox_SelectFavoriteName::LoadFavorite(const std::u16string& name) {
    if (!Favorites().Exists(name)) return;
    FeatureList features = Favorites().GetSharedState();
    Favorites().FilterHeaderFooterFeatures(features);
    bool refused = false;
    const bool predefined = IsDescriptionEntry(name);
    for (const std::string& feature : features) {
        std::u16string value;
        if (ReadEntryValue(Favorites(), name, predefined, feature, value) == EntryValue::kLeftAlone) continue;
        if (IsChangeAllowedByCustomization(m_dataMgr, feature, WStringToUtf8(value))) {
            m_dataMgr->SetOptionW(feature, value);
        } else {
            refused = true;
        }
    }

    std::string resolution;
    m_dataMgr->GetOptionString("DriverResolution", resolution);
    CFinalSolutionsInfo byResolution;
    m_dataMgr->ResolveWithLayoutRules(0, 0, "DriverResolution", resolution, byResolution);
    for (const CstKindRecord& solution : byResolution.GetSolutions()) {
        m_dataMgr->SetOptionString(solution.feature, solution.value);
    }

    CFinalSolutionsInfo changes;
    m_dataMgr->ResolveWithLayoutRules(0, 0, "DocProp", "OPEN", changes);
    const std::vector<CstKindRecord> ruleChanges = changes.GetSolutions();

    CFavoriteFromReg entry(name, m_dataMgr);
    std::vector<std::string> removed;
    bool changed = false;
    Favorites().ApplyHeaderFooterValues(&entry, changes, removed, changed);
    for (const CstKindRecord& solution : changes.GetSolutions()) {
        m_dataMgr->SetOptionString(solution.feature, solution.value);
        if (!changed && IsCheckedFavoriteKey(solution.feature)) changed = true;
    }

    const std::u16string section = StringSectionOf(m_dataMgr);
    // The messages keep a reference to the feature name.
    const std::string feature = GetFeatureName();
    if (refused) {
        CCstMessage_112(m_dataMgr, section, m_hDlg).Show();
    } else if (changed && Favorites().IsDefaultName(name)) {
        CCstMessage_60(m_dataMgr, section, m_hDlg, feature, name).ConfirmSettings(changes.GetSolutions());
    } else if (changed) {
        CCstMessage_59 message(m_dataMgr, section, m_hDlg, feature, name);
        if (!message.ConfirmSettings(changes.GetSolutions())) return;
        for (const std::string& feature : removed) entry.DeleteEntry(feature);
        for (const CstKindRecord& solution : ruleChanges) {
            if (solution.feature == "DocProp") continue;
            const std::u16string value = Utf8ToWString(solution.value);
            if (solution.feature == "PaperSize") Favorites().WritePaperSize(name, "PaperSize", value);
            Favorites().WriteSetting(name, solution.feature, value);
        }
    }
}

bool CComboBox_SelectFavoriteName::IsDescriptionEntry(const std::u16string& name) {
    return Favorites().IsDefaultName(name) && name != Favorites().GetPreviousName();
}

void CComboBox_SelectFavoriteName::UpdateFavoriteChanged() {
    m_dataMgr->SetOptionString("IsFavoriteChanged", "False");
    std::u16string name;
    m_dataMgr->GetOptionW("FavoriteCurrentSelName", name);
    const bool pcl = SettingIs(m_dataMgr, "PDLKind", "PCL");
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    const bool predefined = IsDescriptionEntry(name);
    for (const std::string& feature : Favorites().GetSharedState()) {
        if (IsUncompared(feature) || (pcl && feature == "WarningDisplaying")) continue;
        // A setting the administrator locked holds the locked value whatever a saved setting
        // says (loading one puts it back): it never makes the settings differ from it.
        if (manager && manager->IsCustomizedDriver() && CCustomizeInfo(manager).IsLocked(feature.c_str())) continue;
        std::u16string current, stored;
        m_dataMgr->GetOptionW(feature, current);
        const EntryValue kind = ReadEntryValue(Favorites(), name, predefined, feature, stored);
        if (kind == EntryValue::kLeftAlone || SameValue(current, stored)) continue;
        if (kind == EntryValue::kStartValue && IsDevmodeStartValue(m_dataMgr, feature, current, stored)) continue;
        if (feature == "HFFont" && stored.empty()) {
            std::u16string emptyFont;
            if (m_dataMgr->LoadString(kEmptyHFFontText, emptyFont) && current == emptyFont) continue;
        }
        m_dataMgr->SetOptionString("IsFavoriteChanged", "True");
        return;
    }
}

void CComboBox_SelectFavoriteName::LimitDisplayLength(std::u16string& text) {
    std::vector<std::string> values;
    if (m_dataMgr->GetFeatureAttributeList("FavoriteCurrentSelName", "*MaxLength:", values) != S_OK || values.empty()) {
        return;
    }
    int32_t limit = 0;
    if (!ParseSignedDecimalA(values.front().c_str(), &limit) || limit < 0) return;
    if (IsPjlUtf8Enabled(m_dataMgr)) {
        TruncateSurrogateSafe(text, static_cast<unsigned>(limit), false);
        return;
    }
    // A double-byte character counts two bytes and is never split.
    std::u16string kept;
    size_t bytes = 0;
    for (char16_t c : text) {
        const size_t size = WStringToAnsi(std::u16string(1, c)).size();
        if (bytes + size > static_cast<size_t>(limit)) break;
        bytes += size;
        kept.push_back(c);
    }
    text = kept;
}

HICON CComboBox_SelectFavoriteName::LoadItemIcon(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return nullptr;
    const std::u16string title = SelectTitleVariant(m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID)));
    std::string option;
    std::vector<std::string> values;
    HRESULT read = E_FAIL;
    if (Favorites().FindDefaultListOption(title, option)) {
        read = m_dataMgr->GetOptionAttributeList("FavoriteDefaultList", option, m_iconAttribute, values);
    } else {
        read = m_dataMgr->GetFeatureAttributeList("FavoriteDefaultList", m_iconAttribute, values);
    }
    UINT number = 0;
    if (read != S_OK || !IconNumberOf(values, number)) return nullptr;
    std::u16string layout;
    if (!m_dataMgr->GetResourceSection("Layout", layout)) return nullptr;
    HMODULE module = m_dataMgr->FindResourceModule(layout, kFavoriteIconGroup, MAKEINTRESOURCEW(14));
    if (!module) return nullptr;
    return LoadIconW(module, MAKEINTRESOURCEW(number));
}

void CComboBox_SelectFavoriteName::DrawItemMarks(DRAWITEMSTRUCT* item) {
    HICON icon = LoadItemIcon(item);
    if (icon) DrawFavoriteIcon(item, icon);
}

void CComboBox_SelectFavoriteName::DrawFavoriteIcon(DRAWITEMSTRUCT* item, HICON icon) {
    DrawIconEx(item->hDC, item->rcItem.left - 1, item->rcItem.top - 1, icon, GetSystemMetrics(SM_CXICON),
               GetSystemMetrics(SM_CYICON), 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void CComboBox_SelectFavoriteName::DrawItemText(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    SetBkMode(item->hDC, TRANSPARENT);
    std::u16string text = SelectTitleVariant(m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID)));
    if ((item->itemState & ODS_COMBOBOXEDIT) && SettingIs(m_dataMgr, "IsFavoriteChanged", "True")) {
        std::u16string mark;
        m_dataMgr->LoadString(kChangedMarkText, mark);
        text = mark + text;
        LimitDisplayLength(text);
    }
    OffsetItemText(item);
    DrawTextW(item->hDC, text.c_str(), -1, &item->rcItem, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CComboBox_SelectFavoriteName::UpdateToolTip() {
    std::u16string name;
    m_dataMgr->GetOptionW("FavoriteCurrentSelName", name);
    m_toolTipText.clear();
    Favorites().ReadComment(name, m_toolTipText);
    if (!m_toolTip) return;
    m_toolTip->UpdateToolText(m_hWnd, m_toolTipText.c_str());
    m_toolTip->Update();
}

// ---- Second-generation geometry -----------------------------------------------------------

void CComboBox_SelectFavoriteName_Gen2::IndentItemRect(DRAWITEMSTRUCT* item) {
    const int dpi = GetDeviceCaps(item->hDC, LOGPIXELSY);
    item->rcItem.left = 4 * dpi / 96;
    item->rcItem.top += dpi / 96;
}

void CComboBox_SelectFavoriteName_Gen2::OffsetItemText(DRAWITEMSTRUCT* item) {
    item->rcItem.left = ScaleForDeviceDpi(item->hDC, 31, LOGPIXELSX);
}

int CComboBox_SelectFavoriteName_Gen2::GetItemHeight(HDC dc) { return 26 * GetDeviceCaps(dc, LOGPIXELSY) / 96; }

int CComboBox_SelectFavoriteName_Gen2::GetMarkColumnWidth() {
    HDC dc = GetDC(m_hWnd);
    const int width = ScaleForDeviceDpi(dc, 31, LOGPIXELSX);
    ReleaseDC(m_hWnd, dc);
    return width;
}

void CComboBox_SelectFavoriteName_Gen2::DrawFavoriteIcon(DRAWITEMSTRUCT* item, HICON icon) {
    DRAWITEMSTRUCT copy = *item;
    IndentItemRect(&copy);
    DrawIconEx(item->hDC, copy.rcItem.left, copy.rcItem.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

// ---- Makers -------------------------------------------------------------------------------

CCtrlBase* MakeComboBoxOutputMethod(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_OutputMethod(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxOutputColor(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_OutputColor(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapCtrlOutputColor(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_OutputColor(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapCtrlFavorites(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_Favorites(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeStaticTextFavorites(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_Favorites(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonOpenSaveSetting(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_OpenSaveSetting(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonOpenEditSetting(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_OpenEditSetting(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonDefaultPaperOutput(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_DefaultPaperOutput(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeComboBoxSelectFavoriteName(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_SelectFavoriteName(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxSelectFavoriteNameGen2(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_SelectFavoriteName_Gen2(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
