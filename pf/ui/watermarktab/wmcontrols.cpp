// The watermark choice controls and the reconciling of the current watermark.
#include "watermarktab/wmcontrols.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "constraints/csthandler.h"
#include "constraints/cstmessages.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"
#include "watermarktab/wmlist.h"

namespace Kwpf {

namespace {

// Lets a person choose, create, edit and delete watermarks, and brings the current watermark back
// in line with the stored list. The current choice is the name in the wmName setting, and an empty
// name means no watermark. CDspInfo_WaterMarkList turns the stored names into options, which the
// menu and the list box both use, and picking one selects it in the CWaterMarkList. New and Edit
// note their purpose in the IsNewWatermark setting before the base class runs the command, because
// the editor reads it from there. Delete asks first and then goes to the list.
constexpr char kNameSetting[] = "wmName";
constexpr char kWatermarkFeature[] = "Watermark";
// The value of LBN_DBLCLK, which a list box sends in the high word of wParam with WM_COMMAND.
constexpr WORD kListDoubleClick = 2;

// Without a data manager, or when the read leaves the value alone, the result is an empty string,
// so callers can compare it directly but can't tell a failed read from an empty setting.
std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

std::u16string CurrentName(IDataMgr* dataMgr) {
    std::u16string name;
    if (dataMgr) dataMgr->GetOptionW(kNameSetting, name);
    return name;
}

// The display name of the watermark feature's default option: the no-watermark entry.
std::u16string NoWatermarkTitle(IDataMgr* dataMgr) {
    std::vector<std::string> defaults;
    std::u16string title;
    // The name is looked up only after a default was found, since front() on an empty vector is
    // undefined. The title stays empty otherwise.
    if (dataMgr && dataMgr->GetFeatureAttributeList(kWatermarkFeature, "*DefaultOption:", defaults) == S_OK &&
        !defaults.empty()) {
        dataMgr->GetOptionDisplayNameW(kWatermarkFeature, defaults.front(), title);
    }
    return title;
}

// A missing list counts as full, so nothing is added where nothing could be stored. The limit
// compared is the whole capacity, while message 29 reports the user capacity.
bool IsFull(CWaterMarkList* list, IDataMgr* dataMgr) {
    return !list || list->GetCount() >= list->GetCapacity(dataMgr);
}

// The item number a layout name resolves to; 0 when it has none.
int ItemOf(IDataMgr* dataMgr, const std::string& name) {
    std::u16string library;
    DWORD id = 0;
    // GetResource may throw for an unknown name. Swallowing that here lets callers test for 0
    // instead of guarding each lookup.
    try {
        if (dataMgr && dataMgr->GetResource(name, "Resource", library, id)) return static_cast<int>(id);
    } catch (...) {
        // A name the layout does not know has no item.
    }
    return 0;
}

// The first value of a feature attribute as a number; false when the feature has none.
bool NumberAttribute(IDataMgr* dataMgr, const char* feature, const char* attribute, long& value) {
    std::vector<std::string> values;
    if (dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    // strtol yields 0 for text that doesn't start with a number, and that 0 still counts as a
    // found value. Only a missing attribute gives false, which the callers take as no limit.
    value = std::strtol(values.front().c_str(), nullptr, 10);
    return true;
}

// What the editor would accept of the current wm settings: a name that is not blank, texts
// within their lengths, numbers within their ranges and a file for a bitmap.
bool AreSettingsStorable(IDataMgr* dataMgr, const std::u16string& name) {
    // all_of is true for an empty range as well, so the test for an empty name only states that
    // case openly. Blank means spaces and tabs here.
    if (name.empty() || std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u' ' || c == u'\t'; })) {
        return false;
    }
    for (const char* feature : {"wmName", "wmText", "wmBitmap"}) {
        std::u16string text;
        dataMgr->GetOptionW(feature, text);
        long longest = 0;
        // The length is counted in UTF-16 units, so a character outside the basic plane counts as
        // two. A text exactly at the limit passes: with a limit of 20, 20 units are accepted and
        // 21 are not.
        if (NumberAttribute(dataMgr, feature, "*MaxLength:", longest) && static_cast<long>(text.size()) > longest) {
            return false;
        }
    }
    for (const char* feature : {"wmAngle", "wmScale", "wmDensity", "wmHorizontal", "wmVertical"}) {
        int value = 0;
        // A setting that can't be read is not held against the watermark. Both bounds are
        // inclusive and are tested separately, so a feature with just one of them is still checked
        // on that side.
        if (FAILED(dataMgr->GetOptionInt(feature, value))) continue;
        long low = 0, high = 0;
        if (NumberAttribute(dataMgr, feature, "*MinValue:", low) && value < low) return false;
        if (NumberAttribute(dataMgr, feature, "*MaxValue:", high) && value > high) return false;
    }
    if (Read(dataMgr, "wmType") == "Bitmap") {
        std::u16string file;
        dataMgr->GetOptionW("wmBitmap", file);
        if (file.empty()) return false;
    }
    return true;
}

// Message 29 when the list is full; true when it was shown.
bool RefuseWhenFull(CWaterMarkList* list, IDataMgr* dataMgr, HWND dialog) {
    // The early return keeps the usual path silent. Callers stop on true, because the person has
    // already been told why nothing opens.
    if (!IsFull(list, dataMgr)) return false;
    const std::string feature = kWatermarkFeature;
    CCstMessage_29(dataMgr, StringSectionOf(dataMgr), dialog, feature, static_cast<int>(list ? list->GetUserCapacity(dataMgr) : 0))
        .Show();
    return true;
}

// The no-watermark entry is no watermark of the list: there is nothing to edit or delete.
bool IsNoWatermark(IDataMgr* dataMgr) { return CurrentName(dataMgr).empty(); }

// Asks before the current watermark is deleted; true on OK.
bool ConfirmDelete(IDataMgr* dataMgr, HWND dialog) {
    const std::string feature = kNameSetting;
    return CCstMessage_36(dataMgr, StringSectionOf(dataMgr), dialog, feature).Show() == IDOK;
}

}  // namespace

// The device model is tested before the instance is asked for. The controls keep the returned
// pointer without deleting it and test it for null before use.
CWaterMarkList* WatermarkListOf(IDataMgr* dataMgr) {
    return dataMgr && dataMgr->GetDeviceModelMgr() ? CWaterMarkList::GetInstance(dataMgr) : nullptr;
}

void SyncWatermarkPreviewSettings(IDataMgr* dataMgr) {
    if (!dataMgr) return;
    std::vector<std::string> defaults;
    // The three settings are handled independently: when one source can't be read, its preview
    // setting keeps its old value and the others are still copied.
    if (SUCCEEDED(dataMgr->GetFeatureAttributeList("wmPreviewInColor", "DefaultOption", defaults)) &&
        !defaults.empty()) {
        dataMgr->SetOptionString("wmPreviewInColor", defaults.front());
    }
    std::string value;
    if (SUCCEEDED(dataMgr->GetOptionString("PaperSize", value))) dataMgr->SetOptionString("wmPreviewPaperSize", value);
    if (SUCCEEDED(dataMgr->GetOptionString("Orientation", value))) {
        dataMgr->SetOptionString("wmPreviewOrientation", value);
    }
}

// Has three outcomes for a named watermark. An unknown name is stored or dropped, a known one with
// changed settings leads to a question, and a known one that matches its stored form passes
// without a message. No name or no list ends the check at once.
void CheckCurrentWatermark(IDataMgr* dataMgr, HWND parent) {
    const std::u16string name = CurrentName(dataMgr);
    if (name.empty()) return;
    CWaterMarkList* list = WatermarkListOf(dataMgr);
    if (!list) return;
    const std::u16string section = StringSectionOf(dataMgr);
    if (!list->Contains(name)) {
        if (!IsFull(list, dataMgr)) {
            CCstMessage_32(dataMgr, section, parent).ShowFor(4063, 4064);
            // A watermark that comes with a document is kept only when the editor would accept
            // it; otherwise, as when the store refuses it, the settings hold no watermark.
            if (!AreSettingsStorable(dataMgr, name) || FAILED(list->SaveAsUser(dataMgr, name))) {
                list->Select(dataMgr, std::u16string());
            }
        } else {
            CCstMessage_32(dataMgr, section, parent).ShowFor(4065, 4066);
            list->Select(dataMgr, std::u16string());
        }
        return;
    }
    if (list->IsCurrentChanged(dataMgr)) {
        const bool store = CCstMessage_31(dataMgr, section, parent).Show() == IDOK;
        // The flag is the reverse of the answer: OK passes false and stores the settings, while
        // another answer passes true and brings the stored form back.
        list->CommitCurrent(dataMgr, !store);
    }
}

// ---------------------------------------------------------------------------------------------
// The list as options

CDspInfo_WaterMarkList::CDspInfo_WaterMarkList(IDataMgr* dataMgr)
    : CDspInfo_Select(dataMgr, nullptr), m_list(WatermarkListOf(dataMgr)) {}

// Calls CDspInfo's version and so steps over CDspInfo_Select's, because the options come from the
// watermark list and not from the feature. Clearing first keeps a second call from doubling the
// entries.
bool CDspInfo_WaterMarkList::SetFeature(const std::string& feature) {
    if (!CDspInfo::SetFeature(feature)) return false;
    ClearOptions();
    LoadWatermarkOptions();
    return true;
}

void CDspInfo_WaterMarkList::LoadWatermarkOptions() {
    std::vector<std::u16string> names;
    if (m_list) m_list->GetNames(names);
    // Names go in from last to first and the no-watermark title after them, while the other
    // methods of this class expect that title at index 0 and the names in list order from 1. A
    // change to this order has to be matched in UpdateOptionStates, ReadValue and ChangeOption.
    // For stored names A and B, the calls add B, A and then the title, to be read back as title,
    // A, B.
    for (auto it = names.rbegin(); it != names.rend(); ++it) AddOption(std::string(), *it, kStateNormal);
    std::vector<std::string> defaults;
    std::u16string title;
    if (m_dataMgr->GetFeatureAttributeList(m_featureName, "*DefaultOption:", defaults) == S_OK && !defaults.empty()) {
        m_dataMgr->GetOptionDisplayNameW(m_featureName, defaults.front(), title);
    }
    // Added even when no title was found, because index 0 must exist for the no-watermark choice.
    AddOption(std::string(), title, kStateNormal);
}

bool CDspInfo_WaterMarkList::UpdateOptionStates() {
    std::vector<std::u16string> names;
    if (m_list) m_list->GetNames(names);
    // The extra 1 is the no-watermark entry: three stored names match four options. Names are
    // compared only while the sizes agree, which keeps i + 1 inside m_options. Unchanged names
    // leave the options alone and return false.
    bool same = names.size() + 1 == m_options.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = names[i] == m_options[i + 1].title;
    if (same) return false;
    ClearOptions();
    LoadWatermarkOptions();
    return true;
}

bool CDspInfo_WaterMarkList::ReadValue() {
    const std::u16string name = CurrentName(m_dataMgr);
    unsigned index = 0;
    // The search starts at 1, so index 0 remains the answer both for an empty name and for one
    // that is no longer listed. Should a title occur twice, the first one wins.
    for (unsigned i = 1; i < m_options.size(); ++i) {
        if (m_options[i].title == name) {
            index = i;
            break;
        }
    }
    // Index 0 also covers a name the list doesn't know, so the empty entry is selected to keep the
    // settings in step with what is shown. This happens before the index comparison and therefore
    // even when the shown entry stays the same.
    if (index == 0) {
        if (m_list) m_list->Select(m_dataMgr, std::u16string());
        SyncWatermarkPreviewSettings(m_dataMgr);
    }
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    return true;
}

bool CDspInfo_WaterMarkList::ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) {
    // The position counts visible entries only and has to be converted before it can index
    // m_options.
    const unsigned index = VisibleToIndex(visiblePosition);
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    // An index past the end is treated like entry 0 and gives no watermark, so m_options is never
    // read out of range.
    const std::u16string name = index == 0 || index >= m_options.size() ? std::u16string() : m_options[index].title;
    if (m_list) m_list->Select(m_dataMgr, name);
    // The list is selected first, so the constraint handling started here already meets the new
    // watermark settings.
    m_dataMgr->ChangeOption(kWatermarkFeature, "None", GetCstHandler(), creator);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Summary and menu

bool CEditBox_WatermarkSummary::Refresh(CMsgInfo&) {
    CheckChanges();
    ReloadContent();
    // This box settles a clash with emphasis print without asking, unlike CListBox_WaterMark,
    // which puts the choice to the person in ResolveEmphasisConflict.
    std::u16string text = CurrentName(m_dataMgr);
    if (!text.empty()) {
        std::string emphasis;
        // A chosen watermark switches the emphasis print off.
        if (m_dataMgr->GetOptionString("UniversalEmphasisPrint", emphasis) == S_OK && emphasis != "None") {
            m_dataMgr->SetOptionString("UniversalEmphasisPrint", "None");
        }
    } else {
        text = NoWatermarkTitle(m_dataMgr);
    }
    // Writing only changed text spares the control a needless redraw at each refresh.
    if (text != ReadWindowText()) SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

std::string CEditBox_WatermarkSummary::GetMenuName() {
    // The menu follows the state of the layout tab's watermark button. It is withheld only when
    // that button exists and is disabled; if the layout has no such item, or the dialog has no
    // such window, the menu is still offered.
    const int button = ItemOf(m_dataMgr, "BTN_T006_Watermark");
    HWND window = button ? GetDlgItem(m_hDlg, button) : nullptr;
    if (!button || !window || IsWindowEnabled(window)) return "MN_SelectWatermark";
    return std::string();
}

void CMenuItems_Watermark::Build() {
    auto* info = new (std::nothrow) CDspInfo_WaterMarkList(m_dataMgr);
    SetDspInfo(info);
    if (info) {
        // SetFeature has to come first because it fills the options, and ReadValue then finds the
        // current one among them by title. If the allocation failed, these steps are skipped and
        // AddMenuItems runs without a binding.
        info->SetFeature(kWatermarkFeature);
        info->UpdateDisplayState();
        info->UpdateOptionStates();
        info->ReadValue();
    }
    AddMenuItems();
}

bool CMenuAction_NewWM::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    // False is kept for ids outside this item's range. A refusal because of a full list returns
    // true, since the command was dealt with by the message.
    if (RefuseWhenFull(m_list, m_dataMgr, m_hDlg)) return true;
    // Must be set before the base class runs the command: the editor reads it on opening, to start
    // from fresh settings, and again on OK.
    m_dataMgr->SetOptionString("IsNewWatermark", "True");
    return CMenuAction::ExecuteCommand(id);
}

UINT CMenuAction_NewWM::GetItemState() {
    int state = GetDisplayState();
    if (!m_uiInfo || !m_uiInfo->CanChangeSettings()) state = kStateDisabled;
    return StateToMenuState(state);
}

bool CMenuAction_EditWM::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    // The item is normally dimmed in this case, yet the command is checked again, so one that
    // still arrives is consumed without opening the editor.
    if (IsNoWatermark(m_dataMgr)) return true;
    m_dataMgr->SetOptionString("IsNewWatermark", "False");
    return CMenuAction::ExecuteCommand(id);
}

UINT CMenuAction_EditWM::GetItemState() {
    int state = GetDisplayState();
    // A hidden item stays hidden; only a visible one is turned into a disabled one.
    if (state != kStateHidden && IsNoWatermark(m_dataMgr)) state = kStateDisabled;
    return StateToMenuState(state);
}

bool CMenuAction_DelWM::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    if (IsNoWatermark(m_dataMgr)) return true;
    if (!ConfirmDelete(m_dataMgr, m_hDlg)) return true;
    // The name is read after the question was answered. False here means there is no list or the
    // deletion failed, whereas declining the question returned true above.
    return m_list && SUCCEEDED(m_list->DeleteUser(m_dataMgr, CurrentName(m_dataMgr)));
}

UINT CMenuAction_DelWM::GetItemState() {
    int state = GetDisplayState();
    // A predefined watermark is never deleted, and the no-watermark entry is none to delete.
    if (state != kStateDisabled && state != kStateHidden &&
        (IsNoWatermark(m_dataMgr) || (m_list && m_list->IsPredefined(CurrentName(m_dataMgr))))) {
        state = kStateDisabled;
    }
    // Comes last so that it overrides the result of the tests above: when settings may not be
    // changed, nothing may be deleted either.
    if (!m_uiInfo || !m_uiInfo->CanChangeSettings()) state = kStateDisabled;
    return StateToMenuState(state);
}

// ---------------------------------------------------------------------------------------------
// Buttons

LRESULT CButton_NewWM::OnCommand(CMsgInfo& msg) {
    if (RefuseWhenFull(m_list, m_dataMgr, m_hDlg)) return 1;
    m_dataMgr->SetOptionString("IsNewWatermark", "True");
    return CButton::OnCommand(msg);
}

void CButton_EditWM::ShowByState(int state, HWND window) {
    if (state != kStateHidden && IsNoWatermark(m_dataMgr)) state = kStateDisabled;
    CButton::ShowByState(state, window);
}

LRESULT CButton_EditWM::OnCommand(CMsgInfo& msg) {
    // The button is dimmed for the no-watermark entry; a click that reaches it anyway opens nothing.
    if (IsNoWatermark(m_dataMgr)) return 1;
    m_dataMgr->SetOptionString("IsNewWatermark", "False");
    return CButton::OnCommand(msg);
}

void CButton_DelWM::ShowByState(int state, HWND window) {
    // Mirrors CMenuAction_DelWM::GetItemState, so that button and menu agree on what can be
    // deleted. Change the two together.
    if (state != kStateDisabled && state != kStateHidden &&
        (IsNoWatermark(m_dataMgr) || (m_list && m_list->IsPredefined(CurrentName(m_dataMgr))))) {
        state = kStateDisabled;
    }
    CButton::ShowByState(state, window);
}

LRESULT CButton_DelWM::OnCommand(CMsgInfo& msg) {
    LRESULT result = 1;
    if (IsNoWatermark(m_dataMgr)) return result;
    if (ConfirmDelete(m_dataMgr, m_hDlg)) {
        result = m_list && SUCCEEDED(m_list->DeleteUser(m_dataMgr, CurrentName(m_dataMgr))) ? 1 : 0;
        // Focus moves to the list before the refresh is posted, because ShowByState may then dim
        // this button, and a disabled window takes no keyboard input.
        const int list = ItemOf(m_dataMgr, "LST_T014_Watermark");
        if (list) SetFocus(GetDlgItem(m_hDlg, list));
    }
    // Posted after a declined question too; only the no-watermark case leaves earlier.
    PostRefresh(msg);
    return result;
}

LONG_PTR RestoreDefaultsByPdlKind(CButton& button, IDataMgr* dataMgr) {
    const std::string pdl = Read(dataMgr, "PDLKind");
    // The CButton:: qualifier is essential. The overrides of RestoreDefaults call this function,
    // so a virtual call would come straight back here and recurse without end.
    return pdl == "PS" || pdl == "PCL" ? button.CButton::RestoreDefaultsWithExternal()
                                       : button.CButton::RestoreDefaults();
}

LONG_PTR CButton_DefaultLayoutWatermark::RestoreDefaults() { return RestoreDefaultsByPdlKind(*this, m_dataMgr); }

LONG_PTR CButton_DefaultGraphics::RestoreDefaults() { return RestoreDefaultsByPdlKind(*this, m_dataMgr); }

LRESULT CButton_OpenBookletFinishing::OnCommand(CMsgInfo& msg) {
    const LRESULT result = CButton::OnCommand(msg);
    ICstHandler* handler = m_dataMgr ? m_dataMgr->GetCstHandler() : nullptr;
    // The state is read after the base class has handled the command, so it reflects what that
    // command changed.
    if (handler && handler->GetFeatureState(GetFeatureName()) == 9) {
        // Walks back through the sibling windows to the nearest one that is visible, enabled and a
        // tab stop, so the keyboard has somewhere to go. When there is none, the focus stays where
        // it is.
        for (HWND previous = GetWindow(m_hWnd, GW_HWNDPREV); previous; previous = GetWindow(previous, GW_HWNDPREV)) {
            if ((GetWindowLongPtrW(previous, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(previous) &&
                IsWindowEnabled(previous)) {
                SetFocus(previous);
                break;
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The list box

bool CListBox_WaterMark::Initialize(CToolTip* toolTip) {
    // A repeated call must not create a second binding or register the tool tip again.
    if (IsBound()) return true;
    SetDspInfo(new (std::nothrow) CDspInfo_WaterMarkList(m_dataMgr));
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

LRESULT CListBox_WaterMark::OnCommand(CMsgInfo& msg) {
    // Double clicks are taken out before the base class sees them; other messages go through it
    // first, and the preview settings then follow the new selection.
    if (msg.m_message == WM_COMMAND && HIWORD(msg.m_wParam) == kListDoubleClick) return OnDoubleClick(msg);
    const LRESULT result = CListBox::OnCommand(msg);
    SyncWatermarkPreviewSettings(m_dataMgr);
    return result;
}

// Posts a click to the dialog instead of calling the Edit button, so this handler finishes first.
// An item number such as 1020 in wParam leaves the high word 0, which is BN_CLICKED. Returns 0
// only when the layout has no Edit item.
LRESULT CListBox_WaterMark::OnDoubleClick(CMsgInfo& msg) {
    const int edit = ItemOf(m_dataMgr, "BTN_T014_EditWatermark");
    if (!edit) return 0;
    HWND button = GetDlgItem(m_hDlg, edit);
    // As if Edit were clicked, when a person could click it.
    if (button && IsWindowEnabled(button)) PostMessageW(msg.m_hDlg, WM_COMMAND, static_cast<WPARAM>(edit), 0);
    return 1;
}

void CListBox_WaterMark::ApplyChanges(int mask, bool valueChanged) {
    // The conflict is settled before the base class applies the change. When the watermark is
    // given up, ReadValue finds the emptied name, falls back to entry 0 and supplies a new answer
    // to whether the value changed.
    if (ResolveEmphasisConflict() && m_dspInfo) valueChanged = m_dspInfo->ReadValue();
    CListBox::ApplyChanges(mask, valueChanged);
}

// True means the watermark was given up and the caller must read the value again. False covers no
// conflict as well as a conflict solved by switching emphasis print off.
bool CListBox_WaterMark::ResolveEmphasisConflict() {
    if (!m_dspInfo) return false;
    std::u16string none;
    m_dataMgr->GetOptionDisplayNameW(kWatermarkFeature, "None", none);
    // Compared by title because the options of this list have empty names.
    if (m_dspInfo->GetOptionTitle(m_dspInfo->GetCurrentIndex()) == none) return false;
    std::string emphasis;
    if (m_dataMgr->GetOptionString("UniversalEmphasisPrint", emphasis) != S_OK || emphasis == "None") return false;
    CCstMessage_08_WithCheck question(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    const std::vector<CstKindRecord> triggers{{"UniversalEmphasisPrint", emphasis, 0}};
    const std::vector<CstKindRecord> solutions{{"UniversalEmphasisPrint", "None", 0}};
    if (question.AskSelection(kNameSetting, "dummy", triggers, solutions)) {
        m_dataMgr->SetOptionString("UniversalEmphasisPrint", "None");
        return false;
    }
    m_dataMgr->SetOptionW(kNameSetting, std::u16string());
    // Posted, not sent, so the dialog refreshes after the current change has been applied.
    PostMessageW(m_hDlg, WM_DSP_REFRESH, 0, 0);
    return true;
}

}  // namespace Kwpf
