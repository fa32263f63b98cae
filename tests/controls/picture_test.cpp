// The control sample dialogs, as the controls fill them in, render to the reviewed pictures in
// tests/controls/data within a small tolerance (anti-aliased text may differ by a few levels
// between FreeType versions): the control samples, their details dialog, the combo box samples
// on heavy stock and the finish list dropped. KWPF_UPDATE_PICTURES=1 writes the pictures anew.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "controlfixture.h"

namespace KwCtlTest {
namespace {

std::string Reviewed(const std::string& name) { return std::string(KWPF_TEST_DATA_DIR) + "/controls/data/" + name + ".png"; }

// Compares the picture with the reviewed one; the failure names where the new picture went.
void ExpectAsReviewed(const KwPlat::WindowPicture& picture, const std::string& name) {
    SCOPED_TRACE(name);
    if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(KwPlat::SavePicturePng(picture, Reviewed(name)));
    }
    KwPlat::WindowPicture reviewed;
    ASSERT_TRUE(KwPlat::LoadPicturePng(Reviewed(name), reviewed)) << Reviewed(name);
    ASSERT_EQ(picture.width, reviewed.width);
    ASSERT_EQ(picture.height, reviewed.height);
    int differing = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((picture.pixels[i] >> shift) & 0xFF) - static_cast<int>((reviewed.pixels[i] >> shift) & 0xFF);
            if (d > 48 || d < -48) {
                ++differing;
                break;
            }
        }
    }
    if (differing > static_cast<int>(picture.pixels.size() / 200)) {
        const std::string actual = ::testing::TempDir() + name + "-actual.png";
        KwPlat::SavePicturePng(picture, actual);
        FAIL() << differing << " pixels differ; the picture is in " << actual;
    }
}

class ControlPictures : public ControlFixture {
protected:
    KwPlat::WindowPicture Render(HWND window) {
        KwPlat::WindowPicture picture;
        EXPECT_TRUE(KwPlat::RenderWindow(window, picture));
        return picture;
    }
};

TEST_F(ControlPictures, ControlSamplesAndDetails) {
    KwPlat::WindowPicture controls, details;
    RunDialog(kControls, {[&](HWND dlg) {
                  controls = Render(dlg);
                  KwPlat::Click(GetDlgItem(dlg, kOpenSub));
              },
              [&](HWND sub) {
                  details = Render(sub);
                  KwPlat::PressCancel(sub);
              },
              [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    ExpectAsReviewed(controls, "controlsamples");
    ExpectAsReviewed(details, "controldetails");
}

TEST_F(ControlPictures, ComboSamplesOnHeavyStock) {
    KwPlat::WindowPicture combos, list;
    RunDialog("DLG_D908_Combos", {[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, 3651), u"Heavy"); },
                                  [&](HWND dlg) {
                                      combos = Render(dlg);
                                      HWND finish = GetDlgItem(dlg, 3653);
                                      KwPlat::CancelPick(finish);
                                      EXPECT_TRUE(KwPlat::RenderDroppedList(finish, list));
                                      KwPlat::PressCancel(dlg);
                                  }});
    ExpectAsReviewed(combos, "combosamples");
    ExpectAsReviewed(list, "finishlist");
}

}  // namespace
}  // namespace KwCtlTest
