// Windows paint as on Windows: the background through WM_ERASEBKGND and the parent's colours,
// standard controls in their plain look, owner-drawn combo boxes and buttons through WM_DRAWITEM
// with a real DC, and a window tree rendered into a picture.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <windows.h>

#include <vector>

namespace {

struct Recorded {
    std::vector<DRAWITEMSTRUCT> draws;
    HBRUSH staticBrush = nullptr;
};
Recorded* g_recorded = nullptr;
constexpr DWORD kBlackRect = 0x00000004L;  // SS_BLACKRECT

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        g_recorded->draws.push_back(*dis);
        // The owner paints the item red through the DC it was given.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, red);
        DeleteObject(red);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        if (g_recorded->staticBrush) {
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(g_recorded->staticBrush);
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class WindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_recorded = &recorded_;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"KwPaintTestParent";
        RegisterClassExW(&wc);
        parent_ = CreateWindowExW(0, u"KwPaintTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        UnregisterClassW(u"KwPaintTestParent", nullptr);
        if (recorded_.staticBrush) DeleteObject(recorded_.staticBrush);
        g_recorded = nullptr;
    }
    HWND Child(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h, int id) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    static COLORREF At(const KwPlat::WindowPicture& p, int x, int y) {
        const uint32_t v = p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    Recorded recorded_;
    HWND parent_ = nullptr;
};

TEST_F(WindowPaintTest, AnOwnerDrawnComboBoxIsDrawnByItsParentWithARealDc) {
    HWND combo = Child(u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10, 120, 100, 7);
    ASSERT_NE(combo, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
    SendMessageW(combo, CB_SETITEMDATA, 1, 4711);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    KwPlat::WindowPicture picture;
    ASSERT_TRUE(KwPlat::RenderWindow(parent_, picture));
    ASSERT_EQ(recorded_.draws.size(), 1u);
    const DRAWITEMSTRUCT& dis = recorded_.draws[0];
    EXPECT_EQ(dis.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(dis.CtlID, 7u);
    EXPECT_EQ(dis.itemID, 1u);
    EXPECT_EQ(dis.itemData, 4711u);
    EXPECT_EQ(dis.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_TRUE(dis.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(dis.hwndItem, combo);
    EXPECT_NE(dis.hDC, nullptr);
    // The red item shows in the picture at the combo's place, inside its field.
    const int cx = 10 + (dis.rcItem.left + dis.rcItem.right) / 2;
    const int cy = 10 + (dis.rcItem.top + dis.rcItem.bottom) / 2;
    EXPECT_EQ(At(picture, cx, cy), RGB(255, 0, 0));
    EXPECT_NE(At(picture, 10 + dis.rcItem.right + 8, cy), RGB(255, 0, 0));  // the drop button is not the item's
    EXPECT_EQ(GetObjectType(dis.hDC), 0u);  // the DC is released after painting
}

TEST_F(WindowPaintTest, StandardControlsPaintAReadableLookInTheParentsColours) {
    recorded_.staticBrush = CreateSolidBrush(RGB(0, 0, 200));
    HWND label = Child(u"Static", u"Copies", SS_LEFT, 10, 10, 80, 16, 1);
    HWND check = Child(u"Button", u"Collate", BS_AUTOCHECKBOX, 10, 40, 100, 16, 2);
    HWND push = Child(u"Button", u"OK", BS_PUSHBUTTON, 120, 80, 60, 24, IDOK);
    ASSERT_TRUE(label && check && push);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    KwPlat::WindowPicture picture;
    ASSERT_TRUE(KwPlat::RenderWindow(parent_, picture));
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 120);
    // The parent's brush behind the static's text, the face colour behind the window.
    EXPECT_EQ(At(picture, 88, 24), RGB(0, 0, 200));
    EXPECT_EQ(At(picture, 195, 5), GetSysColor(COLOR_BTNFACE));
    // Text is drawn: some dark pixels in the label and on the button.
    auto dark = [&](int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y) {
            for (int x = l; x < r; ++x) {
                const COLORREF c = At(picture, x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
            }
        }
        return n;
    };
    EXPECT_GT(dark(10, 10, 90, 26), 10);
    EXPECT_GT(dark(130, 84, 170, 100), 5);
    // The check box shows its tick only when checked.
    const int ticked = dark(10, 40, 24, 56);
    SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
    ASSERT_TRUE(KwPlat::RenderWindow(parent_, picture));
    EXPECT_GT(ticked, dark(10, 40, 24, 56) + 5);
}

TEST_F(WindowPaintTest, AChildsPictureIsClippedToItsParent) {
    HWND wide = Child(u"Static", u"", kBlackRect, 150, 100, 200, 200, 1);
    ASSERT_NE(wide, nullptr);
    KwPlat::WindowPicture picture;
    ASSERT_TRUE(KwPlat::RenderWindow(parent_, picture));
    EXPECT_EQ(At(picture, 199, 119), GetSysColor(COLOR_WINDOWFRAME));
    KwPlat::WindowPicture childPicture;
    ASSERT_TRUE(KwPlat::RenderWindow(wide, childPicture));
    EXPECT_EQ(childPicture.width, 50);  // only what the parent shows of it
    EXPECT_EQ(childPicture.height, 20);
    // GetDC of the child draws only there.
    HDC dc = GetDC(wide);
    EXPECT_EQ(GetPixel(dc, 60, 30), CLR_INVALID);
    EXPECT_NE(GetPixel(dc, 10, 10), CLR_INVALID);
    ReleaseDC(wide, dc);
}

}  // namespace
