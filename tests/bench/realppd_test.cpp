// The description benchmark compares with real PPDs near in size, several makers' where there are
// many, and with none when no real PPD comes near.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "realppd.h"

namespace {

namespace fs = std::filesystem;

class RealPpdTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kwbench-ppd-" + std::to_string(::getpid()));
        fs::create_directories(folder / "vendor");
        Write(folder / "small.ppd", std::string(1000, 'a'));
        Write(folder / "vendor" / "mid.ppd", std::string(2000, 'b'));
        // A compressed PPD: its size is the trailer's, not the file's.
        std::string gz = "\x1f\x8b";
        gz += std::string(40, 'z');
        gz += std::string("\x88\x13\x00\x00", 4);  // 5000
        Write(folder / "vendor" / "big.ppd.gz", gz);
        Write(folder / "notes.txt", std::string(5000, 'c'));
        Write(folder / "fake.ppd.gz", std::string(5100, 'd'));  // named so, but not gzip
    }
    void TearDown() override { fs::remove_all(folder); }
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path folder;
};

TEST_F(RealPpdTest, FindsPlainAndCompressedPpdsAtAnyDepth) {
    const auto ppds = KwBench::FindRealPpds(folder.string());
    ASSERT_EQ(ppds.size(), 3u);
    const KwBench::RealPpd* big = KwBench::LargestPpd(ppds);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(fs::path(big->path).filename(), "big.ppd.gz");
    EXPECT_EQ(big->bytes, 5000u);
    EXPECT_TRUE(big->compressed);
}

TEST_F(RealPpdTest, TakesThoseWithinTheTolerance) {
    const auto ppds = KwBench::FindRealPpds(folder.string());
    struct Case {
        uint64_t bytes;
        const char* expected;  // null: none is near enough
    } cases[] = {{1900, "mid.ppd"}, {2150, "mid.ppd"}, {1050, "small.ppd"}, {3500, nullptr},
                 {5400, "big.ppd.gz"}, {5600, nullptr}, {100, nullptr}};
    for (const Case& c : cases) {
        const auto near = KwBench::PpdsNear(ppds, c.bytes, 0.10, 5);
        if (!c.expected) {
            EXPECT_TRUE(near.empty()) << c.bytes;
        } else {
            ASSERT_EQ(near.size(), 1u) << c.bytes;
            EXPECT_EQ(fs::path(near[0].path).filename(), c.expected) << c.bytes;
        }
    }
}

// Of many near ones, the sample is spread over all of them in path order, not the first few:
// twelve makers' PPDs of nearly one size, four taken.
TEST(RealPpd, ASampleSpreadsOverTheMakers) {
    std::vector<KwBench::RealPpd> ppds;
    for (int maker = 11; maker >= 0; --maker) {
        ppds.push_back({"/ppd/maker" + std::string(1, char('a' + maker)) + ".ppd", uint64_t(10000 + maker), false});
    }
    ppds.push_back({"/ppd/far.ppd", 20000, false});
    std::vector<std::string> taken;
    for (const KwBench::RealPpd& ppd : KwBench::PpdsNear(ppds, 10000, 0.10, 4)) taken.push_back(ppd.path);
    EXPECT_EQ(taken, (std::vector<std::string>{"/ppd/makera.ppd", "/ppd/makerd.ppd", "/ppd/makerg.ppd", "/ppd/makerj.ppd"}));
    EXPECT_EQ(KwBench::PpdsNear(ppds, 10000, 0.10, 20).size(), 12u);
}

TEST(RealPpd, AMissingFolderHasNone) {
    EXPECT_TRUE(KwBench::FindRealPpds("/nonexistent/kwbench/ppd").empty());
    EXPECT_EQ(KwBench::LargestPpd({}), nullptr);
}

}  // namespace
