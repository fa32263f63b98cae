// The bindings of the layout tab's choices over the sample printer's data manager: the
// page-layout buttons never offer the booklet and keep it while the booklet switch is on; the
// image orders get their 2-up captions.
#include <gtest/gtest.h>

#include "datamgrfixture.h"
#include "watermarktab/layoutchoice.h"

namespace {

// Runs the page-layout and image-order bindings against the fixture's data manager and compares
// what they offer, show and store with the settings read straight from that manager. Each test
// first attaches a binding to its feature with SetFeature and then works by option position, as
// the tab's buttons do. Option names are turned into positions by a search, so the tests need not
// know where an option stands in the list. The data manager is shared by the bindings within a
// test, so a setting written for one case is still there when the next begins.
class LayoutChoiceTest : public KwMgrTest::DataMgrFixture {
protected:
    std::string Setting(const std::string& feature) {
        std::string value;
        dm_.GetOptionString(feature, value);
        return value;
    }
    // A name that is not offered gives 99 rather than a position. Tests that assert against 99
    // stop there instead of carrying on with an option that does not exist.
    static unsigned IndexOf(Kwpf::CDspInfo& info, const std::string& option) {
        for (unsigned i = 0; i < info.GetOptionCount(); ++i) {
            if (info.GetOptionName(i) == option) return i;
        }
        return 99;
    }
};

TEST_F(LayoutChoiceTest, PageLayoutOffersEveryLayoutButTheBooklet) {
    Kwpf::CDspInfo_PageLayout info(&dm_, nullptr);
    ASSERT_TRUE(info.SetFeature("PageLayout"));
    EXPECT_FALSE(info.SetFeature("PageLayout")) << "the same feature again changes nothing";
    std::vector<std::string> all;
    ASSERT_EQ(dm_.EnumOptions("PageLayout", all, 0), S_OK);
    std::vector<std::string> shown;
    for (unsigned i = 0; i < info.GetOptionCount(); ++i) {
        shown.push_back(info.GetOptionName(i));
        std::u16string title;
        dm_.GetOptionDisplayNameW("PageLayout", shown.back(), title);
        EXPECT_EQ(info.GetOptionTitle(i), title);
    }
    std::vector<std::string> expected;
    // Filtering the full list keeps its order, so the comparison fails on a reordered button as
    // well as on a missing or extra one.
    for (const std::string& option : all) {
        if (option != "Booklet") expected.push_back(option);
    }
    EXPECT_EQ(shown, expected);
}

TEST_F(LayoutChoiceTest, PageLayoutFollowsTheSettingAndShowsTheFirstButtonForTheBooklet) {
    Kwpf::CDspInfo_PageLayout info(&dm_, nullptr);
    ASSERT_TRUE(info.SetFeature("PageLayout"));
    const unsigned poster = IndexOf(info, "Poster");
    ASSERT_NE(poster, 99u);
    struct Case {
        const char* setting;
        unsigned index;
        bool changed;
    };
    // The rows run in order on one binding, and each relies on the index the row before left.
    // Poster again reports no change; Booklet has no button, so the index drops to 0; None is
    // itself at 0, so going there from Booklet reports no change although the setting differs.
    const Case cases[] = {{"Poster", poster, true}, {"Poster", poster, false}, {"Booklet", 0, true}, {"None", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_EQ(dm_.SetOptionString("PageLayout", c.setting), S_OK);
        EXPECT_EQ(info.ReadValue(), c.changed);
        EXPECT_EQ(info.GetCurrentIndex(), c.index);
    }
}

TEST_F(LayoutChoiceTest, WritingKeepsTheBookletWhileTheBookletSwitchIsOn) {
    struct Case {
        const char* booklet;
        const char* before;
        const char* chosen;
        bool written;
        const char* after;
    };
    const Case cases[] = {
        {"On", "None", "Poster", true, "Booklet"},
        {"On", "Booklet", "None", true, "Booklet"},
        {"Off", "Booklet", "Poster", true, "Poster"},
        {"Off", "Poster", "Poster", false, "Poster"},
        {"Off", "Poster", "None", true, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.booklet << " " << c.before << " " << c.chosen);
        // A new binding for each row keeps the index chosen in the previous row out of this one.
        Kwpf::CDspInfo_PageLayout info(&dm_, nullptr);
        ASSERT_TRUE(info.SetFeature("PageLayout"));
        ASSERT_EQ(dm_.SetOptionString("BookletLayout", c.booklet), S_OK);
        ASSERT_EQ(dm_.SetOptionString("PageLayout", c.before), S_OK);
        info.SetCurrentIndex(IndexOf(info, c.chosen));
        // The result does not say that the stored text differs: with the switch on, choosing None
        // over Booklet returns true and the setting still reads Booklet.
        EXPECT_EQ(info.WriteValue(), c.written);
        EXPECT_EQ(Setting("PageLayout"), c.after);
    }
}

TEST_F(LayoutChoiceTest, TheHorizontalOrdersHaveCaptionsOfTheirOwnForTwoPagesASheet) {
    Kwpf::CDspInfo_ImageOrder info(&dm_, u"Two left to right", u"Two right to left");
    ASSERT_TRUE(info.SetFeature("ImageOrder"));
    struct Case {
        const char* multipleUp;
        const char* option;
        bool ownCaption;
        const char16_t* caption;
    };
    const Case cases[] = {
        {"2Up", "Regular_Horz", true, u"Two left to right"},
        {"2Up", "Converse_Horz", true, u"Two right to left"},
        {"2Up", "Regular_Vert", false, nullptr},
        {"4Up", "Regular_Horz", false, nullptr},
        {"4Up", "Converse_Horz", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multipleUp << " " << c.option);
        // The binding gets no refresh after this, so its captions have to follow MultipleUp as it
        // stands when the title is asked for. Regular_Horz is "Two left to right" at 2Up and takes
        // the data manager's display name again at 4Up.
        ASSERT_EQ(dm_.SetOptionString("MultipleUp", c.multipleUp), S_OK);
        const unsigned index = IndexOf(info, c.option);
        ASSERT_NE(index, 99u);
        std::u16string own;
        dm_.GetOptionDisplayNameW("ImageOrder", c.option, own);
        EXPECT_EQ(info.GetOptionTitle(index), c.ownCaption ? std::u16string(c.caption) : own);
    }
}

}  // namespace
