// The Advanced tab's own buttons and its page subclass.
#include "treetabs/advancedbuttons.h"

#include <algorithm>
#include <vector>

#include "base/localetext.h"
#include "controls/menu.h"
#include "controls/msginfo.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Folds every visited id into the int behind lParam by maximum. TRUE keeps the enumeration going
// to the last child. The caller starts the int at 0, so a page without children yields 0.
BOOL CALLBACK CollectControlIdProc(HWND window, LPARAM lParam) {
    int& largest = *reinterpret_cast<int*>(lParam);
    largest = std::max(largest, GetDlgCtrlID(window));
    return TRUE;
}

}  // namespace

CButton_Advanced::CButton_Advanced(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND page, const std::string& name,
                                   HWND window, int id, const std::string& tabName)
    : CButton(uiInfo, dataMgr, page, name, tabName), m_tabName(tabName) {
    // No template control stands behind this button, so the window and id given by the tab are
    // stored here and serve for both control and title.
    m_hWnd = window;
    m_id = id;
    m_hTitle = window;
    m_titleId = id;
}

HWND CButton_Advanced::GetHandle() { return m_hWnd; }
HWND CButton_Advanced::GetTitleHandle() { return m_hWnd; }
int CButton_Advanced::GetId() { return m_id; }
int CButton_Advanced::GetTitleId() { return m_id; }
const std::string& CButton_Advanced::GetDialogName() { return m_tabName; }

// The external restore runs only when PDLKind could be read and is exactly PS or PCL. Without a
// data manager, or when the read fails, the ordinary restore runs.
LONG_PTR CButton_Advanced::RestoreDefaults() {
    std::string pdl;
    if (m_dataMgr && m_dataMgr->GetOptionString("PDLKind", pdl) == S_OK && (pdl == "PS" || pdl == "PCL")) {
        return CButton::RestoreDefaultsWithExternal();
    }
    return CButton::RestoreDefaults();
}

CAdvancedTabSubClass::CAdvancedTabSubClass(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& tabName,
                                           HWND page)
    : CTreeTabSubClass(uiInfo, dataMgr, tabName), m_page(page) {}

// Each control is deleted before its window, so no control outlives the handle it refers to.
// IsWindow is asked first because the page may already have destroyed its children. Entries
// without a control still have a window to destroy.
CAdvancedTabSubClass::~CAdvancedTabSubClass() {
    for (auto& entry : m_buttons) {
        entry.second.reset();
        if (IsWindow(entry.first)) DestroyWindow(entry.first);
    }
    m_buttons.clear();
}

// The window is the key, so a button whose control failed to initialize counts as owned too.
bool CAdvancedTabSubClass::IsOwnedControl(HWND hwnd) { return m_buttons.count(hwnd) != 0; }

void CAdvancedTabSubClass::CreateButtons() {
    // The page's client size in dialog units.
    RECT thousand{0, 0, 1000, 1000};
    MapDialogRect(m_page, &thousand);
    RECT client{};
    GetClientRect(m_page, &client);
    // Mapping 1000 units gives the scale without losing precision to rounding. If 1000 units are
    // 1500 pixels and the client area is 378 pixels wide, the width is 378 * 1000 / 1500 = 252
    // units.
    const int width = thousand.right ? client.right * 1000 / thousand.right : 0;
    const int height = thousand.bottom ? client.bottom * 1000 / thousand.bottom : 0;
    // The new buttons get ids above the largest one in use, so their commands cannot be confused
    // with those of an existing child.
    int largest = 0;
    EnumChildWindows(m_page, &CollectControlIdProc, reinterpret_cast<LPARAM>(&largest));
    // The Versions button is as wide as its text needs, at least the standard 50 units.
    int versionsWidth = 50;
    std::u16string versions;
    if (GetDataMgr() && GetDataMgr()->GetFeatureDisplayNameW("OpenVersions", versions)) {
        versions = SelectTextVariant("BTN_T007_Versions", versions);
        HDC dc = GetDC(m_page);
        // AddButton gives the buttons the page's font, so the text has to be measured in that
        // font. The previous font is selected back before the DC is released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_page, WM_GETFONT, 0, 0)));
        RECT text{0, 0, 0, 0};
        DrawTextW(dc, versions.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(m_page, dc);
        RECT four{0, 0, 4, 0};
        MapDialogRect(m_page, &four);
        // Converts pixels to units, rounding up so the text is not cut. With 4 units at 7 pixels,
        // a text of 101 pixels needs (404 + 6) / 7 = 58 units.
        if (four.right > 0) versionsWidth = std::max(versionsWidth, (text.right * 4 + four.right - 1) / four.right);
    }
    // All arguments are dialog units. A top of height - 21 leaves 7 units below a 14-unit button.
    // Defaults ends at width - 61, 4 units before Help, and Help ends 7 units before the right
    // edge.
    AddButton("BTN_T007_Versions", 7, height - 21, versionsWidth, 14, largest + 1);
    AddButton("BTN_T007_Defaults", width - 111, height - 21, 50, 14, largest + 2);
    AddButton("BTN_T007_Help", width - 57, height - 21, 50, 14, largest + 3);
    if (GetUIInfo() && !GetUIInfo()->CanChangeSettings()) {
        for (auto& entry : m_buttons) {
            if (entry.second && entry.second->GetName() == "BTN_T007_Defaults") EnableWindow(entry.first, FALSE);
        }
    }
}

// The position and size are mapped together as one rectangle, and the pixel size is then taken as
// the difference of its edges. When the window cannot be made, the map gets no entry.
void CAdvancedTabSubClass::AddButton(const std::string& controlName, int x, int y, int width, int height, int id) {
    RECT r{x, y, x + width, y + height};
    MapDialogRect(m_page, &r);
    HWND window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, m_page,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!window) return;
    SendMessageW(window, WM_SETFONT, SendMessageW(m_page, WM_GETFONT, 0, 0), FALSE);
    auto control = std::make_unique<CButton_Advanced>(GetUIInfo(), GetDataMgr(), m_page, controlName, window, id,
                                                      GetTabName());
    if (control->Initialize(nullptr)) {
        CMsgInfo empty(0, 0, 0, m_page);
        control->Refresh(empty);
        m_buttons[window] = std::move(control);
    } else {
        // The window stays in the map without a control, so it is still owned and destroyed with
        // the others. Code that looks up a button must therefore test the pointer as well as the
        // iterator.
        m_buttons[window] = nullptr;
    }
}

BOOL CALLBACK AttachButtonSubclassProc(HWND hwnd, LPARAM target) {
    auto* where = reinterpret_cast<ButtonSubclassTarget*>(target);
    if (!where || !where->button) return TRUE;
    WCHAR className[16] = {};
    // The length test requires all six characters and nothing after them. A longer class name
    // fails it even when it begins with "Button".
    if (GetClassNameW(hwnd, className, 16) == 6 && std::u16string(className) == u"Button" &&
        !(where->page && where->page->IsOwnedControl(hwnd))) {
        where->button->Attach(hwnd);
    }
    return TRUE;
}

LRESULT CAdvancedConfigurationTabSubClass::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_CONTEXTMENU) return CTreeTabSubClass::WindowProc(hwnd, msg, wParam, lParam);
    std::string topic;
    try {
        topic = GetDataMgr() ? GetDataMgr()->GetLayoutAttrID("*HelpTopic:", "TAB_T008_AdvancedConfiguration")
                             : std::string();
    } catch (...) {
        // A topic that cannot be read is left empty, and the menu still opens.
        topic.clear();
    }
    CContextMenu menu(GetUIInfo(), GetDataMgr(), m_page ? m_page : hwnd, "MN_AdvancedContextMenu", 1, topic);
    menu.Build();
    // The cast to short keeps the sign of screen coordinates, which are negative left of or above
    // the primary monitor: a low word of 0xFFF6 becomes -10, not 65526.
    menu.TrackAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    return 1;
}

LRESULT CAdvancedTabSubClass::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CONTEXTMENU) {
        CMsgInfo info(msg, wParam, lParam, hwnd);
        HWND target = GetMsgTargetWindow(info);
        auto it = m_buttons.find(target);
        if (it != m_buttons.end()) {
            // A right click on one of the tab's own buttons goes to its control first and then on
            // to the base procedure. Anywhere else the tab's menu opens and the message ends here.
            if (it->second) it->second->OnContextMenu(info);
            return CTreeTabSubClass::WindowProc(hwnd, msg, wParam, lParam);
        }
        std::string topic;
        try {
            topic = GetDataMgr() ? GetDataMgr()->GetLayoutAttrID("*HelpTopic:", "TAB_T007_Advanced") : std::string();
        } catch (...) {
            topic.clear();
        }
        CContextMenu menu(GetUIInfo(), GetDataMgr(), hwnd, "MN_AdvancedContextMenu", 1, topic);
        menu.Build();
        menu.TrackAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 1;
    }
    if (msg == WM_COMMAND) {
        // WM_COMMAND carries the control's window in lParam. Commands from menus and accelerators
        // have 0 there, find no entry and go to the base procedure.
        auto it = m_buttons.find(reinterpret_cast<HWND>(lParam));
        if (it != m_buttons.end() && it->second) {
            CMsgInfo info(msg, wParam, lParam, hwnd);
            LRESULT result = it->second->OnCommand(info);
            if (it->second->GetFeatureName() != "Defaults") return result;
            // After the defaults the library's page reloads every item as when it is activated.
            NMHDR hdr{};
            hdr.hwndFrom = hwnd;
            hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
            hdr.code = PSN_SETACTIVE;
            return CTreeTabSubClass::WindowProc(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
        }
    }
    return CTreeTabSubClass::WindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace Kwpf
