// The saved-setting list of the Paper/Output tab on a printer whose administrator fixed a setting:
// a load never changes the fixed setting, says so once, and writes nothing back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "samplefixture.h"

namespace {

using namespace KwPageTest;

constexpr const char16_t* kLockedText = u"Some settings are fixed by your administrator and were left unchanged.";

// A customised driver whose administrator fixed the colour balance at Neutral.
const char kLockedBalance[] = R"(*PDCTID: "ADM-0112"

*Feature: ColorBalance
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Neutral
}
)";

class FavoriteListLockedTest : public SampleDialogTest {
protected:
    FavoriteListLockedTest() { descriptionOverlay_ = kLockedBalance; }
};

TEST_F(FavoriteListLockedTest, ALoadKeepsTheFixedSettingAndSaysSoOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::u16string>> stored;  // the entry "Mine"
        std::vector<std::pair<std::string, std::string>> ruleChanges; // the rules at the opening
        bool refused;                                                 // message 112 expected
        const char16_t* storedBalance;                                // the entry's values afterwards
        const char16_t* storedPaper;
    } cases[] = {
        {"fixed value differs", {{"ColorBalance", u"Warm"}, {"PaperSize", u"A5"}}, {}, true, u"Warm", u"A5"},
        {"fixed value kept", {{"ColorBalance", u"Neutral"}, {"PaperSize", u"A5"}}, {}, false, u"<default>", u"A5"},
        // The refusal stands in for the question about the rules' changes: the changes are made,
        // the entry is not asked about and not rewritten.
        {"fixed value differs, rules change the paper", {{"ColorBalance", u"Warm"}}, {{"PaperSize", "A5"}}, true,
         u"Warm", u"<default>"},
    };
    for (const Case& c : cases) {
        Kwpf::CUICmd_Favorite(&data_).Delete(u"Mine");
        SaveUserEntry(u"Mine", c.stored);
        Set("PaperSize", "A4");
        ASSERT_EQ(Setting("ColorBalance"), "Neutral") << c.name;
        KwPlat::ClearMessageBoxes();
        data_.openChanges = c.ruleChanges;
        Choose(u"Mine");
        const auto boxes = KwPlat::GetMessageBoxes();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0].caption, u"Saved Settings") << c.name;
            EXPECT_EQ(boxes[0].text, kLockedText) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name;
        }
        EXPECT_EQ(Setting("ColorBalance"), "Neutral") << c.name;
        EXPECT_EQ(Setting("PaperSize"), "A5") << c.name;
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), u"Mine") << c.name;
        // The entry keeps what it held: a refused load writes nothing back.
        EXPECT_EQ(Stored(u"Mine", "ColorBalance"), c.storedBalance) << c.name;
        EXPECT_EQ(Stored(u"Mine", "PaperSize"), c.storedPaper) << c.name;
    }
}

TEST_F(FavoriteListLockedTest, EveryLoadOfARefusedEntrySaysSoAgain) {
    SaveUserEntry(u"Warm", {{"ColorBalance", u"Warm"}});
    Choose(u"Warm");
    Choose(u"Standard");
    Choose(u"Warm");
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kLockedText);
    EXPECT_EQ(Setting("ColorBalance"), "Neutral");
}

}  // namespace
