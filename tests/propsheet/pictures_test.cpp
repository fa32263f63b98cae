// kwhost's pictures of the sample printers' pages, compared with reviewed pictures: the same size,
// and at most a few pixels apart by more than a small difference (fonts may be rasterised a
// little differently between machines). With KWPF_UPDATE_PICTURES set the reviewed pictures are
// rewritten from the new ones (look at them before keeping them).
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include <algorithm>

#include "testmachine.h"

#ifdef KWHOST_PATH
namespace {

constexpr int kChannelTolerance = 48;       // a pixel counts as different above this
constexpr double kDifferentShare = 0.005;   // at most this share of the pixels may differ

int ChannelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}


// Runs kwhost on a fresh machine root of its own and compares every page picture it wrote.
void CheckPictures(const std::string& arguments, const std::vector<std::string>& names) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kwpf-pictures-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "root");
    const std::string command = std::string("'") + KWHOST_PATH + "' --machine-root '" + (folder / "root").string() +
                                "' " + arguments + " --png '" + (folder / "png").string() + "' > '" +
                                (folder / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << KwTest::ReadHostFile((folder / "out.txt").string());
    const bool update = std::getenv("KWPF_UPDATE_PICTURES") != nullptr;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string actualPath = (folder / "png" / (name + ".png")).string();
        const std::string reviewedPath = std::string(KWPF_PROPSHEET_DATA) + "/" + name + ".png";
        KwPlat::WindowPicture actual;
        ASSERT_TRUE(KwPlat::LoadPicturePng(actualPath, actual));
        if (update) {
            std::filesystem::copy_file(actualPath, reviewedPath, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        KwPlat::WindowPicture reviewed;
        ASSERT_TRUE(KwPlat::LoadPicturePng(reviewedPath, reviewed));
        ASSERT_EQ(actual.width, reviewed.width);
        ASSERT_EQ(actual.height, reviewed.height);
        size_t different = 0;
        for (size_t i = 0; i < actual.pixels.size(); ++i) {
            if (ChannelDistance(actual.pixels[i], reviewed.pixels[i]) > kChannelTolerance) ++different;
        }
        EXPECT_LE(static_cast<double>(different), kDifferentShare * static_cast<double>(actual.pixels.size()))
            << different << " pixels differ";
    }
    std::filesystem::remove_all(folder);
}

TEST(KwhostPictures, PreferencesPagesOfThePostScriptSampleLookAsReviewed) {
    CheckPictures("preferences 'KW-MF4500 PS'", {"page-Basic", "page-Paper_Output", "page-Perfect_Binding",
                                                   "page-Special_Pages", "page-Advanced"});
}

TEST(KwhostPictures, PropertiesPagesOfThePclSampleLookAsReviewed) {
    CheckPictures("properties 'KW-MF4500 PCL'", {"page-Configuration", "page-Device_Settings"});
}

// The watermark tab with a predefined watermark picked (its preview), and the layout tab's
// summary of it.
TEST(KwhostPictures, WatermarkAndLayoutTabsLookAsReviewed) {
    CheckPictures(std::string("preferences 'KW-MF4500 PS' --script '") + KWPF_PROPSHEET_DATA + "/wm_pictures.txt'",
                  {"watermark-tab-draft", "layout-tab-draft"});
}

// The Paper/Output and Basic tabs as a script changes them: the paper and finishing summaries,
// the finisher picture, the output method with its details button, the saved-setting list with
// its changed mark and the output colour.
TEST(KwhostPictures, PaperOutputAndBasicTabsFollowAScriptAsReviewed) {
    CheckPictures(std::string("preferences 'KW-MF4500 PS' --script '") + KWPF_HOST_DATA + "/prefs_paperout_ps.txt'",
                  {"paperoutput-start", "paperoutput-changed", "basic-changed"});
}

}  // namespace
#endif
