// The PostScript-side save and load dialogs of saved settings and their controls.
#include "favorites/favpsdialogs.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/ctledit.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "favorites/favoritestore.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

// Runs the PostScript save and load dialogs for saved settings, together with their name boxes and
// buttons. Each dialog attaches one shared object holding the stored names and the name rules; the
// controls borrow it and the dialog deletes it. The name being worked on travels in the
// "SettingName" option: the name boxes write it, while the OK handlers and the delete button read
// it. A stale flag in the shared object connects changes of the store to the list, which is
// rebuilt at the name box's next check for changes.
constexpr DWORD kStoreSavedSetting = 5;
constexpr const char* kSettingName = "SettingName";
constexpr const char* kFavorites = "Favorites";
// The message that a saved setting could not be written whole (caption, text with the name).
constexpr UINT kSaveFailedCaption = 48010;
constexpr UINT kSaveFailedText = 48011;
// The messages keep a reference to the feature name they show: it must outlive them.
const std::string kFavoritesFeature = kFavorites;
const std::string kSettingNameFeature = "SettingName";

std::u16string ReadWide(IDataMgr* dataMgr, const char* feature) {
    std::u16string value;
    if (!dataMgr || FAILED(dataMgr->GetOptionW(feature, value))) value.clear();
    return value;
}

// The dialog item id of a layout control ("Resource"); 0 when the layout has none.
int ResourceIdOf(IDataMgr* dataMgr, const std::string& control) {
    std::u16string library;
    DWORD id = 0;
    // The library name is required by the call but not used; only the id matters here.
    if (!dataMgr || !ReadLayout([&] { return dataMgr->GetResource(control, "Resource", library, id); })) return 0;
    return static_cast<int>(id);
}

// The length message of a name: 119 when the job language is UTF-8, else 24.
void ShowNameLengthMessage(IDataMgr* dataMgr, HWND parent) {
    // Declared outside both branches because the messages keep a reference to it.
    const std::string feature = kSettingName;
    if (IsPjlUtf8Enabled(dataMgr)) {
        CCstMessage_119 message(dataMgr, StringSectionOf(dataMgr), parent, feature);
        message.Show();
    } else {
        CCstMessage_24 message(dataMgr, StringSectionOf(dataMgr), parent, feature);
        message.Show();
    }
}

CDspFavoriteInfo* MakeFavoriteInfo(IDataMgr* dataMgr, const char* nameBox) {
    // Without a data manager the dialog gets no shared object; the makers below then return null.
    if (!dataMgr) return nullptr;
    return new (std::nothrow) CDspFavoriteInfo(dataMgr, ResourceIdOf(dataMgr, nameBox), dataMgr->GetPrinterHandle());
}

void FocusNameBox(HWND dialog, CDspFavoriteInfo* info) {
    if (info && info->GetUIInfo()) SetFocus(GetDlgItem(dialog, info->GetUIInfo()->GetNameControlId()));
}

// The cast is unchecked, so the attached data must be null or an object from MakeFavoriteInfo.
CDspFavoriteInfo* FavoriteInfoOf(const CtrlTableArgs& args) { return static_cast<CDspFavoriteInfo*>(args.attachedData); }

}  // namespace

// ---- Name rules --------------------------------------------------------------------------------

int CFavoriteUIInfo::GetNameControlId() { return m_nameControlId; }
// Both limits are read from the feature description on each call and are 0 when it has none.
int CFavoriteUIInfo::GetMaxNameLength() { return ReadNumber("*MaxLength:"); }
int CFavoriteUIInfo::GetMinNameLength() { return ReadNumber("*MinLength:"); }

// One option stands for the new name, so 21 options allow 20 saved settings. An empty or
// unreadable list gives 0 instead of -1; then no stored name is listed and no new one is accepted.
int CFavoriteUIInfo::GetMaxCount() {
    std::vector<std::string> options;
    if (!m_dataMgr || FAILED(m_dataMgr->EnumOptions("SettingNameSelect", options, 0)) || options.empty()) return 0;
    return static_cast<int>(options.size()) - 1;
}

bool CFavoriteUIInfo::IsListStale() { return m_listStale; }
// The flag starts as true, so the first check fills the list. A deletion or a failed save sets it
// again, and RebuildList clears it.
void CFavoriteUIInfo::SetListStale(bool stale) { m_listStale = stale; }

// Uses the first value only. Text that is not a number gives 0, the same as a missing attribute.
int CFavoriteUIInfo::ReadNumber(const char* attribute) {
    std::vector<std::string> values;
    if (!m_dataMgr || FAILED(m_dataMgr->GetFeatureAttributeList(kSettingName, attribute, values)) || values.empty()) {
        return 0;
    }
    return std::atoi(values.front().c_str());
}

CDspFavoriteInfo::CDspFavoriteInfo(IDataMgr* dataMgr, int nameControlId, HANDLE printer)
    : m_regInfo(printer), m_uiInfo(dataMgr, nameControlId) {}

CDspFavoriteInfo::~CDspFavoriteInfo() = default;

// ---- Save dialog -------------------------------------------------------------------------------

CDlgSaveSetting::CDlgSaveSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {
    // Attached during construction, so it is there when the controls are made. The item id comes
    // from this dialog's own name box; the load dialog passes a different one.
    SetAttachedData(MakeFavoriteInfo(dataMgr, "CMB_D018_SaveSettingName"));
}

// Inside a destructor the virtual call runs this class's version, so an override in a derived
// class would not be reached.
CDlgSaveSetting::~CDlgSaveSetting() { ReleaseFavoriteInfo(); }

void CDlgSaveSetting::ReleaseFavoriteInfo() {
    delete static_cast<CDspFavoriteInfo*>(GetAttachedData());
    // Clearing the pointer makes a repeated call harmless, since deleting null does nothing.
    SetAttachedData(nullptr);
}

void CDlgSaveSetting::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    auto* info = static_cast<CDspFavoriteInfo*>(GetAttachedData());
    if (!info) return;
    const std::u16string name = ReadWide(m_dataMgr, kSettingName);
    // Also covers an option that could not be read. The dialog stays open with the focus in the
    // name box.
    if (name.empty()) {
        ShowNameLengthMessage(m_dataMgr, m_hWnd);
        FocusNameBox(m_hWnd, info);
        return;
    }
    DWORD index = 0;
    const std::string favorites = kFavorites;
    // Overwriting adds no entry, so the capacity is checked only for names not found. Any answer
    // but OK returns to the name box with nothing written.
    if (info->GetRegInfo()->FindIndex(name, index)) {
        CCstMessage_30 overwrite(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd, favorites, name);
        if (overwrite.Show() != IDOK) {
            FocusNameBox(m_hWnd, info);
            return;
        }
    } else if (static_cast<int>(info->GetRegInfo()->GetCount()) >= info->GetUIInfo()->GetMaxCount()) {
        // Also when the store already holds more than the list may show.
        CCstMessage_29 full(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd, favorites, info->GetUIInfo()->GetMaxCount());
        full.Show();
        FocusNameBox(m_hWnd, info);
        return;
    }
    // Must be known before saving: after a failed attempt a part-written new entry could not be
    // told from one that was there before, and only a new one may be deleted.
    const bool existed = info->GetRegInfo()->FindIndex(name, index);
    if (!m_dataMgr->SaveSettings(m_dataMgr->GetPrinterHandle(), kStoreSavedSetting)) {
        // A new entry that was not written whole would load as settings nobody saved.
        if (!existed) info->GetRegInfo()->Delete(name);
        // The attempt may have changed the stored names, so the list has to be read again.
        info->GetUIInfo()->SetListStale(true);
        CCstMessage_10 failed(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd, name);
        failed.ShowFor(kSaveFailedCaption, kSaveFailedText);
        FocusNameBox(m_hWnd, info);
        return;
    }
    EndDialog(m_hWnd, IDOK);
}

// ---- Load dialog -------------------------------------------------------------------------------

CDlgLoadSetting::CDlgLoadSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {
    SetAttachedData(MakeFavoriteInfo(dataMgr, "CMB_D019_LoadSettingName"));
}

CDlgLoadSetting::~CDlgLoadSetting() { ReleaseFavoriteInfo(); }

void CDlgLoadSetting::ReleaseFavoriteInfo() {
    delete static_cast<CDspFavoriteInfo*>(GetAttachedData());
    SetAttachedData(nullptr);
}

// Returns true when at least one default was written, even if the feature already had that value.
bool CDlgLoadSetting::ResetLockedFeatures() {
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (!manager) return false;
    std::vector<std::string> features;
    if (FAILED(m_dataMgr->EnumFeatures(features))) return false;
    CCustomizeInfo customize(manager);
    bool reset = false;
    for (const std::string& feature : features) {
        std::vector<std::string> kind;
        // Skips features whose type is known and is not a document property. A feature without a
        // type goes on to the lock check.
        if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "*Featuretype:", kind)) && !kind.empty() &&
            kind.front() != "DOC_PROPERTY") {
            continue;
        }
        if (!customize.IsLocked(feature.c_str())) continue;
        std::vector<std::string> defaults;
        // A locked feature without a known default keeps its loaded value and does not count as
        // reset.
        if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults)) || defaults.empty()) continue;
        m_dataMgr->SetOptionString(feature, defaults.front());
        reset = true;
    }
    return reset;
}

void CDlgLoadSetting::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    // Kept aside before loading and written back near the end, so the option holds the chosen name
    // whatever the load and the rule solutions leave in it.
    const std::u16string name = ReadWide(m_dataMgr, kSettingName);
    HANDLE printer = m_dataMgr->GetPrinterHandle();
    m_dataMgr->LoadSettings(printer, kStoreSavedSetting, true, false);
    m_dataMgr->LoadSettings(printer, kStoreSavedSetting, true, false);
    // Comes after loading, which could otherwise overwrite the defaults, and before the rules are
    // resolved, so that they work on the values the locks leave.
    if (ResetLockedFeatures()) {
        CCstMessage_112 locked(m_dataMgr, StringSectionOf(m_dataMgr), GetParent(m_hWnd));
        locked.Show();
    }
    CFinalSolutionsInfo solutions;
    bool report = false;
    if (m_dataMgr->ResolveWithLayoutRules(0, 0, "DocProp", "OPEN", solutions)) {
        for (const CstKindRecord& record : solutions.GetSolutions()) {
            std::string current;
            // Compared before the write below replaces the old value. A value that cannot be read
            // counts as changed.
            const bool changes = FAILED(m_dataMgr->GetOptionString(record.feature, current)) || current != record.value;
            m_dataMgr->SetOptionString(record.feature, record.value);
            std::u16string title;
            // Each solution is applied, but the user is asked only if one changes a checked
            // feature that has a usable display name.
            if (changes && IsCheckedFavoriteKey(record.feature) &&
                m_dataMgr->GetFeatureDisplayNameW(record.feature, title) && title != u"unknown") {
                report = true;
            }
        }
    }
    m_dataMgr->SetOptionW(kSettingName, name);
    if (report) {
        CCstMessage_59 confirm(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd, kFavoritesFeature, name);
        // The answer decides only whether the adjusted values are saved back; the current settings
        // keep them and the dialog closes either way.
        if (confirm.ConfirmSettings(solutions.GetSolutions())) m_dataMgr->SaveSettings(printer, kStoreSavedSetting);
    }
    EndDialog(m_hWnd, IDOK);
}

// ---- Name boxes --------------------------------------------------------------------------------

CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name, CDspFavoriteInfo* info)
    : CEditComboBox_Favorite(uiInfo, dataMgr, dialog, name), m_info(info) {}

// May be called repeatedly; it fetches the pointers once. It returns false as long as there is no
// shared object, and the other methods then work with null pointers.
bool CEditComboBox_Favorite_PS::Bind() {
    if (!m_regInfo && m_info) {
        m_regInfo = m_info->GetRegInfo();
        m_favoriteUI = m_info->GetUIInfo();
    }
    return m_regInfo != nullptr;
}

int CEditComboBox_Favorite_PS::GetMaxNameLength() { return m_favoriteUI ? m_favoriteUI->GetMaxNameLength() : 0; }
int CEditComboBox_Favorite_PS::GetMinNameLength() { return m_favoriteUI ? m_favoriteUI->GetMinNameLength() : 0; }

std::u16string CEditComboBox_Favorite_PS::NewNameText() {
    return m_dspInfo ? SelectTitleVariant(m_dspInfo->GetOptionTitle(0)) : std::u16string();
}

// Puts the stored names at positions 0 to m_listedCount - 1 and the new-name item right behind
// them: three names take 0 to 2 and the item takes 3. List positions serve as store indexes
// throughout this class, so the control must not sort its items.
void CEditComboBox_Favorite_PS::RebuildList() {
    SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
    m_listedCount = 0;
    const DWORD count = m_regInfo ? m_regInfo->GetCount() : 0;
    const int limit = m_favoriteUI ? m_favoriteUI->GetMaxCount() : 0;
    // Names beyond the limit stay in the store but are not listed.
    for (DWORD i = 0; i < count && static_cast<int>(m_listedCount) < limit; ++i) {
        const std::u16string name = m_regInfo->GetName(i);
        SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ++m_listedCount;
    }
    const std::u16string newName = NewNameText();
    SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(newName.c_str()));
    if (m_favoriteUI) m_favoriteUI->SetListStale(false);
}

unsigned CEditComboBox_Favorite_PS::ListIndexOf(const std::u16string& name) {
    DWORD index = 0;
    // A stored name past the listed part falls back to the new-name item: with 20 listed, index 22
    // gives 20.
    if (!name.empty() && m_regInfo && m_regInfo->FindIndex(name, index) && index < m_listedCount) return index;
    return m_listedCount;
}

void CEditComboBox_Favorite_PS::SetSettingName(const std::u16string& name) { m_dataMgr->SetOptionW(kSettingName, name); }
std::u16string CEditComboBox_Favorite_PS::GetSettingName() { return ReadWide(m_dataMgr, kSettingName); }

void CEditComboBox_Favorite_PS::ChangeBoundOption(unsigned index) {
    // An index outside the bound options is ignored and leaves the choice as it was.
    if (!m_dspInfo || index >= m_dspInfo->GetOptionCount()) return;
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    // The binding is given a position among the visible options, so the option index is converted
    // first.
    m_dspInfo->ChangeOption(&creator, m_dspInfo->CountVisibleOptions(index));
}

void CEditComboBox_Favorite_PS::ShowInvalidName() { ShowNameLengthMessage(m_dataMgr, m_hDlg); }

int CEditComboBox_Favorite_PS::CheckChanges() {
    Bind();
    int mask = CEditComboBox_Favorite::CheckChanges();
    // Rebuilding empties the control and loses its selection. The added change bit makes the mask
    // nonzero, which lets ApplyChanges select an item again.
    if (!m_favoriteUI || m_favoriteUI->IsListStale()) {
        RebuildList();
        mask |= kChangeOptionStates;
    }
    return mask;
}

void CEditComboBox_Favorite_PS::ShowValue() { UpdateDisplay(); }

void CEditComboBox_Favorite_PS::ApplyChanges(int mask, bool valueChanged) {
    if (m_dspInfo && (mask != 0 || valueChanged)) {
        // Limits the index to the new-name item: a current index of 7 with 5 names listed becomes
        // 5.
        const unsigned index = std::min(m_dspInfo->GetCurrentIndex(), m_listedCount);
        SendMessageW(m_hWnd, CB_SETCURSEL, index, 0);
        // The listed count is above 0 only if the names came from m_regInfo, so the pointer needs
        // no check here.
        if (index < m_listedCount) {
            SetSettingName(m_regInfo->GetName(index));
        } else {
            // The new-name item keeps a name typed for it; a stored name is no longer chosen.
            const std::u16string typed = GetSettingName();
            DWORD stored = 0;
            if (typed.empty() || (m_regInfo && m_regInfo->FindIndex(typed, stored))) {
                SetSettingName(std::u16string());
            } else {
                SetEditText(typed);
            }
        }
    }
    // Done even without a change, as are the display and tooltip updates.
    ReloadInputLimits(kSettingName);
    ShowValue();
    UpdateToolTip();
}

void CEditComboBox_Favorite_PS::OnInitDialog(CMsgInfo& msg) {
    // Bound before the base class call, so that overrides reached from there find the stored
    // names.
    Bind();
    CEditComboBox_Favorite::OnInitDialog(msg);
    // The save dialog opens on the new-name item.
    SetSettingName(std::u16string());
    // The listed count is also the position of the new-name item.
    ChangeBoundOption(m_listedCount);
    SendMessageW(m_hWnd, CB_SETCURSEL, m_listedCount, 0);
    SubclassEdit();
}

void CComboBox_Favorite_PS::OnInitDialog(CMsgInfo& msg) {
    Bind();
    // Read before the base class sets up the box, so the choice below follows the name as it stood
    // on opening.
    const std::u16string name = GetSettingName();
    // Deliberately passes over the direct base class, whose version clears the name and selects
    // the new-name item.
    CEditComboBox_Favorite::OnInitDialog(msg);
    ChangeBoundOption(ListIndexOf(name));
    if (m_dspInfo) {
        // The binding's index is read back after the change, so the list and the setting follow
        // what the binding really holds.
        const unsigned index = std::min(m_dspInfo->GetCurrentIndex(), m_listedCount);
        SendMessageW(m_hWnd, CB_SETCURSEL, index, 0);
        SetSettingName(index < m_listedCount ? m_regInfo->GetName(index) : std::u16string());
    }
    UpdateDisplay();
}

LRESULT CEditComboBox_Favorite_PS::OnSelEndOk(CMsgInfo& msg) {
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    // No selection is treated as the new-name item, and a larger position is limited to it.
    const unsigned index = selected < 0 ? m_listedCount : std::min(static_cast<unsigned>(selected), m_listedCount);
    ChangeBoundOption(index);
    // Choosing the new-name item empties the setting, so no stored name stays chosen behind it.
    SetSettingName(index < m_listedCount ? m_regInfo->GetName(index) : std::u16string());
    PostRefresh(msg);
    return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnEditUpdate(CMsgInfo&) {
    std::u16string text;
    GetEditText(text);
    if (TruncateNameToLimit(text)) SetEditText(text);
    const int saveId = ResourceIdOf(m_dataMgr, "BTN_D018_SaveSetting");
    // Does nothing when the layout gives no id or the dialog has no such item.
    if (HWND save = saveId ? GetDlgItem(m_hDlg, saveId) : nullptr) {
        // The button is on only while the field holds text other than the title of the new-name
        // item.
        EnableWindow(save, !text.empty() && text != NewNameText());
    }
    return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnEditKillFocus(CMsgInfo& msg) {
    if (!IsValidationWanted(&msg)) return 1;
    std::u16string text;
    GetEditText(text);
    // Leaving an empty field changes neither the setting nor the choice.
    if (text.empty()) return 1;
    // The title of the new-name item counts as no name: it empties the setting and selects that
    // item.
    if (text == NewNameText()) text.clear();
    if (text.empty() || IsNameAcceptable(text, true)) {
        SetSettingName(text);
    } else {
        m_stateFlags |= kValidating;
        ShowInvalidName();
        m_stateFlags &= static_cast<BYTE>(~kValidating);
        // The setting was not touched by the rejected text, so it still holds the name to go back
        // to.
        SetEditText(GetSettingName());
    }
    // Typing a name that is already stored selects its list item; another name selects the
    // new-name item.
    ChangeBoundOption(ListIndexOf(text));
    PostRefresh(msg);
    return 1;
}

bool CEditComboBox_Favorite_PS::Validate() {
    // A control that is not in its normal state contributes no name and does not hold up the
    // dialog.
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal) {
        SetSettingName(std::u16string());
        return true;
    }
    // Holds up to 255 characters and the terminator; longer text is cut. The zeroed buffer reads
    // as empty if the call fails.
    WCHAR buffer[256] = {};
    GetWindowTextW(m_hWnd, buffer, 256);
    std::u16string text = buffer;
    // The new-name item is no name.
    if (text == NewNameText()) text.clear();
    if (!text.empty() && IsNameAcceptable(text, true)) {
        SetSettingName(text);
        return true;
    }
    // Reached for an empty name, the new-name title and an unacceptable name alike. The field
    // returns to the name in the setting and the dialog is told to wait.
    m_stateFlags |= kValidating;
    ShowInvalidName();
    m_stateFlags &= static_cast<BYTE>(~kValidating);
    SetEditText(GetSettingName());
    SetFocus(m_hWnd);
    return false;
}

bool CEditComboBox_Favorite_PS::CanHandleShortcut() {
    std::u16string text;
    GetEditText(text);
    // An empty field lets the shortcut through without Validate, which would show the length
    // message for it.
    return text.empty() || Validate();
}

LRESULT CEditComboBox_Favorite_PS::EditWindowProc(CMsgInfo& msg) {
    CHotKeyEvent_DeleteAction hotKey(msg, m_dataMgr, this, m_editWindow, m_hDlg);
    // The hot key handler sees each message first, and a nonzero result ends the processing. The
    // rest goes to the procedure the field had before it was subclassed.
    if (const LRESULT handled = hotKey.Handle()) return handled;
    if (!m_previousEditProc) return 0;
    return CallWindowProcW(m_previousEditProc, m_editWindow, msg.m_message, msg.m_wParam, msg.m_lParam);
}

// ---- Buttons -----------------------------------------------------------------------------------

int CCstHandler_DeleteSetting::GetFeatureState(const std::string& feature) {
    // Read on each query, so the state follows the name box without being notified.
    const std::u16string name = ReadWide(m_dataMgr, kSettingName);
    DWORD index = 0;
    if (!name.empty() && m_regInfo && m_regInfo->FindIndex(name, index)) {
        // For a stored name the wrapped handler still decides, so other constraints can dim the
        // button too.
        return CCstHandler_Override::GetFeatureState(feature);
    }
    return CAK_DIMOUT;
}

CButton_DeleteSetting::CButton_DeleteSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& dialogName,
                                             CDspFavoriteInfo* info)
    : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_info(info) {}

CButton_DeleteSetting::~CButton_DeleteSetting() {
    // The binding goes first: it may still hold the handler.
    delete m_dspInfo;
    // Cleared so that the base class destructor does not find a deleted binding.
    m_dspInfo = nullptr;
    delete m_handler;
}

bool CButton_DeleteSetting::Initialize(CToolTip* toolTip) {
    // A second call would otherwise replace the handler that the binding uses.
    if (m_dspInfo) return true;
    if (m_info) {
        m_regInfo = m_info->GetRegInfo();
        m_favoriteUI = m_info->GetUIInfo();
    }
    // Made before the binding, which receives it. Without a shared object it gets null stored
    // names and reports the button as dimmed.
    m_handler = new (std::nothrow) CCstHandler_DeleteSetting(m_dataMgr->GetCstHandler(), m_regInfo, m_dataMgr);
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler);
    return FinishInitialize(toolTip);
}

LRESULT CButton_DeleteSetting::OnCommand(CMsgInfo& msg) {
    // Only a click is handled here; other notifications keep the base class behaviour.
    if (msg.m_message != WM_COMMAND || HIWORD(msg.m_wParam) != BN_CLICKED) return CButton::OnCommand(msg);
    const std::u16string name = ReadWide(m_dataMgr, kSettingName);
    CCstMessage_36 confirm(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg, kSettingNameFeature);
    // The name is fixed before the question, so the entry deleted is the one the user was asked
    // about.
    if (confirm.ShowFor(name) != IDOK) return 1;
    if (m_regInfo && m_regInfo->Delete(name)) {
        if (m_favoriteUI) {
            // Set before the refresh is posted, so the name box finds its list out of date when
            // the message arrives. Posting lets this handler finish first.
            m_favoriteUI->SetListStale(true);
            PostMessageW(m_hDlg, WM_DSP_REFRESH, static_cast<WPARAM>(m_favoriteUI->GetNameControlId()), 0);
            // Moves the focus off the button, which is dimmed once the name is no longer stored.
            SetFocus(GetDlgItem(m_hDlg, m_favoriteUI->GetNameControlId()));
        }
    }
    PostRefresh(msg);
    return 1;
}

void CButton_FavoriteOk_PS::OnInitDialog(CMsgInfo& msg) {
    CButton::OnInitDialog(msg);
    // Follows the base class call so that its setup does not undo it. The name box's OnEditUpdate
    // turns the button on again.
    EnableWindow(m_hWnd, FALSE);
}

// ---- Makers ------------------------------------------------------------------------------------

CCtrlBase* MakeFavoritePsNameBox(const CtrlTableArgs& a) {
    CDspFavoriteInfo* info = FavoriteInfoOf(a);
    // Without the shared object the control could list or store no names, so none is made.
    if (!info) return nullptr;
    return new (std::nothrow) CEditComboBox_Favorite_PS(a.uiInfo, a.dataMgr, a.dialog, a.name, info);
}

CCtrlBase* MakeFavoritePsLoadBox(const CtrlTableArgs& a) {
    CDspFavoriteInfo* info = FavoriteInfoOf(a);
    if (!info) return nullptr;
    return new (std::nothrow) CComboBox_Favorite_PS(a.uiInfo, a.dataMgr, a.dialog, a.name, info);
}

CCtrlBase* MakeFavoriteDeleteButton(const CtrlTableArgs& a) {
    CDspFavoriteInfo* info = FavoriteInfoOf(a);
    if (!info) return nullptr;
    return new (std::nothrow) CButton_DeleteSetting(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, info);
}

CCtrlBase* MakeFavoriteOkButtonPs(const CtrlTableArgs& a) {
    // The button does not keep the shared object but is still made only in a dialog that has one.
    if (!FavoriteInfoOf(a)) return nullptr;
    return new (std::nothrow) CButton_FavoriteOk_PS(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
