// What the host reads off the stand-in's windows as a person looks at them: texts, kinds of
// control, and where a property sheet keeps its tabs and its shown page. Shared by the script
// player (sheets.cpp) and the walk (walk.cpp).
#pragma once
#include <kwplat/user.h>

#include <string>

namespace KwHost {

inline std::u16string WindowText(HWND window) {
    WCHAR text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

inline std::u16string ClassName(HWND window) {
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline std::u16string WithoutAmpersands(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'&') out += c;
    }
    return out;
}

// The sheet's tab control, when the window is a property sheet.
inline HWND SheetTabs(HWND window) {
    HWND tabs = window ? GetDlgItem(window, 0x3020) : nullptr;
    return tabs && ClassName(tabs) == u"SysTabControl32" ? tabs : nullptr;
}

// The shown page of a sheet: the visible child dialog.
inline HWND CurrentPage(HWND sheet) {
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == u"#32770" && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// The text a tree view shows for one of its items.
inline std::u16string TreeLabel(HWND tree, HTREEITEM item) {
    WCHAR text[512] = {};
    TVITEMW record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = 512;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return text;
}

}  // namespace KwHost
