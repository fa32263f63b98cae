// What the saved-settings tests read of the editor: the tree as lines, and their description
// overlays from tests/favorites/data.
#pragma once
#include <windows.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/strutil.h"

namespace KwFavTest {

// One line a tree item, indented by two blanks a level; with markExpanded "+" before an
// expanded item.
inline std::vector<std::string> TreeLines(HWND tree, bool markExpanded) {
    std::vector<std::string> lines;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = reinterpret_cast<HTREEITEM>(
                         SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            WCHAR text[256] = {};
            TVITEMW info{};
            info.mask = TVIF_TEXT | TVIF_STATE;
            info.hItem = item;
            info.stateMask = TVIS_EXPANDED;
            info.pszText = text;
            info.cchTextMax = 256;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
            const bool expanded = markExpanded && (info.state & TVIS_EXPANDED) != 0;
            lines.push_back(std::string(2 * depth, ' ') + (expanded ? "+" : "") + Kwpf::WStringToUtf8(text));
            walk(reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                 depth + 1);
        }
    };
    walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
    return lines;
}

// A description overlay of tests/favorites/data.
inline std::string ReadFavoritesData(const std::string& name) {
    std::ifstream in(std::string(KWPF_TEST_DATA_DIR) + "/favorites/data/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace KwFavTest
