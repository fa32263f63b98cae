// The saved-settings editor: its list, name and comment boxes, move and delete buttons, and the
// commit of its working copy.
#include "favorites/faveditor.h"

#include <win/metrics.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "favorites/favoritecache.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Drawn beside each entry that is not predefined, and also beside a predefined entry whose
// description names no bitmap.
constexpr UINT kUserEntryIcon = 20642;
// The messages keep a reference to the feature name they show: it must outlive them.
const std::string kFavoritesFeature = "Favorites";
// Never drawn by the list itself: DrawItemIcon looks for the module that holds this id and then
// loads the entry's own icon from that module.
constexpr UINT kIconLibraryMark = 20503;
// The message that the editor's changes could not all be written (caption, text).
constexpr UINT kCommitFailedCaption = 48010;
// Used with the caption above by CDlgEditSetting::OnDestroy when CommitFavoriteEdits returns
// false.
constexpr UINT kCommitFailedText = 48012;

// Gives null without a cache and also when the selection lies past the end, which covers an empty
// list. Callers must test the result before they use it.
FavoriteCacheEntry* SelectedEntry(CFavoriteDataCache* cache) {
    if (!cache) return nullptr;
    auto& entries = cache->GetEntries();
    return cache->GetSelection() < entries.size() ? entries[cache->GetSelection()] : nullptr;
}

// An empty string stands for "nothing selected", so callers cannot tell that case from an entry
// whose name is empty.
std::u16string SelectedName(CFavoriteDataCache* cache) {
    const FavoriteCacheEntry* entry = SelectedEntry(cache);
    return entry ? entry->displayName : std::u16string();
}

// An empty text does not count as digits. The name check therefore leaves it to the minimum
// length.
bool IsDigitsOnly(const std::u16string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The first entry of that display name; entries.size() when there is none.
size_t FirstWithName(CFavoriteDataCache* cache, const std::u16string& name) {
    auto& entries = cache->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->displayName == name) return i;
    }
    return entries.size();
}

// The icon an entry's "*Bitmap:" names: a plain number, or a reference into a resource library,
// which the data manager gives as the library and then the number. Not for an empty list.
UINT IconIdOf(const std::vector<std::string>& values) {
    // One value is the number itself: {"20642"} gives 20642. With two values the first is the
    // library, so {"20503", "7"} gives 7. Text that does not start with a number gives 0.
    const std::string& number = values.size() >= 2 ? values[1] : values.front();
    return static_cast<UINT>(std::strtoul(number.c_str(), nullptr, 10));
}

// The attached data is the cache that the CDlgEditSetting constructor made. It is null when that
// allocation failed, and then the makers below create no control.
CFavoriteDataCache* CacheOf(const CtrlTableArgs& a) { return static_cast<CFavoriteDataCache*>(a.attachedData); }

}  // namespace

// ---- Display states ----------------------------------------------------------------------------

int CCstHandler_EditSetting::GetFeatureState(const std::string& feature) {
    // Without a cache there is no selection to judge by, so no control is dimmed on that account.
    if (!m_cache) return CAK_NORMAL;
    CUICmd_Favorite& store = m_cache->GetStore();
    const size_t selection = m_cache->GetSelection();
    const size_t count = m_cache->GetEntries().size();
    if (feature == "FavoriteNameEdit" || feature == "FavoriteCommentEdit" || feature == "FavoriteDelete" ||
        feature == "OpenFavoriteFileSave") {
        // A predefined entry cannot be renamed, commented, deleted or exported, so these four
        // controls are dimmed while one is selected.
        return store.IsDefaultName(SelectedName(m_cache)) ? CAK_DIMOUT : CAK_NORMAL;
    }
    if (feature == "OpenFavoriteFileRead") {
        // The predefined names are asked for once, not once an entry: a refresh of a long list
        // would otherwise ask the description for them a thousand times.
        std::vector<std::u16string> defaults;
        store.EnumDefaultNames(defaults);
        // Counts the entries that are not predefined. With five entries, two of them predefined,
        // users becomes 3.
        size_t users = 0;
        for (const FavoriteCacheEntry* entry : m_cache->GetEntries()) {
            if (std::find(defaults.begin(), defaults.end(), entry->displayName) == defaults.end()) ++users;
        }
        // The number of options of SelectFavoriteName is the limit for user entries: with three
        // user entries and three options the read button is dimmed, with four options it is not.
        // If the options cannot be listed, the limit is 0 and the button is dimmed.
        std::vector<std::string> options;
        if (FAILED(m_dataMgr->EnumOptions("SelectFavoriteName", options, 0))) options.clear();
        return users >= options.size() ? CAK_DIMOUT : CAK_NORMAL;
    }
    // The first entry cannot move up and the last cannot move down. With three entries, Up is
    // dimmed at selection 0 and Down at selection 2.
    if (feature == "FavoriteUp") return selection == 0 ? CAK_DIMOUT : CAK_NORMAL;
    if (feature == "FavoriteDown") return selection >= count - 1 ? CAK_DIMOUT : CAK_NORMAL;
    return CAK_NORMAL;
}

// ---- Bindings ----------------------------------------------------------------------------------

bool CDspInfo_SelectFavoriteList::UpdateOptionStates() {
    if (!m_cache) return false;
    auto& entries = m_cache->GetEntries();
    // The titles are compared with the cache position by position, so a rename, a move, an added
    // entry or a deleted one all lead to a rebuild. An unchanged list keeps its options and
    // reports false.
    bool same = entries.size() == m_options.size();
    for (size_t i = 0; same && i < entries.size(); ++i) same = entries[i]->displayName == m_options[i].title;
    if (same) return false;
    ClearOptions();
    RebuildOptions();
    return true;
}

// The cache owns the selection and this binding only follows it. A selection past the last option
// falls back to 0, so the options should be brought up to date before the value is read.
bool CDspInfo_SelectFavoriteList::ReadValue() {
    const unsigned previous = m_currentIndex;
    const size_t selection = m_cache ? m_cache->GetSelection() : 0;
    m_currentIndex = selection < m_options.size() ? static_cast<unsigned>(selection) : 0;
    return m_currentIndex != previous;
}

// Changes only the binding's own index. CListBox_FavoriteList::OnSelChange has to store the
// selection in the cache as well, or the next ReadValue would put the old index back.
bool CDspInfo_SelectFavoriteList::ChangeOption(CCstMessageCreator*, unsigned visiblePosition) {
    const unsigned index = VisibleToIndex(visiblePosition);
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    return true;
}

void CDspInfo_SelectFavoriteList::RebuildOptions() {
    if (!m_cache) return;
    auto& entries = m_cache->GetEntries();
    // Entries are added from last to first, while UpdateOptionStates and ReadValue index m_options
    // in cache order. The direction of this loop therefore has to match where AddOption places a
    // new option.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) AddOption(std::string(), (*it)->displayName, kStateNormal);
}

bool CDspInfo_FavoriteNameEdit::ReadValue() {
    const std::u16string name = SelectedName(m_cache);
    // The export reads the selected entry's name back from the setting.
    m_dataMgr->SetOptionW("FavoriteNameEdit", name);
    // The setting above is written even when the box already shows this name, so the comparison
    // must stay after it.
    if (name == m_value.text) return false;
    m_value.text = name;
    return true;
}

bool CDspInfo_FavoriteCommentEdit::ReadValue() {
    const FavoriteCacheEntry* entry = SelectedEntry(m_cache);
    const std::u16string comment = entry ? entry->comment : std::u16string();
    if (comment == m_value.text) return false;
    m_value.text = comment;
    return true;
}

bool CDspInfo_FavoriteCommentEdit::WriteValue() {
    // The cache entry takes the text whatever the base class reports, because the commit reads the
    // comment from the entry. The return value is still that of the base class.
    const bool written = CDspInfo_Text::WriteValue();
    if (FavoriteCacheEntry* entry = SelectedEntry(m_cache)) entry->comment = m_value.text;
    return written;
}

// ---- List --------------------------------------------------------------------------------------

bool CListBox_FavoriteList::Initialize(CToolTip* toolTip) {
    // A second call must not replace a binding that is in use.
    if (m_dspInfo) return true;
    // The list gets no constraint handler, unlike the boxes and buttons: CCstHandler_EditSetting
    // has no rule for the list itself.
    auto* binding = new (std::nothrow) CDspInfo_SelectFavoriteList(m_dataMgr, nullptr, m_cache);
    if (binding) binding->SetFeature(ReadLayoutFeature());
    m_dspInfo = binding;
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

void CListBox_FavoriteList::ApplyChanges(int mask, bool valueChanged) {
    CListBox::ApplyChanges(mask, valueChanged);
    // The rows are drawn by this class, so the whole window is erased and drawn again even if the
    // base class saw no change.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    if (mask != 0 || valueChanged) UpdateScrollBar();
}

void CListBox_FavoriteList::UpdateScrollBar() {
    // A negative height means "not measured yet". It is set to 0 before the attempt, so a failed
    // measurement is not tried again on each refresh.
    if (m_rowHeight < 0) {
        m_rowHeight = 0;
        if (HDC dc = GetDC(m_hWnd)) {
            TEXTMETRICW metrics{};
            if (GetTextMetricsW(dc, &metrics)) {
                // Scales the text height to the screen resolution. A height of 16 gives 13 at 96
                // dpi and, rounded, 20 at 144 dpi.
                m_rowHeight = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
            }
            ReleaseDC(m_hWnd, dc);
        }
    }
    // Without a row height nothing can be counted: the bar stays as it is.
    if (m_rowHeight <= 0) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Only whole rows count: a client height of 130 with rows of 13 holds 10. If the list box
    // reports 11 items per column, the scroll bar is switched on; with 10 it is switched off.
    const int rows = (client.bottom - client.top) / m_rowHeight;
    const DWORD perColumn = GetListBoxInfo(m_hWnd);
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    const LONG_PTR wanted = rows < static_cast<int>(perColumn) ? (style | WS_VSCROLL) : (style & ~LONG_PTR(WS_VSCROLL));
    // The style is written only when it differs, which spares the window a needless style change
    // on each refresh.
    if (wanted != style) SetWindowLongPtrW(m_hWnd, GWL_STYLE, wanted);
}

LRESULT CListBox_FavoriteList::OnSelChange(CMsgInfo& msg) {
    const LRESULT position = SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives LB_ERR, which is negative, when no row is selected. The cache selection
    // then stays as it is.
    if (position < 0 || !m_dspInfo || !m_cache) return 1;
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    m_dspInfo->ChangeOption(&creator, static_cast<unsigned>(position));
    // The row number is used directly as an index into the cache, so the visible rows must stand
    // in the same order as the entries, with none hidden between them.
    m_cache->SetSelection(static_cast<size_t>(position));
    PostRefresh(msg);
    return 1;
}

void CListBox_FavoriteList::DrawItemMark(DRAWITEMSTRUCT* item) { DrawItemIcon(item); }

void CListBox_FavoriteList::DrawItemIcon(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo || !m_cache) return;
    const std::u16string name = m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID));
    UINT iconId = kUserEntryIcon;
    CUICmd_Favorite& store = m_cache->GetStore();
    std::string option;
    // Both conditions are needed: the name must be predefined, and its option must be found, since
    // the bitmap is an attribute of that option and not of the name.
    if (store.IsDefaultName(name) && store.FindDefaultListOption(name, option)) {
        std::vector<std::string> bitmap;
        if (SUCCEEDED(m_dataMgr->GetOptionAttributeList("FavoriteDefaultList", option, "*Bitmap:", bitmap)) &&
            !bitmap.empty()) {
            iconId = IconIdOf(bitmap);
        }
    }
    std::u16string layout;
    m_dataMgr->GetResourceSection("Layout", layout);
    // Resource type 14 is RT_GROUP_ICON, the type under which LoadIconW finds icons. The search
    // uses the mark icon, not the icon to be drawn, so iconId must be in the same module.
    HMODULE module = m_dataMgr->FindResourceModule(layout, kIconLibraryMark, MAKEINTRESOURCEW(14));
    if (!module) return;
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(iconId));
    if (!icon) return;
    DrawIconEx(item->hDC, item->rcItem.left - 2, item->rcItem.top - 2, icon, GetSystemMetrics(SM_CXICON),
               GetSystemMetrics(SM_CYICON), 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void CListBox_FavoriteList::DrawItemText(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    const std::u16string text = m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID));
    SetBkMode(item->hDC, TRANSPARENT);
    RECT rect = item->rcItem;
    // Leaves room for the icon at the left: with small icons 16 pixels wide the text starts at 17.
    rect.left = GetSystemMetrics(SM_CXSMICON) + 1;
    DrawTextW(item->hDC, text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- Name box ----------------------------------------------------------------------------------

CEditBox_SettingName::~CEditBox_SettingName() {
    // The binding was given the handler, so it has to go first. The pointer is then cleared so
    // that nothing later in the destruction meets a deleted binding.
    delete m_dspInfo;
    m_dspInfo = nullptr;
    delete m_handler;
}

bool CEditBox_SettingName::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    // The handler is made before the binding, which takes its address. It applies the editor's
    // dimming rules on top of the data manager's own constraint handler.
    m_handler = new (std::nothrow) CCstHandler_EditSetting(m_dataMgr->GetCstHandler(), m_dataMgr, m_cache);
    // Bound to its feature by the first refresh, which also reads the feature's limits.
    m_dspInfo = new (std::nothrow) CDspInfo_FavoriteNameEdit(m_dataMgr, m_handler, m_cache);
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

LRESULT CEditBox_SettingName::StoreWindowText(CMsgInfo&) {
    std::u16string text = ReadWindowText();
    // The window is rewritten only if the text was cut, because setting the text of an edit
    // control also moves the caret. The binding is likewise touched only when the text differs.
    if (TruncateToLimit(text)) SetWindowTextW(m_hWnd, text.c_str());
    if (m_dspInfo && text != m_dspInfo->GetText()) m_dspInfo->SetText(text);
    return 1;
}

bool CEditBox_SettingName::IsTextAcceptable(const std::u16string& text) {
    // A name made of digits alone is refused: "2024" fails, while "2024a" goes on to the checks of
    // characters and length.
    if (!m_dspInfo || IsDigitsOnly(text)) return false;
    const int length = static_cast<int>(text.size());
    // Both length limits are inclusive and count UTF-16 units, so a character outside the basic
    // plane counts as two.
    return IsTextCodeValid(text) && length >= m_dspInfo->GetMinLength() && length <= m_dspInfo->GetMaxLength();
}

LRESULT CEditBox_SettingName::OnKillFocus(CMsgInfo& msg) {
    if (!IsValidationWanted(&msg) || !m_cache) return 1;
    FavoriteCacheEntry* selected = SelectedEntry(m_cache);
    if (!selected) return 1;
    const std::u16string text = ReadWindowText();
    if (!IsTextAcceptable(text)) {
        // The entry's current name goes back into the box before the message appears, so the
        // refused text is gone when the user returns to it.
        SetWindowTextW(m_hWnd, selected->displayName.c_str());
        // Showing the message and setting the focus both move the focus, which can bring another
        // WM_KILLFOCUS here. The flag marks that time and must be cleared on each way out.
        m_validating = true;
        ShowInvalidInputMessage();
        SetFocus(m_hWnd);
        m_validating = false;
        return 1;
    }
    const size_t first = FirstWithName(m_cache, text);
    if (first < m_cache->GetEntries().size()) {
        // The first holder of the name is the selected entry itself, so nothing has changed and no
        // refresh is needed.
        if (first == m_cache->GetSelection()) return 1;
        m_validating = true;
        // Another entry holds the name. The typed text stays in the box, so the user can amend it,
        // and the entry keeps its old name.
        CCstMessage_57 taken(m_dataMgr, StringSection(), m_hDlg, kFavoritesFeature, text);
        taken.Show();
        SetFocus(m_hWnd);
        m_validating = false;
        return 1;
    }
    // Only the working copy is renamed. storedName keeps the old name, from which
    // CommitFavoriteEdits later finds the entry in the store.
    selected->displayName = text;
    PostRefresh(msg);
    return 1;
}

bool CEditBox_SettingName::Validate() {
    // A box that is dimmed or hidden cannot be corrected by the user, so its text must not hold up
    // the dialog.
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal || !m_cache) return true;
    const std::u16string text = ReadWindowText();
    if (!IsTextAcceptable(text)) {
        m_validating = true;
        ShowInvalidInputMessage();
        SetFocus(m_hWnd);
        m_validating = false;
        if (const FavoriteCacheEntry* selected = SelectedEntry(m_cache)) {
            // Here the old name is put back after the message, while OnKillFocus does so before
            // it. The result is still false, so the caller learns that the typed text was refused.
            SetWindowTextW(m_hWnd, selected->displayName.c_str());
        }
        return false;
    }
    const size_t first = FirstWithName(m_cache, text);
    // Finding the name at the selected position is no clash. An earlier entry with the same name
    // is one, as with an imported copy that still has to be renamed.
    if (first < m_cache->GetEntries().size() && first != m_cache->GetSelection()) {
        m_validating = true;
        CCstMessage_57 taken(m_dataMgr, StringSection(), m_hDlg, kFavoritesFeature, text);
        taken.Show();
        SetFocus(m_hWnd);
        m_validating = false;
        return false;
    }
    return true;
}

// ---- Comment box -------------------------------------------------------------------------------

CEditBox_CommentEdit::~CEditBox_CommentEdit() {
    // Same order as in the name box: the binding refers to the handler and goes first.
    delete m_dspInfo;
    m_dspInfo = nullptr;
    delete m_handler;
}

bool CEditBox_CommentEdit::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    m_handler = new (std::nothrow) CCstHandler_EditSetting(m_dataMgr->GetCstHandler(), m_dataMgr, m_cache);
    m_dspInfo = new (std::nothrow) CDspInfo_FavoriteCommentEdit(m_dataMgr, m_handler, m_cache);
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

LRESULT CEditBox_CommentEdit::StoreWindowText(CMsgInfo&) {
    std::u16string text = ReadWindowText();
    if (TruncateToLimit(text)) SetWindowTextW(m_hWnd, text.c_str());
    if (m_dspInfo && text != m_dspInfo->GetText()) m_dspInfo->SetText(text);
    return 1;
}

LRESULT CEditBox_CommentEdit::OnKillFocus(CMsgInfo& msg) {
    // The text goes into the cache entry before the base class handles the loss of focus, so
    // anything that handler sets off already finds the new comment there.
    if (FavoriteCacheEntry* entry = SelectedEntry(m_cache)) entry->comment = m_lastAccepted;
    return CEditBoxMBCS::OnKillFocus(msg);
}

// ---- Buttons -----------------------------------------------------------------------------------

bool BindEditorButton(CButton& button, IDataMgr* dataMgr, const std::string& feature, CFavoriteDataCache* cache,
                      std::unique_ptr<CCstHandler_EditSetting>& handler, CToolTip* toolTip) {
    // Must come before the reset below: replacing the handler of a bound button would leave its
    // binding pointing at a deleted one.
    if (button.IsBound()) return true;
    handler.reset(new (std::nothrow) CCstHandler_EditSetting(dataMgr->GetCstHandler(), dataMgr, cache));
    button.SetDspInfo(CDspInfo::Create(dataMgr, feature, handler.get()));
    if (toolTip) toolTip->AddTool(button.GetHandle());
    if (!button.IsFeatureSupported()) {
        button.UpdateDisplay();
        return false;
    }
    return true;
}

void PassFocusWhenDimmed(CCtrlBase& button) {
    // A disabled window that keeps the focus leaves the dialog without keyboard input.
    // WM_NEXTDLGCTL with two zeros moves the focus to the next control with a tab stop.
    if (button.GetDisplayState() == kStateDisabled && GetFocus() == button.GetHandle()) {
        SendMessageW(button.GetDlgHandle(), WM_NEXTDLGCTL, 0, 0);
    }
}

LRESULT MoveSelectedFavorite(CFavoriteDataCache* cache, int step, CMsgInfo& msg) {
    // Returns 0 for anything but a click, so that the message counts as not handled here; a click
    // gives 1 even when nothing can move.
    if (msg.m_message != WM_COMMAND || HIWORD(msg.m_wParam) != BN_CLICKED || !cache) return 0;
    auto& entries = cache->GetEntries();
    const size_t selection = cache->GetSelection();
    if (selection >= entries.size()) return 1;
    // While the selected entry's name is held by an earlier entry (an imported copy not yet
    // renamed), the list is not reordered.
    if (FirstWithName(cache, entries[selection]->displayName) != selection) return 1;
    // The selection moves along with the entry. For A, B, C with B selected, Up gives B, A, C and
    // selection 0, and Down gives A, C, B and selection 2. At either end nothing is swapped and no
    // refresh is posted.
    if (step < 0 && selection > 0) {
        std::swap(entries[selection], entries[selection - 1]);
        cache->SetSelection(selection - 1);
    } else if (step > 0 && selection + 1 < entries.size()) {
        std::swap(entries[selection], entries[selection + 1]);
        cache->SetSelection(selection + 1);
    } else {
        return 1;
    }
    PostRefresh(msg);
    return 1;
}

// The binding refers to the handler: each button drops its binding before its handler goes.
CButton_FavoriteUp::~CButton_FavoriteUp() { SetDspInfo(nullptr); }
CButton_FavoriteDown::~CButton_FavoriteDown() { SetDspInfo(nullptr); }
CButton_FavoriteFileRead::~CButton_FavoriteFileRead() { SetDspInfo(nullptr); }
CButton_OpenFavoriteFileSave::~CButton_OpenFavoriteFileSave() { SetDspInfo(nullptr); }
CButton_FavoriteDelete::~CButton_FavoriteDelete() { SetDspInfo(nullptr); }

bool CButton_FavoriteUp::Initialize(CToolTip* toolTip) {
    return BindEditorButton(*this, m_dataMgr, ReadLayoutFeature(), m_cache, m_handler, toolTip);
}
bool CButton_FavoriteDown::Initialize(CToolTip* toolTip) {
    return BindEditorButton(*this, m_dataMgr, ReadLayoutFeature(), m_cache, m_handler, toolTip);
}
bool CButton_FavoriteFileRead::Initialize(CToolTip* toolTip) {
    return BindEditorButton(*this, m_dataMgr, ReadLayoutFeature(), m_cache, m_handler, toolTip);
}
bool CButton_OpenFavoriteFileSave::Initialize(CToolTip* toolTip) {
    return BindEditorButton(*this, m_dataMgr, ReadLayoutFeature(), m_cache, m_handler, toolTip);
}
bool CButton_FavoriteDelete::Initialize(CToolTip* toolTip) {
    return BindEditorButton(*this, m_dataMgr, ReadLayoutFeature(), m_cache, m_handler, toolTip);
}

LRESULT CButton_FavoriteUp::OnCommand(CMsgInfo& msg) { return MoveSelectedFavorite(m_cache, -1, msg); }
LRESULT CButton_FavoriteDown::OnCommand(CMsgInfo& msg) { return MoveSelectedFavorite(m_cache, 1, msg); }

void CButton_FavoriteUp::UpdateDisplay() {
    // The focus is passed on before the base class updates the window, while the button can still
    // give it up in the normal way.
    PassFocusWhenDimmed(*this);
    CButton::UpdateDisplay();
}
void CButton_FavoriteDown::UpdateDisplay() {
    PassFocusWhenDimmed(*this);
    CButton::UpdateDisplay();
}

LRESULT CButton_FavoriteDelete::OnCommand(CMsgInfo& msg) {
    if (msg.m_message != WM_COMMAND || HIWORD(msg.m_wParam) != BN_CLICKED || !m_cache) return 0;
    const std::u16string name = SelectedName(m_cache);
    CCstMessage_36 confirm(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg, kFavoritesFeature);
    // Only IDOK deletes. The name is read before the question, and the refresh is posted whatever
    // the answer.
    if (confirm.ShowFor(name) == IDOK) m_cache->DeleteSelected();
    PostRefresh(msg);
    return 1;
}

// ---- Commit ------------------------------------------------------------------------------------

bool CommitFavoriteEdits(IDataMgr* dataMgr, CFavoriteDataCache& cache) {
    CUICmd_Favorite& store = cache.GetStore();
    // A snapshot from before the first change. Names created or renamed in the loop are not in it,
    // so they cannot be mistaken for entries that were there at the start.
    std::vector<std::u16string> stored;
    store.EnumNames(stored);
    std::vector<std::u16string> claimed;
    bool whole = true;
    for (FavoriteCacheEntry* entry : cache.GetEntries()) {
        const std::u16string& name = entry->displayName;
        // An entry is matched by storedName, not by the name shown, so a renamed entry is still
        // recognised as the old one.
        const bool inStore = std::find(stored.begin(), stored.end(), entry->storedName) != stored.end();
        const bool claimedBefore = std::find(claimed.begin(), claimed.end(), entry->storedName) != claimed.end();
        // Each stored name belongs to the first list entry that carries it. If two entries both
        // carry storedName "A", the first updates "A" and the second is written as a new entry
        // under its display name.
        if (!inStore || claimedBefore) {
            // The entry has to exist before its settings and comment can be written. After the
            // first failure the remaining writes are skipped.
            const bool created = store.SetOrderLast(name);
            bool written = created;
            for (const auto& [feature, value] : entry->values) {
                if (!written) break;
                written = store.WriteSetting(name, feature, value);
            }
            written = written && store.WriteComment(name, entry->comment);
            if (!written) {
                // Half an entry would load as settings nobody saved; an entry of that name that
                // was there before is not this one and stays.
                if (created) store.Delete(name);
                // One failed entry does not stop the commit: the others are still written, and the
                // caller hears of the failure through the result.
                whole = false;
            }
            continue;
        }
        claimed.push_back(entry->storedName);
        // An entry that is already stored is only renamed and given its comment; its setting
        // values are not written again.
        if (name != entry->storedName && !store.Rename(entry->storedName, name)) whole = false;
        // Predefined entries keep the description's comment: the store refuses it for them.
        if (!store.IsDefaultName(name) && store.Exists(name) && !store.WriteComment(name, entry->comment)) whole = false;
    }
    // The order follows the list; entries that could not be written or renamed keep their place
    // after the others.
    std::vector<std::u16string> order;
    // Names missing from the store are left out and a repeated name is taken once, so Reorder gets
    // no unknown or double names.
    for (const FavoriteCacheEntry* entry : cache.GetEntries()) {
        if (store.Exists(entry->displayName) &&
            std::find(order.begin(), order.end(), entry->displayName) == order.end()) {
            order.push_back(entry->displayName);
        }
    }
    // Read again because the loop above has changed the store. Names not in the list go to the
    // end: a store of A, B, C and a list of C, A give the order C, A, B.
    std::vector<std::u16string> now;
    store.EnumNames(now);
    for (const std::u16string& name : now) {
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    if (!store.Reorder(order)) whole = false;
    (void)dataMgr;
    // False means that at least one step failed. The steps that succeeded stay in the store;
    // nothing is rolled back.
    return whole;
}

// ---- Dialog ------------------------------------------------------------------------------------

CDlgEditSetting::CDlgEditSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {
    // The dialog owns this working copy. The controls made for the dialog keep plain pointers to
    // it, so it has to live as long as they use it.
    SetAttachedData(new (std::nothrow) CFavoriteDataCache(dataMgr));
}

CDlgEditSetting::~CDlgEditSetting() {
    delete static_cast<CFavoriteDataCache*>(GetAttachedData());
    // The base class destructor runs after this one and must not find a pointer to the deleted
    // cache.
    SetAttachedData(nullptr);
}

void CDlgEditSetting::OnOK(CMsgInfo& msg) {
    // If a control refuses its content, the dialog stays open and the flag stays unset, so nothing
    // is written.
    if (!CanApply(msg)) return;
    // Marks the close as confirmed. The commit itself waits for OnDestroy; when the dialog is
    // closed in another way the flag is 0 and the working copy is dropped.
    m_flag = 1;
    EndDialog(m_hWnd, IDOK);
}

LRESULT CDlgEditSetting::OnDestroy(CMsgInfo& msg) {
    if (m_flag) {
        // Cleared first, so that the edits are committed only once for each OK.
        m_flag = 0;
        auto* cache = static_cast<CFavoriteDataCache*>(GetAttachedData());
        if (cache && !CommitFavoriteEdits(m_dataMgr, *cache)) {
            const std::u16string none;
            // The message belongs to the parent window, because the dialog itself is already being
            // destroyed and cannot own it.
            CCstMessage_10 failed(m_dataMgr, StringSectionOf(m_dataMgr), GetParent(m_hWnd), none);
            failed.ShowFor(kCommitFailedCaption, kCommitFailedText);
        }
    }
    return CDspDlg::OnDestroy(msg);
}

// ---- Makers ------------------------------------------------------------------------------------

CCtrlBase* MakeFavoriteList(const CtrlTableArgs& a) {
    // The list is useless without the working copy, so no control is made. A null result can also
    // mean that the allocation failed.
    if (!CacheOf(a)) return nullptr;
    return new (std::nothrow) CListBox_FavoriteList(a.uiInfo, a.dataMgr, a.dialog, a.name, CacheOf(a));
}

CCtrlBase* MakeFavoriteNameEdit(const CtrlTableArgs& a) {
    if (!CacheOf(a)) return nullptr;
    return new (std::nothrow) CEditBox_SettingName(a.uiInfo, a.dataMgr, a.dialog, a.name, CacheOf(a));
}

CCtrlBase* MakeFavoriteCommentEdit(const CtrlTableArgs& a) {
    if (!CacheOf(a)) return nullptr;
    return new (std::nothrow) CEditBox_CommentEdit(a.uiInfo, a.dataMgr, a.dialog, a.name, CacheOf(a));
}

CCtrlBase* MakeFavoriteUp(const CtrlTableArgs& a) {
    if (!CacheOf(a)) return nullptr;
    return new (std::nothrow) CButton_FavoriteUp(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, CacheOf(a));
}

CCtrlBase* MakeFavoriteDown(const CtrlTableArgs& a) {
    if (!CacheOf(a)) return nullptr;
    return new (std::nothrow) CButton_FavoriteDown(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, CacheOf(a));
}

CCtrlBase* MakeFavoriteFileButton(const CtrlTableArgs& a) {
    if (!CacheOf(a)) return nullptr;
    // One maker serves both file buttons. Only this exact control name gives the read button; any
    // other name gives the save button.
    if (a.name == "BTN_D048_FavoriteFileRead") {
        return new (std::nothrow)
            CButton_FavoriteFileRead(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, CacheOf(a));
    }
    return new (std::nothrow)
        CButton_OpenFavoriteFileSave(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, CacheOf(a));
}

CCtrlBase* MakeFavoriteDelete(const CtrlTableArgs& a) {
    if (!CacheOf(a)) return nullptr;
    return new (std::nothrow)
        CButton_FavoriteDelete(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, CacheOf(a));
}

}  // namespace Kwpf
