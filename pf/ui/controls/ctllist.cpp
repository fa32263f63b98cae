// List boxes, list views and the layout's trees.
#include "controls/ctllist.h"

#include <win/metrics.h>

#include <list>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "controls/ctrlgdi.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Shows a setting's visible options as the lines of a list box and builds a read-only tree from
// the nodes of the layout. In the list box a new selection goes from OnCommand to m_dspInfo and a
// refresh is posted; ApplyChanges refills the lines and ShowValue selects the current one. Tree
// nodes are created recursively from the layout's names, each parent owning its children, and a
// second pass puts their texts into the window. The window's items therefore have to be cleared
// and inserted again whenever the node objects are replaced.
constexpr DWORD kLayoutNode = 30;
constexpr UINT kMarkedIconId = 28709;

}  // namespace

// ---------------------------------------------------------------------------------------------
// List box

CListBox::~CListBox() {
    for (HICON icon : {m_notAllowedIcon, m_secondIcon, m_markedIcon}) {
        if (icon) DestroyIcon(icon);
    }
}

void CListBox::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

void CListBox::ApplyChanges(int mask, bool valueChanged) {
    if (mask & kChangeRebound) ReloadContent();
    // A change of option states alone also refills the list, because an option that becomes hidden
    // or visible shifts the position of the lines after it.
    if ((mask & (kChangeRebound | kChangeOptionStates)) && m_dspInfo) {
        SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
        // A plain list shows its strings as they are: access-key marks, which only the drawing of
        // an owner-drawn line turns into underlines, are left out there.
        const bool ownerDrawn = (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & LBS_OWNERDRAWFIXED) != 0;
        for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
            if (m_dspInfo->GetOptionState(i) == kStateHidden) continue;
            std::u16string line = SelectTitleVariant(m_dspInfo->GetOptionTitle(i));
            if (!ownerDrawn) line = StripAccelerators(line);
            SendMessageW(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        if (ownerDrawn) {
            HDC dc = GetDC(m_hWnd);
            SetupItemHeights(dc);
            ReleaseDC(m_hWnd, dc);
        }
    }
    // LB_RESETCONTENT drops the selection, so ShowValue has to follow the refill. With an empty
    // mask and an unchanged value the window is not touched.
    if (mask != 0 || valueChanged) ShowValue();
}

void CListBox::ShowValue() {
    if (m_dspInfo) {
        SendMessageW(m_hWnd, LB_SETCURSEL, m_dspInfo->CountVisibleOptions(m_dspInfo->GetCurrentIndex()), 0);
    }
    UpdateDisplay();
}

LRESULT CListBox::OnCommand(CMsgInfo& msg) {
    if (msg.m_message == WM_COMMAND && HIWORD(msg.m_wParam) == LBN_SELCHANGE) return OnSelChange(msg);
    return 0;
}

LRESULT CListBox::OnSelChange(CMsgInfo& msg) {
    const LRESULT position = SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
    if (position < 0 || !m_dspInfo) return 1;  // nothing selected: nothing to change
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
    m_dspInfo->ChangeOption(&creator, static_cast<unsigned>(position));
    PostRefresh(msg);
    return 1;
}

LRESULT CListBox::OnDrawItem(DRAWITEMSTRUCT* item) {
    // A pure focus change is not drawn, so no focus rectangle appears; only whole draws and
    // selection changes go on.
    if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    // Windows sends item -1 for a list without lines; there is no option to look up for it.
    if (static_cast<int>(item->itemID) < 0) return 0;
    COLORREF oldText = 0;
    COLORREF oldBack = 0;
    SetItemTextColor(item, oldText);
    FillItemBackground(item, oldBack);
    DrawItemMark(item);
    DrawItemText(item);
    // The device context belongs to the caller, so both colours go back to what the two steps
    // before the drawing reported as previous.
    SetTextColor(item->hDC, oldText);
    SetBkColor(item->hDC, oldBack);
    return 1;
}

// Disabled is tested before selected, so a selected line of a disabled list stays grey. Every
// branch must fill previous, as OnDrawItem restores it unconditionally.
void CListBox::SetItemTextColor(DRAWITEMSTRUCT* item, COLORREF& previous) {
    if (item->itemState & ODS_DISABLED) {
        previous = SetTextColor(item->hDC, GetSysColor(COLOR_GRAYTEXT));
    } else if (item->itemState & ODS_SELECTED) {
        previous = SetTextColor(item->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        previous = GetTextColor(item->hDC);
    }
}

void CListBox::FillItemBackground(DRAWITEMSTRUCT* item, COLORREF& previous) { FillOwnerDrawnItem(item, previous); }

// Draws an icon in the space DrawItemText leaves free at the left. States other than not allowed
// and marked get none.
void CListBox::DrawItemMark(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    const int cx = GetSystemMetrics(SM_CXSMICON);
    const int cy = GetSystemMetrics(SM_CYSMICON);
    HICON icon = nullptr;
    switch (m_dspInfo->GetOptionState(option)) {
    case kStateNotAllowed:
        if (!m_notAllowedIcon) {
            m_notAllowedIcon = static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, cx, cy, LR_SHARED));
        }
        icon = m_notAllowedIcon;
        break;
    case kStateMarked:
        if (!m_markedIcon) {
            std::u16string section;
            m_dataMgr->GetResourceSection("Layout", section);
            // If no module has the icon, m_markedIcon stays null: the line is drawn without a mark
            // and the next draw searches again.
            if (HMODULE module = m_dataMgr->FindResourceModule(section, kMarkedIconId, RT_GROUP_ICON)) {
                m_markedIcon = static_cast<HICON>(
                    LoadImageW(module, MAKEINTRESOURCEW(kMarkedIconId), IMAGE_ICON, cx, cy, LR_SHARED));
            }
        }
        icon = m_markedIcon;
        break;
    default: break;
    }
    if (icon) DrawIconEx(item->hDC, item->rcItem.left + 1, item->rcItem.top, icon, cx, cy, 0, nullptr, DI_NORMAL);
}

void CListBox::DrawItemText(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    SetBkMode(item->hDC, TRANSPARENT);
    const std::u16string text = m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID));
    RECT rect = item->rcItem;
    // The icon's width is reserved on every line, marked or not, so that the titles line up.
    rect.left = item->rcItem.left + GetSystemMetrics(SM_CXSMICON) + 1;
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

void CListBox::SetupItemHeights(HDC dc) {
    TEXTMETRICW metrics{};
    if (!dc || !GetTextMetricsW(dc, &metrics)) return;
    // The height grows with the resolution: a font height of 19 at 120 dpi gives (19 - 3) * 120 /
    // 96 = 20 pixels.
    const int height = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
    SendMessageW(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(m_hWnd, LB_SETITEMHEIGHT, 0, height);
}

// ---------------------------------------------------------------------------------------------
// List view

void CListView::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }
LRESULT CListView::OnClick(CMsgInfo&) { return 1; }
LRESULT CListView::OnDblClick(CMsgInfo&) { return 1; }
LRESULT CListView::OnItemChanged(CMsgInfo&) { return 1; }

// Both checks must run, since each also brings its own state up to date; a combined condition that
// stops at the first hit would leave the second one stale.
int CListView::CheckChanges() {
    int mask = 0;
    if (RebindFeature()) mask |= kChangeRebound;
    if (m_dspInfo && m_dspInfo->UpdateDisplayState()) mask |= kChangeDisplayState;
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Tree nodes

CNodeItem::~CNodeItem() { DeleteChildren(); }

// Returns whether the node is worth keeping. A node with a feature stays if the feature is
// supported, even without children; a node without a feature is a mere group and stays only if at
// least one child did.
bool CNodeItem::Initialize(CToolTip*) {
    GetNodeText(m_nodeText);
    std::string feature;
    // A failed read counts as having no feature, so the node is then judged by its children.
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); })) feature.clear();
    if (feature.empty() || IsFeatureSupported()) {
        CreateChildren();
        return !feature.empty() || !m_children.empty();
    }
    // An unsupported feature drops the whole branch, because its children are never created.
    return false;
}

void CNodeItem::GetNodeText(std::u16string& text) {
    text.clear();
    if (!m_dataMgr) return;
    std::string feature;
    if (ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); }) && !feature.empty()) {
        std::u16string name;
        // A feature without a display name leaves the text empty; the "Name" resource is read only
        // for nodes without a feature.
        if (m_dataMgr->GetFeatureDisplayNameW(feature, name)) text = StripAccelerators(SelectTitleVariant(name));
        return;
    }
    std::u16string libraries;
    DWORD id = 0;
    std::u16string name;
    if (ReadLayout([&] { return m_dataMgr->GetResource(m_name, "Name", libraries, id); }) &&
        m_dataMgr->LoadStringFromDlls(libraries, static_cast<UINT>(id), name)) {
        text = StripAccelerators(SelectTitleVariant(name));
    }
}

// Appends to m_children without clearing it, so a second call needs DeleteChildren first, as in
// Refresh. Through Initialize of each child it descends the whole layout below this node.
void CNodeItem::CreateChildren() {
    std::list<std::string> names;
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->EnumLayout(m_name, names, true); })) return;
    for (const std::string& name : names) {
        DWORD type = 0;
        // If the read fails, type stays 0, which is not kLayoutNode, and the name is skipped.
        ReadLayout([&] {
            type = m_dataMgr->GetLayoutTypeID(name);
            return true;
        });
        if (type != kLayoutNode) continue;
        auto* child = new CNodeItem(m_uiInfo, m_dataMgr, m_hDlg, name, m_treeWindow);
        // From here the list owns the child and DeleteChildren frees it; a rejected child is freed
        // at once, together with anything below it.
        if (child->Initialize(nullptr)) {
            m_children.push_back(child);
        } else {
            delete child;
        }
    }
}

// Inserts this node before its children, because they need the handle the window returns for it.
// TVI_LAST keeps the order of the layout.
void CNodeItem::InsertInto(HTREEITEM parent) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(m_nodeText.c_str());
    insert.item.cchTextMax = static_cast<int>(m_nodeText.size());
    m_treeItem = reinterpret_cast<HTREEITEM>(
        SendMessageW(m_treeWindow, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    for (CNodeItem* child : m_children) child->InsertInto(m_treeItem);
}

void CNodeItem::SetNodeText(const std::u16string& text) { m_nodeText = text; }
HWND CNodeItem::GetTreeWindow() { return m_treeWindow; }
void CNodeItem::SetTreeWindow(HWND window) { m_treeWindow = window; }
std::vector<CNodeItem*>& CNodeItem::GetChildren() { return m_children; }

void CNodeItem::DeleteChildren() {
    for (CNodeItem* child : m_children) delete child;
    m_children.clear();
}

HTREEITEM CNodeItem::GetTreeItem() { return m_treeItem; }

// ---------------------------------------------------------------------------------------------
// Tree view

bool CTreeView::Initialize(CToolTip* toolTip) {
    // The tree's own window must be set before CreateChildren, which hands m_treeWindow to every
    // node it creates.
    SetTreeWindow(GetHandle());
    std::string feature;
    if (m_dataMgr && ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); }) && !feature.empty() &&
        toolTip) {
        toolTip->AddTool(m_treeWindow);
    }
    GetNodeText(m_nodeText);
    CreateChildren();
    // A tree without any node is hidden and reported as not usable.
    if (!m_children.empty()) return true;
    ShowByState(kStateHidden, nullptr);
    return false;
}

void CTreeView::OnInitDialog(CMsgInfo&) {
    // A page runs this at every activation: the tree is emptied before the nodes go in again.
    SendMessageW(m_treeWindow, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (CNodeItem* child : m_children) child->InsertInto(TVI_ROOT);
}

bool CTreeView::Refresh(CMsgInfo& msg) {
    // CheckChanges of this class answers 0, so the rebuild below runs only for a derived class
    // that reports changes.
    if (CheckChanges() == 0) return false;
    // The old nodes and the window's items go together; OnInitDialog then inserts the new nodes
    // and gives them fresh handles.
    DeleteChildren();
    SendMessageW(m_treeWindow, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    CreateChildren();
    if (m_children.empty()) ShowByState(kStateHidden, nullptr);
    OnInitDialog(msg);
    return false;
}

int CTreeView::CheckChanges() { return 0; }

LRESULT CTreeView::OnToolTipGetDispInfo(CMsgInfo& msg) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.m_lParam);
    // The tooltip receives only a pointer, so the text is kept in a member that outlives this
    // call.
    m_tipText = m_nodeText;
    if (info) info->lpszText = const_cast<LPWSTR>(m_tipText.c_str());
    return 0;
}

}  // namespace Kwpf
