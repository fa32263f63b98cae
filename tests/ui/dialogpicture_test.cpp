// The sample device's Paper Options dialog, filled in as a user would see it, renders to the
// reviewed picture in tests/ui/data within a small tolerance (anti-aliased text may differ by a
// few levels between FreeType versions). KWPF_UPDATE_PICTURES=1 writes the picture anew.
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "sampledialogs.h"
#include "testmachine.h"

namespace {

const std::string kReviewed = std::string(KWPF_TEST_DATA_DIR) + "/ui/data/paperoptions.png";

// Runs while CreateDialogParamW is still at work, so the dialog is already filled in when the test
// renders it. It goes through the direct children and picks the sample content by window class.
INT_PTR CALLBACK FillIn(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    bool firstRadio = true;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[32] = {};
        GetClassNameW(child, name, 32);
        const std::u16string cls = name;
        // The mask leaves just the button kind, without the other style bits; the value has
        // meaning only for the Button class tested below.
        const LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
        if (cls == u"ComboBox") {
            for (const char16_t* paper : {u"A4", u"Letter", u"Legal"}) {
                SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
            }
            SendMessageW(child, CB_SETCURSEL, 0, 0);
        } else if (cls == u"Edit") {
            SetWindowTextW(child, u"2");
        } else if (cls == u"Button" && type == BS_AUTORADIOBUTTON && firstRadio) {
            // BM_SETCHECK does not clear the other radio buttons of a group, so checking more than
            // the first could show several marked.
            SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
            firstRadio = false;
        } else if (cls == u"msctls_trackbar32") {
            // The range comes first because the position is held within it.
            SendMessageW(child, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
            SendMessageW(child, TBM_SETPOS, TRUE, 7);
        }
    }
    return TRUE;
}

// Pixels whose colour differs by more than `level` in some channel.
int Differing(const KwPlat::WindowPicture& a, const KwPlat::WindowPicture& b, int level) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // Compares the three low bytes and leaves the top one out. The break counts a pixel once
        // however many channels differ. At level 48, 200 against 152 passes and 200 against 151
        // counts.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            if (d > level || d < -level) {
                ++n;
                break;
            }
        }
    }
    return n;
}

class DialogPictureTest : public KwTest::MachineTest {};

TEST_F(DialogPictureTest, PaperOptionsLooksAsReviewed) {
    HMODULE module = KwTest::LoadSampleDialogs();
    ASSERT_NE(module, nullptr);
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(KwTest::kPaperDialog), nullptr, FillIn, 0);
    ASSERT_NE(dialog, nullptr);
    KwPlat::WindowPicture picture;
    ASSERT_TRUE(KwPlat::RenderWindow(dialog, picture));
    DestroyWindow(dialog);
    FreeLibrary(module);
    // Only a value that begins with 1 rewrites the picture. The test then goes on and compares
    // with the file just saved.
    if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(KwPlat::SavePicturePng(picture, kReviewed));
    }
    KwPlat::WindowPicture reviewed;
    ASSERT_TRUE(KwPlat::LoadPicturePng(kReviewed, reviewed)) << kReviewed;
    // Differing indexes both pictures by the first one's pixels, so equal sizes must be settled
    // before the call.
    ASSERT_EQ(picture.width, reviewed.width);
    ASSERT_EQ(picture.height, reviewed.height);
    const int differing = Differing(picture, reviewed, 48);
    // Allows one pixel in 200: a picture of 400 by 300 has 120000 pixels, so 600 may differ and
    // 601 fail. The actual picture is saved first, since FAIL leaves the test.
    if (differing > static_cast<int>(picture.pixels.size() / 200)) {
        KwPlat::SavePicturePng(picture, ::testing::TempDir() + "paperoptions-actual.png");
        FAIL() << differing << " pixels differ; the picture is in " << ::testing::TempDir() << "paperoptions-actual.png";
    }
}

}  // namespace
