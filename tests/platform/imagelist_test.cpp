// Image lists: pictures copied from icons at the list's size, kept by index, and the small
// picture a report-style list view draws beside a row's first column.
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/imagelist.h>
#include <windows.h>

#include <string>

#include "testmachine.h"

namespace {

const std::string kData = std::string(KWPF_TEST_DATA_DIR) + "/platform/data/";

class ImageListTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        for (const char* name : {"kwtest.dll", "forms.ico", "picture.bmp"}) {
            KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\") + "/" + name, KwTest::ReadHostFile(kData + name));
        }
        module_ = LoadLibraryExW(u"C:\\Drivers\\kwtest.dll", nullptr,
                                 DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(module_, nullptr) << GetLastError();
        lists_ = KwPlat::CountImageLists();
    }
    void TearDown() override {
        EXPECT_EQ(KwPlat::CountImageLists(), lists_) << "an image list was left behind";
        if (module_) FreeLibrary(module_);
    }

    // The library's icon: 16 x 16, blue at half transparency.
    HICON Icon() { return static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(20503), IMAGE_ICON, 16, 16, 0)); }

    // A report-style list view of two rows, the first naming picture 0, the second none.
    HWND MakeList(DWORD style) {
        HWND list = CreateWindowExW(0, u"SysListView32", u"", WS_POPUP | WS_VISIBLE | LVS_REPORT | style, 0, 0, 200,
                                    80, nullptr, nullptr, nullptr, nullptr);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 120;
        column.pszText = const_cast<LPWSTR>(u"Name");
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        const int images[2] = {0, I_IMAGENONE};
        for (int i = 0; i < 2; ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.iImage = images[i];
            item.pszText = const_cast<LPWSTR>(u"Row");
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        return list;
    }

    // Pixels of the icon's blue (blended over the white list) in the window's picture.
    static int BluePixels(HWND window, int* top = nullptr, int* bottom = nullptr) {
        KwPlat::WindowPicture picture;
        EXPECT_TRUE(KwPlat::RenderWindow(window, picture));
        int count = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
                const int r = (p >> 16) & 0xFF, b = p & 0xFF;
                if (b - r < 100) continue;
                ++count;
                if (top && (count == 1 || y < *top)) *top = y;
                if (bottom && y > *bottom) *bottom = y;
            }
        }
        return count;
    }

    HMODULE module_ = nullptr;
    size_t lists_ = 0;
};

TEST_F(ImageListTest, PicturesAreCopiedFromIconsAndKeptByIndex) {
    HIMAGELIST list = ImageList_Create(13, 13, ILC_COLOR32 | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    HICON icon = Icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
    // The list keeps its own copy: the icon may go at once.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 13);
    EXPECT_EQ(cy, 13);
    // A destroyed icon, an index beyond the end and a list that is gone are refused.
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), -1);
    HICON second = Icon();
    EXPECT_EQ(ImageList_ReplaceIcon(list, 1, second), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 2, second), -1);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_AddIcon(list, second), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Draw(list, 0, nullptr, 0, 0, ILD_NORMAL));
    DestroyIcon(second);
    EXPECT_EQ(ImageList_Create(0, 13, ILC_COLOR32, 1, 1), nullptr);
}

TEST_F(ImageListTest, AListViewDrawsTheSmallPictureARowNames) {
    struct Case {
        int size;      // of the list's pictures
        bool attach;   // the list given to the view as its small-image list
    };
    for (const Case& c : {Case{13, true}, Case{16, true}, Case{13, false}}) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.attach);
        HWND view = MakeList(LVS_SHAREIMAGELISTS);
        HIMAGELIST list = ImageList_Create(c.size, c.size, ILC_COLOR32 | ILC_MASK, 1, 1);
        HICON icon = Icon();
        ASSERT_EQ(ImageList_AddIcon(list, icon), 0);
        DestroyIcon(icon);
        if (c.attach) {
            EXPECT_EQ(SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list)), 0);
            EXPECT_EQ(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(list));
        }
        int top = -1, bottom = -1;
        const int blue = BluePixels(view, &top, &bottom);
        // One whole picture, in the first row only (a row is 16 pixels high).
        EXPECT_EQ(blue, c.attach ? c.size * c.size : 0);
        if (c.attach) { EXPECT_EQ(bottom - top + 1, c.size); }
        DestroyWindow(view);
        // The view was told to share its lists: they outlive it.
        EXPECT_TRUE(ImageList_Destroy(list));
    }
}

TEST_F(ImageListTest, WithoutSharingTheViewDestroysItsLists) {
    HWND view = MakeList(0);
    HIMAGELIST list = ImageList_Create(13, 13, ILC_COLOR32 | ILC_MASK, 1, 1);
    SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(KwPlat::CountImageLists(), lists_ + 1);
    DestroyWindow(view);
    EXPECT_FALSE(ImageList_Destroy(list));
}

}  // namespace
