// The control sample dialogs of numbers and of choices, as a person first sees them, render to
// the reviewed pictures in tests/controls/data within a small tolerance (anti-aliased text may
// differ by a few levels between FreeType versions). KWPF_UPDATE_PICTURES=1 writes them anew.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include <cstdlib>
#include <string>

#include "controlfixture.h"

namespace KwCtlTest {
namespace {

// Pixels whose colour differs by more than `level` in some channel.
int Differing(const KwPlat::WindowPicture& a, const KwPlat::WindowPicture& b, int level) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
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

// The suite's fixture has the name of picture_test.cpp's, a suite of its own: a namespace of its
// own keeps the two apart when the folder is compiled as one file.
namespace reviewed {

class ControlPictures : public ControlFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ControlPictures, LooksAsReviewed) {
    const std::string dialog = GetParam();
    // Appended piece by piece: GCC 12's optimiser takes the moves of a chain of + for accesses
    // beyond a string (-Warray-bounds, a false positive).
    std::string reviewed = KWPF_TEST_DATA_DIR;
    reviewed += "/controls/data/";
    reviewed += dialog;
    reviewed += ".png";
    KwPlat::WindowPicture picture;
    bool rendered = false;
    RunDialog(dialog, {[&](HWND dlg) {
                  rendered = KwPlat::RenderWindow(dlg, picture);
                  KwPlat::PressCancel(dlg);
              }});
    ASSERT_TRUE(rendered);
    if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(KwPlat::SavePicturePng(picture, reviewed));
    }
    KwPlat::WindowPicture expected;
    ASSERT_TRUE(KwPlat::LoadPicturePng(reviewed, expected)) << reviewed;
    ASSERT_EQ(picture.width, expected.width);
    ASSERT_EQ(picture.height, expected.height);
    const int differing = Differing(picture, expected, 48);
    if (differing > static_cast<int>(picture.pixels.size() / 200)) {
        const std::string actual = ::testing::TempDir() + dialog + "-actual.png";
        KwPlat::SavePicturePng(picture, actual);
        FAIL() << differing << " pixels differ; the picture is in " << actual;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ControlPictures,
                         ::testing::Values("DLG_D903_NumberSamples", "DLG_D904_ChoiceSamples"));

}  // namespace reviewed

}  // namespace
}  // namespace KwCtlTest
