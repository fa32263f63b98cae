// The saved-settings editor's tree, played by the scripted user.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "favorites/favoritestore.h"

namespace KwFavTest {
namespace {

constexpr int kList = 48131, kTree = 48140;
const std::string kDialog = "DLG_D048_EditSetting";

// One line a tree item, indented by two blanks a level; "+" before an expanded item.
std::vector<std::string> TreeLines(HWND tree) {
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
            lines.push_back(std::string(2 * depth, ' ') + ((info.state & TVIS_EXPANDED) ? "+" : "") +
                            Kwpf::WStringToUtf8(text));
            walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                 depth + 1);
        }
    };
    walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
    return lines;
}

class FavoriteTree : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        KwPlat::ClearMessageBoxes();
    }
};

TEST_F(FavoriteTree, Explore) {
    std::vector<std::string> lines;
    RunDialog(kDialog, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  lines = TreeLines(GetDlgItem(dlg, kTree));
                  KwPlat::PressCancel(dlg);
              }});
    for (auto& l : lines) printf("%s\n", l.c_str());
}

}  // namespace
}  // namespace KwFavTest
