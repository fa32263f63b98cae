// A popup menu drawn as the system draws it while it is open: its items a row each, separators
// as a line, grayed items in the gray text colour, a check mark before checked items and an
// arrow after those that open a submenu.
#include "window/window_internal.h"

#include <windows.h>

#include <kwplat/gdi.h>
#include <kwplat/user.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Turns a menu into a PNG by reading its items into plain rows through the public menu calls,
// measuring them, and painting them into a memory bitmap in a second pass over the same rows. The
// hook kept here is run by TrackPopupMenu after WM_INITMENUPOPUP and before an answer is chosen,
// so a picture saved from it shows the items as the window prepared them. Measuring and painting
// share the constants below and must change together.
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kMarkWidth = 20;   // the column of check marks
constexpr int kArrowWidth = 20;  // the column of submenu arrows

struct Row {
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool submenu = false;
    std::u16string label;     // before a tab
    std::u16string shortcut;  // after it
};

std::vector<Row> RowsOf(HMENU menu) {
    std::vector<Row> rows;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Holds 255 characters and the terminator; a longer text is cut.
        WCHAR text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        // The call overwrites cch with the text's length, so the structure is set up afresh for
        // each item; a reused one would shrink the buffer after a short text.
        info.cch = 256;
        // An item removed since the count was taken is left out.
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        Row row;
        row.separator = (info.fType & MFT_SEPARATOR) != 0;
        row.grayed = (info.fState & MFS_GRAYED) != 0;
        row.checked = (info.fState & MFS_CHECKED) != 0;
        row.submenu = info.hSubMenu != nullptr;
        const std::u16string all = text;
        const size_t tab = all.find(u'\t');
        // "Copy", a tab and "Ctrl+C" split at index 4. Without a tab the position is npos and the
        // label takes the whole text.
        row.label = all.substr(0, tab);
        if (tab != std::u16string::npos) row.shortcut = all.substr(tab + 1);
        rows.push_back(row);
    }
    return rows;
}

std::mutex g_hookLock;
std::function<void(HMENU)> g_hook;

}  // namespace

namespace KwPlat {

void SetMenuShownHook(std::function<void(HMENU)> hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

void MenuShown(HMENU menu) {
    std::function<void(HMENU)> hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        // Copied so that the hook runs with the lock free and may itself call SetMenuShownHook
        // without a deadlock.
        hook = g_hook;
    }
    if (hook) hook(menu);
}

bool SaveMenuPng(HMENU menu, const std::string& hostPath) {
    if (!IsMenu(menu)) return false;
    const std::vector<Row> rows = RowsOf(menu);
    HDC screen = GetDC(nullptr);
    HDC hdc = CreateCompatibleDC(screen);
    // Selected before measuring, because the text extents depend on the font in the device
    // context.
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    // As wide as the widest label and shortcut, as high as the rows.
    int labelWidth = 40, shortcutWidth = 0, height = 4;
    for (const Row& row : rows) {
        // The initial 4 is a margin of 2 above and below: two items around a separator give 4 + 20
        // + 8 + 20 = 52.
        height += row.separator ? kSeparatorHeight : kItemHeight;
        if (row.separator) continue;
        SIZE size{};
        GetTextExtentPoint32W(hdc, row.label.c_str(), static_cast<int>(row.label.size()), &size);
        labelWidth = std::max(labelWidth, static_cast<int>(size.cx));
        if (!row.shortcut.empty()) {
            GetTextExtentPoint32W(hdc, row.shortcut.c_str(), static_cast<int>(row.shortcut.size()), &size);
            // The 16 is the gap between label and shortcut, added only when a shortcut exists. The
            // drawing below starts the shortcut after the same gap.
            shortcutWidth = std::max(shortcutWidth, static_cast<int>(size.cx) + 16);
        }
    }
    // A label of 60 and a shortcut of 40 give 4 + 20 + 60 + 56 + 20 = 160.
    const int width = 4 + kMarkWidth + labelWidth + shortcutWidth + kArrowWidth;
    // Made from the screen's context, since a new memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(hdc, bitmap);
    const RECT all{0, 0, width, height};
    FillRect(hdc, &all, GetSysColorBrush(COLOR_MENU));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(hdc, &all, frame);
    DeleteObject(frame);
    SetBkMode(hdc, TRANSPARENT);
    int y = 2;
    for (const Row& row : rows) {
        if (row.separator) {
            // One pixel high in the middle of the row, beginning after the check mark column.
            const RECT line{2 + kMarkWidth, y + kSeparatorHeight / 2, width - 2, y + kSeparatorHeight / 2 + 1};
            FillRect(hdc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
            y += kSeparatorHeight;
            continue;
        }
        SetTextColor(hdc, GetSysColor(row.grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        RECT label{2 + kMarkWidth, y, 2 + kMarkWidth + labelWidth, y + kItemHeight};
        DrawTextW(hdc, row.label.c_str(), static_cast<int>(row.label.size()), &label, DT_SINGLELINE | DT_VCENTER);
        if (!row.shortcut.empty()) {
            // DT_NOPREFIX draws an ampersand in the shortcut as it is, whereas in the label it
            // underlines the next character.
            RECT shortcut{label.right + 16, y, label.right + shortcutWidth, y + kItemHeight};
            DrawTextW(hdc, row.shortcut.c_str(), static_cast<int>(row.shortcut.size()), &shortcut,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        HBRUSH ink = GetSysColorBrush(row.grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        HGDIOBJ oldBrush = SelectObject(hdc, ink);
        // Without a pen the polygons are filled but get no outline, which would thicken such small
        // shapes.
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
        const int cy = y + kItemHeight / 2;
        if (row.checked) {
            const POINT mark[6] = {{6, cy}, {9, cy + 3}, {15, cy - 4}, {15, cy - 2}, {9, cy + 5}, {6, cy + 2}};
            Polygon(hdc, mark, 6);
        }
        if (row.submenu) {
            // At a width of 160 this is 148, near the middle of the arrow column.
            const int x = width - kArrowWidth / 2 - 2;
            const POINT arrow[3] = {{x - 2, cy - 4}, {x + 2, cy}, {x - 2, cy + 4}};
            Polygon(hdc, arrow, 3);
        }
        SelectObject(hdc, oldPen);
        SelectObject(hdc, oldBrush);
        y += kItemHeight;
    }
    SelectObject(hdc, oldBitmap);
    if (oldFont) SelectObject(hdc, oldFont);
    WindowPicture picture;
    // The file is written only when the pixels could be taken.
    return KwPlatInternal::TakeBitmapPicture(hdc, bitmap, width, height, picture) &&
           SavePicturePng(picture, hostPath);
}

}  // namespace KwPlat
