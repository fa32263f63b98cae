// The standard controls as the platform draws them, where the layout check first found the
// stand-in wanting: tabs in rows or behind scroll arrows, list-view headings, trees that scroll
// to what they select, and disabled controls drawn grey.
#include <kwplat/gdi.h>
#include <kwplat/layout.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

const char16_t* const kTabs[] = {u"Basic", u"Paper/Output", u"Perfect Binding", u"Special Pages", u"Advanced",
                                 u"Layout", u"Watermark", u"Graphics", u"Colour", u"Colour Adjustment",
                                 u"Image", u"Fax", u"Tray/Output"};

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        // A host that asks for black text whatever the control's state.
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

class StandInTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"KwLayoutHost";
        RegisterClassExW(&wc);
        host_ = CreateWindowExW(0, u"KwLayoutHost", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override { DestroyWindow(host_); }

    HWND Child(const char16_t* cls, DWORD style, int x, int y, int w, int h, int id, const char16_t* text = u"") {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    static void AddTabs(HWND tabs) {
        for (const char16_t* title : kTabs) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(title);
            SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
        }
    }
    static RECT TabRect(HWND tabs, int index) {
        RECT r{};
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::string Findings() {
        std::string text;
        for (const KwPlat::LayoutFinding& f : KwPlat::CheckLayout(host_, "Host")) text += KwPlat::DescribeFinding(f) + "\n";
        return text;
    }

    HWND host_ = nullptr;
};

// Thirteen tabs in a multi-line control: in rows, each whole inside the control, the selected
// tab's row next to the page; a click on any tab shows it.
TEST_F(StandInTest, MultiLineTabsStandInRowsAndTheSelectedRowMovesToThePage) {
    HWND tabs = Child(u"SysTabControl32", TCS_MULTILINE, 5, 5, 400, 300, 10);
    AddTabs(tabs);
    const LRESULT rows = SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0);
    EXPECT_GT(rows, 1);
    RECT client{};
    GetClientRect(tabs, &client);
    int lowest = 0;
    for (int i = 0; i < 13; ++i) {
        const RECT r = TabRect(tabs, i);
        EXPECT_TRUE(r.left >= 0 && r.right <= client.right && r.bottom > r.top) << i;
        lowest = std::max<int>(lowest, r.bottom);
    }
    EXPECT_EQ(TabRect(tabs, 0).bottom, lowest) << "the selected tab's row lies next to the page";
    ASSERT_TRUE(KwPlat::Pick(tabs, 11));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 11);
    EXPECT_EQ(TabRect(tabs, 11).bottom, lowest);
    EXPECT_LT(TabRect(tabs, 0).bottom, lowest) << "the first row went up";
    EXPECT_EQ(Findings(), "");
}

// The same tabs on one row: those that do not fit are behind the scroll arrows, which a person
// clicks to reach them.
TEST_F(StandInTest, SingleLineTabsScrollWithTheirArrows) {
    HWND tabs = Child(u"SysTabControl32", 0, 5, 5, 400, 300, 10);
    AddTabs(tabs);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    RECT client{};
    GetClientRect(tabs, &client);
    EXPECT_GT(TabRect(tabs, 12).right, client.right) << "the last tab lies beyond the control";
    EXPECT_EQ(Findings(), "") << "the arrows are drawn";
    ASSERT_TRUE(KwPlat::Pick(tabs, 12));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 12);
    const RECT last = TabRect(tabs, 12);
    EXPECT_TRUE(last.left >= 0 && last.right <= client.right) << "scrolled into view";
    EXPECT_LT(TabRect(tabs, 0).right, 0) << "the first tabs went out on the left";
}

// A report list view paints its column headings: a heading too long for its column is shortened
// with an ellipsis, as Windows draws it, one that fits is drawn whole.
TEST_F(StandInTest, AListViewPaintsItsHeadings) {
    HWND list = Child(u"SysListView32", LVS_REPORT | WS_BORDER, 10, 10, 300, 120, 10);
    const struct {
        const char16_t* heading;
        int width;
    } columns[] = {{u"Name", 120}, {u"A heading far wider than its column", 60}};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = columns[i].width;
        column.pszText = const_cast<LPWSTR>(columns[i].heading);
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    const std::string found = Findings();
    EXPECT_NE(found.find("text shortened: \"A headi"), std::string::npos) << found;
    EXPECT_EQ(found.find("\"Name\""), std::string::npos) << found;
}

// A tree with more rows than it shows draws its scroll bar, and an item selected below the rows
// shown is scrolled into them.
TEST_F(StandInTest, ATreeScrollsToItsSelection) {
    HWND tree = Child(u"SysTreeView32", WS_BORDER | TVS_HASBUTTONS, 10, 10, 200, 100, 10);
    HTREEITEM last = nullptr;
    for (int i = 0; i < 40; ++i) {
        const std::u16string text = u"Setting " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<LPWSTR>(text.c_str());
        last = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    EXPECT_EQ(Findings(), "") << "its scroll bar is drawn";
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(last)));
    RECT row{};
    std::memcpy(&row, &last, sizeof last);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
    RECT client{};
    GetClientRect(tree, &client);
    EXPECT_TRUE(row.top >= 0 && row.bottom <= client.bottom) << row.top << ".." << row.bottom;
    EXPECT_EQ(Findings(), "");
}

// Disabled controls are drawn grey, whatever colour their parent asks for: a person sees at
// once what cannot be changed.
TEST_F(StandInTest, DisabledControlsAreDrawnGrey) {
    HWND label = Child(u"Static", 0, 10, 10, 120, 16, 10, u"Paper Size:");
    HWND edit = Child(u"Edit", WS_BORDER, 140, 10, 120, 20, 11, u"Letter");
    HWND check = Child(u"Button", BS_AUTOCHECKBOX, 10, 40, 120, 16, 12, u"Staple");
    HWND combo = Child(u"ComboBox", CBS_DROPDOWNLIST, 140, 40, 120, 100, 13);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Colour"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    for (HWND w : {label, edit, check, combo}) EnableWindow(w, FALSE);
    EXPECT_EQ(Findings(), "");
    KwPlat::WindowPicture picture;
    ASSERT_TRUE(KwPlat::RenderWindow(host_, picture));
    for (HWND w : {label, edit, check, combo}) {
        RECT r{};
        GetWindowRect(w, &r);
        RECT origin{};
        GetWindowRect(host_, &origin);
        OffsetRect(&r, -origin.left, -origin.top);
        bool black = false, ink = false;
        for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
            for (LONG x = r.left + 1; x < r.right - 1; ++x) {
                const uint32_t p = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                                                  static_cast<size_t>(x)] & 0xFFFFFF;
                black = black || p == 0;
                ink = ink || (p & 0xFF) < 0xC0;
            }
        }
        EXPECT_TRUE(ink) << GetDlgCtrlID(w) << ": its text is drawn";
        EXPECT_FALSE(black) << GetDlgCtrlID(w) << ": no text in black";
    }
}

}  // namespace
