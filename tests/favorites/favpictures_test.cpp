// The saved-settings dialogs as a person sees them, compared with pictures a person reviewed
// (tests/favorites/data; KWPF_UPDATE_PICTURES=1 writes them anew, to be looked at before they
// are kept).
#include <gtest/gtest.h>

#include <kwplat/gdi.h>

#include <cstdlib>
#include <string>

#include "controlfixture.h"
#include "favorites/favoritestore.h"

namespace KwFavTest {
namespace {

// Compares sizes first, then pixels, and allows a small share to differ. A fatal assertion here
// leaves only this function, so the test still goes on to the next picture.
void ExpectReviewed(const KwPlat::WindowPicture& shown, const std::string& name) {
    const std::string reviewed = std::string(KWPF_TEST_DATA_DIR) + "/favorites/data/" + name;
    // Only the first character is looked at. After writing, the file is loaded again and compared
    // as usual, so an update run also proves that the picture can be read back.
    if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(KwPlat::SavePicturePng(shown, reviewed));
    }
    KwPlat::WindowPicture expected;
    ASSERT_TRUE(KwPlat::LoadPicturePng(reviewed, expected)) << reviewed;
    // Both pixel arrays are read with one index below, so the sizes have to match first.
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    size_t differing = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        // The mask leaves out the top byte of each pixel, and a true comparison adds one to the
        // count.
        differing += (shown.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF);
    }
    // Half a percent may differ: a picture of 400 by 300 has 120000 pixels, so up to 600 are
    // accepted.
    EXPECT_LE(differing, shown.pixels.size() / 200) << "compare with " << reviewed;
}

class FavoritePictures : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        // The sheet has loaded the printer's settings before its dialogs open.
        data_.LoadSettings(printer_, Kwpf::kStorePreferences, true, false);
        Kwpf::CUICmd_Favorite store(&data_);
        for (const char16_t* name : {u"Weekly", u"Drafts & Notes"}) {
            ASSERT_TRUE(store.SetOrderLast(name));
            ASSERT_TRUE(store.WriteComment(name, u"kept for the reports"));
        }
        // The editor's tree then marks the stored value and opens the way to it.
        ASSERT_TRUE(store.WriteSetting(u"Drafts & Notes", "OutputColor", u"Color"));
    }

    // Pending messages are handled after the act, so the picture shows its effect. A failed
    // rendering is not fatal, so Cancel is still pressed and the dialog ends.
    KwPlat::WindowPicture Shoot(const std::string& dialog, std::function<void(HWND)> act) {
        KwPlat::WindowPicture shown;
        RunDialog(dialog, {[&](HWND dlg) {
                      act(dlg);
                      KwPlat::DrainMessages();
                      EXPECT_TRUE(KwPlat::RenderWindow(dlg, shown));
                      KwPlat::PressCancel(dlg);
                  }});
        return shown;
    }
};

TEST_F(FavoritePictures, TheDialogsLookAsReviewed) {
    ExpectReviewed(Shoot("DLG_D018_SaveSetting", [](HWND dlg) {
                       HWND edit = nullptr;
                       // The callback cannot capture, so the address of edit travels in the
                       // LPARAM. Each child overwrites it and the walk goes on, which leaves the
                       // last child found, or null if there is none.
                       EnumChildWindows(
                           GetDlgItem(dlg, 48101),
                           [](HWND child, LPARAM found) -> BOOL {
                               *reinterpret_cast<HWND*>(found) = child;
                               return TRUE;
                           },
                           reinterpret_cast<LPARAM>(&edit));
                       KwPlat::TypeText(edit, u"Quarterly");
                   }),
                   "savesetting.png");
    ExpectReviewed(Shoot("DLG_D019_LoadSetting", [](HWND dlg) { KwPlat::Pick(GetDlgItem(dlg, 48111), 1); }),
                   "loadsetting.png");
    // Set only now, so the first two pictures are taken before a current name is chosen here. The
    // next dialog opens on "Weekly" and needs no action of its own.
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", u"Weekly"), S_OK);
    ExpectReviewed(Shoot("DLG_D058_SaveSetting", [](HWND) {}), "savesettingpcl.png");
    ExpectReviewed(Shoot("DLG_D048_EditSetting", [](HWND dlg) { KwPlat::Pick(GetDlgItem(dlg, 48131), 4); }),
                   "editsetting.png");
}

}  // namespace
}  // namespace KwFavTest
