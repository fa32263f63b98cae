// The booklet subset limit over the sample printer's data manager.
#include <gtest/gtest.h>

#include "datamgrfixture.h"
#include "finishing/subsetlimit.h"

namespace {

// Checks the booklet subset limit against settings held by the fixture's data manager. SetBooklet
// writes a complete fold-and-staple booklet of custom subsets, and a row may then break one of
// those conditions before Kwpf::IsSheetsPerSubsetsOverMax is asked. Settings persist between the
// rows of a test, so each row there rewrites all of them first.
class SubsetLimitTest : public KwMgrTest::DataMgrFixture {
protected:
    void Set(const std::string& feature, const std::string& option) {
        // A failed ASSERT leaves only this helper: the test is marked failed, but its remaining
        // lines still run.
        ASSERT_EQ(dm_.SetOptionString(feature, option), S_OK) << feature << "=" << option;
    }
    void SetBooklet(const std::string& max, const std::string& sheets) {
        Set("PageLayout", "Booklet");
        Set("Divide", "CustomSubsets");
        Set("BookletFinishing", "FoldAndStaple");
        Set("MaxBookletNumber", max);
        Set("SheetsPerSubsets", sheets);
    }
};

TEST_F(SubsetLimitTest, MaximumIsTheNumberAfterTheLastUnderscore) {
    struct Case {
        const char* option;
        int max;
    } cases[] = {{"Max_5", 5}, {"Max_10", 10}, {"Max_15", 15}};
    for (const Case& c : cases) {
        Set("MaxBookletNumber", c.option);
        EXPECT_EQ(Kwpf::GetMaxBookletNumber(&dm_), c.max) << c.option;
    }
}

TEST_F(SubsetLimitTest, OverTheMaximumOnlyWithBookletCustomSubsetsAndFoldAndStaple) {
    struct Case {
        const char* feature;  // changed after the booklet settings, or nullptr
        const char* option;
        const char* max;
        const char* sheets;
        bool over;
    } cases[] = {
        {nullptr, nullptr, "Max_10", "15", true},
        {nullptr, nullptr, "Max_10", "10", false},  // equal is allowed
        {nullptr, nullptr, "Max_15", "20", true},
        {nullptr, nullptr, "Max_15", "5", false},
        {"PageLayout", "Poster", "Max_5", "20", false},
        {"Divide", "AutoSubsets", "Max_5", "20", false},
        {"BookletFinishing", "Fold", "Max_5", "20", false},
        {"BookletFinishing", "Off", "Max_5", "20", false},
    };
    for (const Case& c : cases) {
        SetBooklet(c.max, c.sheets);
        // Written last, because SetBooklet sets the same features. With "Poster", 20 sheets
        // against "Max_5" is still not over, since the layout alone rules the limit out.
        if (c.feature) Set(c.feature, c.option);
        EXPECT_EQ(Kwpf::IsSheetsPerSubsetsOverMax(&dm_), c.over)
            << (c.feature ? c.feature : "-") << " " << c.max << " " << c.sheets;
    }
}

TEST_F(SubsetLimitTest, NoDataManagerIsNeverOver) {
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(nullptr), 0);
    EXPECT_FALSE(Kwpf::IsSheetsPerSubsetsOverMax(nullptr));
}

}  // namespace
