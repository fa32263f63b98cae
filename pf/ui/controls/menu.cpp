// Pop-up menus: command ids, items, separators, submenus, option and action items, the context
// menu and the tray paper items.
#include "controls/menu.h"

#include <win/metrics.h>

#include <cstdio>
#include <iterator>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "model/cstresult.h"
#include "controls/ctrcreator.h"
#include "controls/ctrlgdi.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/trayinfo.h"
#include "model/datamgr.h"
#include "model/settingrules.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Builds pop-up menus from the layout as a tree of entries, shows them and carries out the chosen
// command. Building an entry fills m_items and moves m_nextId on, so it owns the ids from
// m_firstId up to but not including m_nextId, and the next sibling starts there. InsertItems then
// copies the items into a Win32 menu, TrackAt gets the chosen id back, and ExecuteCommand passes
// it down the tree to the entry whose range holds it. Items point at text kept in the entries, so
// those strings must not move between building and inserting.
constexpr UINT kItemMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;  // 0x13


}  // namespace

// ---------------------------------------------------------------------------------------------
// CMenuEntry

CMenuEntry::CMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId)
    : CCtrlBase(uiInfo, dataMgr, owner, name, 0), m_firstId(firstId), m_nextId(firstId) {
    // Without a data manager the entry stays unbound, which is why later code tests m_dspInfo.
    // Virtual calls made during this constructor reach no override of a derived class.
    if (!dataMgr) return;
    CCtrlBase::Initialize(nullptr);
    CheckChanges();
    if (m_dspInfo) m_dspInfo->ReadValue();
}

CMenuEntry::~CMenuEntry() = default;

bool CMenuEntry::Refresh(CMsgInfo&) { return false; }
void CMenuEntry::Build() {}
// Equals m_firstId for an entry that added no item, so such an entry uses up no id and its range
// matches nothing.
WORD CMenuEntry::GetNextId() { return m_nextId; }

void CMenuEntry::InsertItems(HMENU menu) {
    // TRUE makes the second argument a position, and the id serves as one. Ids grow in insertion
    // order, so the position is at or past the end and the item is appended: with first id 1, the
    // third item has id 3 while the menu holds two.
    for (auto& item : m_items) InsertMenuItemW(menu, item->wID, TRUE, item.get());
}

// Claims the id without doing anything; entries with a real command override this.
bool CMenuEntry::ExecuteCommand(WORD id) { return InRange(id); }

// Each call uses one id, separators included. The text is not copied here: the caller must keep
// the buffer alive and in place until InsertMenuItemW has copied it.
void CMenuEntry::AddMenuItem(UINT mask, UINT type, UINT state, LPCWSTR text) {
    auto item = std::make_unique<MENUITEMINFOW>();
    *item = MENUITEMINFOW{};
    // The size of MENUITEMINFOW in a 64-bit build; Windows checks this field to recognise the
    // structure.
    item->cbSize = 80;
    item->fMask = mask;
    item->fType = type;
    item->fState = state;
    item->wID = m_nextId;
    item->dwTypeData = const_cast<LPWSTR>(text);
    m_items.push_back(std::move(item));
    ++m_nextId;
}

// Normal and hidden both give 0, so hidden entries and options have to be left out before an item
// is added.
UINT CMenuEntry::StateToMenuState(int state) {
    if (state == kStateChecked) return MFS_CHECKED;
    if (state == kStateDisabled) return MFS_GRAYED;
    return 0;
}

// Widens the popup by padding the first item with spaces; it must run before InsertItems copies
// the text. True means that this entry has an item to pad, even if the text was already too wide,
// and it ends the search in TrackUnder.
bool CMenuEntry::FitItemText(HWND, int width) {
    if (m_items.empty()) return false;
    const std::u16string text = m_items.front()->dwTypeData ? m_items.front()->dwTypeData : u"";
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    HDC dc = BeginMenuTextMeasure(m_hDlg, font, previous);
    int spaceWidth = 0;
    int textWidth = 0;
    const bool measured = MeasureTextLine(dc, u" ", spaceWidth) && MeasureTextLine(dc, text, textWidth);
    EndMenuTextMeasure(m_hDlg, dc, font, previous);
    // Five check mark widths are set aside for what the menu draws around the text. With width
    // 200, a check mark of 15, text of 60 and a space of 4, 125 is available and (125 - 60) / 4
    // gives 16 spaces.
    const int available = width - 5 * GetSystemMetrics(SM_CXMENUCHECK);
    // These tests prevent a division by zero and a negative count, which the cast to size_t would
    // turn into a huge string.
    if (measured && spaceWidth > 0 && textWidth <= available) {
        m_paddedText = text + std::u16string(static_cast<size_t>((available - textWidth) / spaceWidth), u' ');
        m_items.front()->dwTypeData = const_cast<LPWSTR>(m_paddedText.c_str());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CMenu

CMenu::~CMenu() { DeleteChildren(); }

void CMenu::Build() {
    // A hidden submenu adds no item and no children, so InsertItems skips it and its parent does
    // not count it as an item around separators.
    if (m_dspInfo && m_dspInfo->GetDisplayState() == kStateHidden) return;
    // The submenu's own item comes first and takes m_firstId; the children start after it. With
    // first id 10 the item is 10 and the first child begins at 11.
    AddMenuItems();
    CreateChildren();
}

void CMenu::AddMenuItems() {
    // Kept in a member because the item added below points into it.
    m_title = GetMenuTitle();
    const int state = m_dspInfo ? m_dspInfo->GetDisplayState() : kStateNormal;
    AddMenuItem(MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE, MFT_STRING, StateToMenuState(state), m_title.c_str());
}

// Prefers the title of the bound feature, then the string that the layout's "Name" attribute
// refers to, and is empty when neither is found.
std::u16string CMenu::GetMenuTitle() {
    // The title keeps its access key: the submenu's item opens by it like any other item.
    if (!GetFeatureName().empty()) return SelectTitleVariant(GetFeatureTitle());
    std::u16string libraries;
    DWORD id = 0;
    std::u16string title;
    if (m_dataMgr && ReadLayout([&] { return m_dataMgr->GetResource(m_name, "Name", libraries, id); }) &&
        m_dataMgr->LoadStringFromDlls(libraries, static_cast<UINT>(id), title)) {
        return SelectTitleVariant(title);
    }
    return std::u16string();
}

void CMenu::InsertItems(HMENU menu) {
    if (m_items.empty()) return;
    HMENU popup = CreatePopupMenu();
    for (auto& child : m_children) child->InsertItems(popup);
    MENUITEMINFOW& item = *m_items.front();
    // The item's mask includes MIIM_SUBMENU, so this handle takes effect. Once attached, the popup
    // is destroyed along with its parent menu, as DestroyMenu is recursive.
    item.hSubMenu = popup;
    InsertMenuItemW(menu, item.wID, TRUE, &item);
}

// Asks the children depth first until one reports success. The submenu's own id is not handled,
// since picking that item only opens its popup.
bool CMenu::ExecuteCommand(WORD id) {
    for (auto& child : m_children) {
        if (child->ExecuteCommand(id)) return true;
    }
    return false;
}

void CMenu::CreateChildren() {
    std::list<std::string> names;
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->EnumLayout(m_name, names, true); })) return;
    CCtrCreator creator(m_uiInfo, m_dataMgr);
    // Starting at false drops a separator at the top. Only a child that really added items sets
    // it, so two separators with just a hidden submenu between them count as doubled.
    bool itemSinceSeparator = false;
    // The last separator created while no item has followed it, and the next id before it.
    auto trailingSeparator = m_children.end();
    WORD beforeSeparator = m_nextId;
    for (const std::string& name : names) {
        const DWORD type = m_dataMgr->GetLayoutTypeID(name);
        if (type == 28 && !itemSinceSeparator) continue;  // no leading or doubled separator
        // Build is not called here, so the child must already have its items and ids when
        // CreateMenu returns: both are read below.
        CMenuEntry* child = creator.CreateMenu(m_hDlg, type, name, m_nextId);
        if (!child) continue;
        const WORD before = m_nextId;
        m_children.emplace_back(child);
        m_nextId = child->GetNextId();
        if (type == 28) {
            itemSinceSeparator = false;
            // List iterators stay valid while further children are appended, so this one can still
            // be erased after the loop.
            trailingSeparator = std::prev(m_children.end());
            beforeSeparator = before;
        } else if (child->ItemCount() > 0) {
            itemSinceSeparator = true;
            trailingSeparator = m_children.end();
        }
    }
    // Example: an item has id 5, the separator 6, and a hidden submenu after it starts and ends at
    // 7. The separator is erased and m_nextId returns to 6; the submenu's empty range does no
    // harm.
    if (trailingSeparator != m_children.end()) {
        // No trailing separator: the entries after it added no item, so its id is free again.
        m_children.erase(trailingSeparator);
        m_nextId = beforeSeparator;
    }
}

void CMenu::DeleteChildren() { m_children.clear(); }
std::list<std::unique_ptr<CMenuEntry>>& CMenu::GetChildren() { return m_children; }
// Takes ownership of the entry. m_nextId is not moved, so the caller must give the entry ids that
// overlap no other child's.
void CMenu::AddChild(CMenuEntry* entry) { m_children.emplace_back(entry); }

bool CMenu::TrackAt(POINT point) {
    HMENU popup = CreatePopupMenu();
    // Inserts the children directly, so the item of the menu on which this is called does not
    // appear.
    for (auto& child : m_children) child->InsertItems(popup);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND. Zero means
    // that nothing was chosen, so no selectable item may have id 0.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_NONOTIFY | TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, point.x, point.y, 0, m_hDlg, nullptr));
    bool carriedOut = false;
    if (command != 0) carriedOut = ExecuteCommand(static_cast<WORD>(command));
    DestroyMenu(popup);
    return carriedOut;
}

bool CMenu::TrackUnder(HWND anchor) {
    RECT rect{};
    GetWindowRect(anchor, &rect);
    // Only an untitled menu is fitted to the anchor. Padding one item is enough, because the
    // widest item sets the width of the whole popup.
    if (m_title.empty()) {
        for (auto& child : m_children) {
            if (child->FitItemText(anchor, rect.right - rect.left)) break;
        }
    }
    return TrackAt(POINT{rect.left, rect.bottom});
}

// ---------------------------------------------------------------------------------------------
// CContextMenu

void CContextMenu::Build() { CreateChildren(); }

// Unlike CMenu, this accepts only action items (type 27) and separators (type 28), and builds the
// entries itself. As Build adds no item for the menu itself, the first child starts at m_firstId.
void CContextMenu::CreateChildren() {
    std::list<std::string> names;
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->EnumLayout(m_name, names, true); })) return;
    // Only a separator that follows another is dropped here. Items of other types are skipped
    // without resetting the flag, so they do not keep two separators apart.
    bool lastWasSeparator = false;
    for (const std::string& name : names) {
        const DWORD type = m_dataMgr->GetLayoutTypeID(name);
        CMenuEntry* entry = nullptr;
        if (type == 27) {
            std::string feature;
            // If the layout names no feature, the item becomes a plain CMenuAction.
            ReadLayout([&] { return m_dataMgr->GetFeature(name, feature); });
            if (feature == "Help" || feature == "ContextHelp") {
                entry = new CMenuActionHelp(m_uiInfo, m_dataMgr, m_hDlg, name, m_nextId, m_helpTopic);
            } else if (feature == "OpenVersions") {
                entry = new CMenuAction_OpenVersions(m_uiInfo, m_dataMgr, m_hDlg, name, m_nextId);
            } else {
                entry = new CMenuAction(m_uiInfo, m_dataMgr, m_hDlg, name, m_nextId);
            }
            lastWasSeparator = false;
        } else if (type == 28) {
            if (lastWasSeparator) continue;
            entry = new CMenuSeparator(m_uiInfo, m_dataMgr, m_hDlg, name, m_nextId);
            lastWasSeparator = true;
        } else {
            continue;
        }
        // Build assigns the ids, so it has to run before GetNextId is read for the next entry.
        entry->Build();
        m_children.emplace_back(entry);
        m_nextId = entry->GetNextId();
    }
}

// ---------------------------------------------------------------------------------------------
// CMenuItems

void CMenuItems::Build() { AddMenuItems(); }

void CMenuItems::AddMenuItems() {
    if (!m_dspInfo) return;
    // Without the UI info the settings count as read-only.
    const bool mayChange = m_uiInfo && m_uiInfo->CanChangeSettings();
    const bool dimmed = m_dspInfo->GetDisplayState() == kStateDisabled;
    for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
        if (m_dspInfo->GetOptionState(i) == kStateHidden) continue;
        int state = kStateChecked;
        // The current option is shown checked whatever its own state; the others are greyed when
        // settings may not be changed.
        if (i != m_dspInfo->GetCurrentIndex()) state = mayChange ? m_dspInfo->GetOptionState(i) : kStateDisabled;
        UINT menuState = StateToMenuState(state);
        // A disabled feature greys the checked item too, which then carries both flags.
        if (dimmed) menuState |= MFS_GRAYED;
        // The list keeps each string at a fixed address as it grows. In a vector, reallocation
        // would move short strings and leave earlier items with dangling text pointers.
        m_texts.push_back(GetItemText(i));
        AddMenuItem(kItemMask, MFT_STRING, menuState, m_texts.back().c_str());
        // The separator takes an id as well, so a subclass that asks for separators must allow for
        // them in CommandToPosition.
        if (HasSeparatorAfter(i)) AddMenuItem(kItemMask, MFT_SEPARATOR, 0, nullptr);
    }
}

std::u16string CMenuItems::GetItemText(unsigned index) { return SelectTitleVariant(m_dspInfo->GetOptionTitle(index)); }
bool CMenuItems::HasSeparatorAfter(unsigned) { return false; }
// Counts the added items, not the options. With first id 20 and option 1 hidden, option 2 has id
// 21 and thus position 1.
unsigned CMenuItems::CommandToPosition(WORD id) { return static_cast<unsigned>(id - m_firstId); }

bool CMenuItems::ExecuteCommand(WORD id) {
    if (!InRange(id) || !m_dspInfo) return false;
    const unsigned position = CommandToPosition(id);
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
    // ChangeOption is given the position among the visible options, whereas GetCurrentIndex and
    // RunOptionAction work with the option index, hence the conversion below.
    m_dspInfo->ChangeOption(&creator, position);
    const unsigned index = m_dspInfo->VisibleToIndex(position);
    // Tests the outcome rather than the request: if the change did not take hold, the option's
    // action is not run. The command still counts as handled.
    if (m_dspInfo->GetCurrentIndex() == index) RunOptionAction(index);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Action items and separators

void CMenuAction::Build() { AddMenuItems(); }

void CMenuAction::AddMenuItems() {
    // Has to precede GetItemText, which reads the title with the suffix applied.
    if (HasOpenAction()) SetTitleSuffixId(4);
    m_itemText = GetItemText();
    AddMenuItem(kItemMask, MFT_STRING, GetItemState(), m_itemText.c_str());
}

std::u16string CMenuAction::GetItemText() { return GetTitleText(); }
UINT CMenuAction::GetItemState() { return StateToMenuState(m_dspInfo ? m_dspInfo->GetDisplayState() : kStateNormal); }

bool CMenuAction::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    // The attribute holds a verb and its argument; only "OpenDialog" followed by a dialog name has
    // an effect. With anything else the id is still claimed.
    std::vector<std::string> action;
    if (m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action) == S_OK && action.size() >= 2 &&
        action[0] == "OpenDialog") {
        OpenDialog(action[1]);
    }
    return true;
}

bool CMenuActionHelp::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    if (!m_helpTopic.empty()) {
        std::u16string path;
        if (m_uiInfo && !m_uiInfo->GetHelpFilePath(path)) path.clear();
        // HTML Help takes the help file and the topic inside it joined by "::", so help.chm and
        // /a.htm become help.chm::/a.htm.
        const std::u16string target = path + u"::" + Utf8ToWString(m_helpTopic);
        HtmlHelpW(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
    }
    return true;
}

const std::u16string& CMenuAction_OpenVersions::GetTitleText() {
    // Cancels the suffix that AddMenuItems may have set just before, as CMenuAction::GetItemText
    // gets the title through this override.
    SetTitleSuffixId(0);
    return CMenuAction::GetTitleText();
}

void CMenuSeparator::Build() { AddMenuItems(); }
// A separator cannot be chosen, but its id keeps the insertion positions in order.
void CMenuSeparator::AddMenuItems() { AddMenuItem(kItemMask, MFT_SEPARATOR, 0, nullptr); }

// ---------------------------------------------------------------------------------------------
// Tray paper items

void CMenuItems_PaperInDevice::Build() {
    // With no usable device information the entry stays empty and its parent treats it as having
    // no items.
    if (!IsBidiInfoUsable(m_dataMgr)) return;
    SetPaperFeatureNames("PaperSize", "PaperType", "PaperColor");
    // The feature names and the ambiguous names must be ready before LoadTrays, which uses both to
    // filter trays and compose their texts.
    CollectAmbiguousTrayPaperNames(m_ambiguous, m_dataMgr);
    LoadTrays();
    AddMenuItems();
}

void CMenuItems_PaperInDevice::SetPaperFeatureNames(const std::string& size, const std::string& type,
                                                    const std::string& color) {
    m_sizeFeature = size;
    m_typeFeature = type;
    m_colorFeature = color;
}

// Appends the options of the feature that are constrained in the given way. CAK_HIDE removes trays
// in LoadTrays, CAK_DIMOUT greys their items in AddMenuItems.
void CMenuItems_PaperInDevice::GetOptionsByKind(const std::string& feature, std::vector<std::string>& names, int kind) {
    CCstOptionsInfo constrained;
    m_dataMgr->GetConstrainedOptions(0, 0, feature, constrained);
    for (const CstOptionRecord& record : constrained.GetList()) {
        if (record.kind == kind) names.push_back(record.option);
    }
}

bool CMenuItems_PaperInDevice::IsInList(const std::string& name, const std::vector<std::string>& names) {
    for (const std::string& entry : names) {
        if (entry == name) return true;
    }
    return false;
}

bool CMenuItems_PaperInDevice::IsTrayConstrained(const TrayPaper& record, const std::vector<std::string>& sizes,
                                                 const std::vector<std::string>& types,
                                                 const std::vector<std::string>& colors) {
    return IsInList(record.size, sizes) || IsInList(record.type, types) || IsInList(record.color, colors);
}

void CMenuItems_PaperInDevice::LoadTrays() {
    std::vector<std::string> bins;
    m_dataMgr->EnumOptions("InputBin", bins, 0);
    std::vector<std::string> hiddenBins, sizes, types, colors;
    GetOptionsByKind("InputBin", hiddenBins, CAK_HIDE);
    GetOptionsByKind(m_sizeFeature, sizes, CAK_HIDE);
    GetOptionsByKind(m_typeFeature, types, CAK_HIDE);
    GetOptionsByKind(m_colorFeature, colors, CAK_HIDE);
    unsigned counter = 1;
    for (const std::string& bin : bins) {
        // Bins skipped here use up no tray number, whereas "Bypass" does, though it gets no item.
        // For Auto, Bypass and two more trays, the last two are counted as 2 and 3 before the
        // adjustment.
        if (bin == "Auto" || bin == "Auto_Type_Color" || IsInList(bin, hiddenBins)) continue;
        if (bin != "Bypass") {
            TrayPaper record;
            if (ReadTrayPaper(AdjustTrayNumberForComposition(m_dataMgr, counter), record) &&
                !IsTrayConstrained(record, sizes, types, colors)) {
                bool seen = false;
                // Trays whose texts are equal share one item, and the first of them supplies the
                // paper.
                for (const TrayPaper& existing : m_trays) seen = seen || existing.text == record.text;
                if (!seen) m_trays.push_back(record);
            }
        }
        ++counter;
    }
}

std::string CMenuItems_PaperInDevice::MakeTrayKey(const std::string& prefix, unsigned number) {
    // Tray 3 gives "PaperSize_Tray3"; the remainder keeps the number to two digits, so 103 gives
    // the same key.
    return prefix + std::to_string(number % 100);
}

// Needs size, colour and type to be present and not empty. On false the record may be partly
// filled and must be discarded.
bool CMenuItems_PaperInDevice::ReadTrayPaper(unsigned trayNumber, TrayPaper& record) {
    if (m_dataMgr->GetOptionString(MakeTrayKey("PaperSize_Tray", trayNumber), record.size) != S_OK ||
        record.size.empty() ||
        m_dataMgr->GetOptionString(MakeTrayKey("PaperColor_Tray", trayNumber), record.color) != S_OK ||
        record.color.empty() ||
        m_dataMgr->GetOptionString(MakeTrayKey("PaperType_Tray", trayNumber), record.type) != S_OK ||
        record.type.empty()) {
        return false;
    }
    if (record.size.compare(0, 6, "*Size:") == 0) {
        // The printer's report is outside input: a malformed or out-of-range size gives no item.
        if (!ParseTrayCustomSize(record.size, record.customWidth, record.customLength)) return false;
        // The reported dimensions now live in the custom fields, and the name matches the
        // setting's option, which later comparisons and StoreCustomSize rely on.
        record.size = "SpecifySize";
    }
    std::u16string part;
    if (GetSizeText(record, part)) record.text = part;
    // Colour comes before type. A part without a name is left out together with its comma.
    for (bool color : {true, false}) {
        part.clear();
        if (color ? GetColorText(record.color, part) : GetTypeText(record.type, part)) {
            if (!record.text.empty()) record.text += u", ";
            record.text += part;
        }
    }
    return IsTrayDefined(record);
}

bool CMenuItems_PaperInDevice::GetSizeText(const TrayPaper& record, std::u16string& text) {
    if (record.size == "SpecifySize") {
        std::vector<std::string> unit;
        if (m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", unit) != S_OK || unit.empty()) return false;
        const long w = record.customWidth;
        const long l = record.customLength;
        char buffer[64];
        if (unit.front() == "Inches") {
            // Inches are cut to one decimal: 215900 micrometres give 2159000 / 254000 = 8, then
            // (8500 - 8000) / 100 = 5, shown as 8.5.
            snprintf(buffer, sizeof(buffer), "%ld.%ldx%ld.%ld\"", w * 10 / 254000, (w * 10 / 254 - (w * 10 / 254000) * 1000) / 100,
                     l * 10 / 254000, (l * 10 / 254 - (l * 10 / 254000) * 1000) / 100);
        } else {
            // Whole millimetres, cut rather than rounded: 215900 becomes 215.
            snprintf(buffer, sizeof(buffer), "%ldx%ldmm", w / 1000, l / 1000);
        }
        text = Utf8ToWString(buffer);
        return true;
    }
    std::u16string name;
    if (!m_dataMgr->GetOptionDisplayNameW(m_sizeFeature, record.size, name) || name == u"unknown") return false;
    const std::u16string shortened = StripBracketPart(m_dataMgr, name, 35091, 0);
    // The bars on both sides make only a whole name match, so A4 is not found inside |A4R|. An
    // ambiguous short name is replaced by the full one.
    text = m_ambiguous.find(u"|" + shortened + u"|") != std::u16string::npos ? name : shortened;
    return true;
}

bool CMenuItems_PaperInDevice::GetTypeText(const std::string& type, std::u16string& text) {
    // If no custom name is found, the lookup goes on with the ordinary display name.
    if (type.compare(0, 6, "Custom") == 0 && GetCustomName(m_dataMgr, type, text)) return true;
    std::u16string name;
    if (!m_dataMgr->GetOptionDisplayNameW(m_typeFeature, type, name) || name == u"unknown") return false;
    text = StripBracketPart(m_dataMgr, name, 35092, 1);
    return true;
}

bool CMenuItems_PaperInDevice::GetColorText(const std::string& color, std::u16string& text) {
    if (color.compare(0, 6, "Custom") == 0 && GetCustomName(m_dataMgr, color, text)) return true;
    std::u16string name;
    if (!m_dataMgr->GetOptionDisplayNameW(m_colorFeature, color, name) || name == u"unknown") return false;
    text = name;
    return true;
}

bool CMenuItems_PaperInDevice::IsTrayDefined(const TrayPaper& record) {
    return record.size != "*Undefined" && record.color != "*Undefined" && record.type != "*Undefined";
}

void CMenuItems_PaperInDevice::AddMenuItems() {
    std::vector<std::string> sizes, types, colors;
    GetOptionsByKind(m_sizeFeature, sizes, CAK_DIMOUT);
    GetOptionsByKind(m_typeFeature, types, CAK_DIMOUT);
    GetOptionsByKind(m_colorFeature, colors, CAK_DIMOUT);
    // One item per tray and no separators, so an id minus m_firstId is an index into m_trays. The
    // items point at the records' texts, so m_trays must not change until they are inserted.
    for (const TrayPaper& record : m_trays) {
        UINT state = IsTrayConstrained(record, sizes, types, colors) ? MFS_GRAYED : 0;
        if (MatchesCurrentPaper(record)) state |= MFS_CHECKED;
        AddMenuItem(kItemMask, MFT_STRING, state, record.text.c_str());
    }
}

bool CMenuItems_PaperInDevice::MatchesCurrentPaperNames(const TrayPaper& record) {
    std::string size, type, color;
    m_dataMgr->GetOptionString(m_sizeFeature, size);
    m_dataMgr->GetOptionString(m_typeFeature, type);
    m_dataMgr->GetOptionString(m_colorFeature, color);
    // A setting that is empty matches no tray, because ReadTrayPaper rejects empty names.
    return size == record.size && type == record.type && color == record.color;
}

bool CMenuItems_PaperInDevice::MatchesCurrentPaper(const TrayPaper& record) {
    if (!MatchesCurrentPaperNames(record)) return false;
    if (record.size != "SpecifySize") return true;
    int width = 0;
    int length = 0;
    m_dataMgr->GetOptionInt("CustomPageWidth", width);
    m_dataMgr->GetOptionInt("CustomPageLength", length);
    // The settings hold tenths of a millimetre: 215900 micrometres compare as 2159, the same
    // division that StoreCustomSize applies.
    return width == record.customWidth / 100 && length == record.customLength / 100;
}

bool CMenuItems_PaperInDevice::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    const size_t position = static_cast<size_t>(id - m_firstId);
    // Unlike in CMenuItems, a failed change makes the command report false.
    return position < m_trays.size() && StoreCustomSize(m_trays[position]);
}

bool CMenuItems_PaperInDevice::StoreCustomSize(const TrayPaper& record) {
    if (record.size == "SpecifySize") {
        // The dimensions are stored first, so they are in place when the size change below runs.
        m_dataMgr->SetOptionInt("CustomPageWidth", record.customWidth / 100);
        m_dataMgr->SetOptionInt("CustomPageLength", record.customLength / 100);
    }
    // Stops at the first change that fails, so type and colour are not touched when the size is
    // not accepted.
    return ChangeSettingSilently(m_sizeFeature, record.size) && ChangeSettingSilently(m_typeFeature, record.type) &&
           ChangeSettingSilently(m_colorFeature, record.color);
}

bool CMenuItems_PaperInDevice::ChangeSettingSilently(const std::string& feature, const std::string& option) {
    // Uses the data manager's own constraint handler, not a message creator as
    // CMenuItems::ExecuteCommand does.
    return m_dataMgr->ChangeOptionSilently(feature, option, m_dataMgr->GetCstHandler());
}

}  // namespace Kwpf
