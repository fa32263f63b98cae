// The predefined watermarks: the sample's list through the configuration plug-in's data
// manager, the font constants, and lists kept per description.
#include <gtest/gtest.h>

#include <cstring>

#include "../manager/datamgrfixture.h"
#include "watermark/wmpredef.h"
#include "wmfakedatamgr.h"

namespace {

using namespace Kwpf;

// Two sources feed the same list class: the fixture's dm_ for the sample's entries, and a
// FakeWmDataMgr whose options, attributes and defaults are filled by hand. The list takes its
// names when it is built; LoadIntoSettings then finds an entry by name and writes its keywords, or
// the defaults behind them, into the wm settings of the manager it is given. The tests therefore
// load first and read the settings back afterwards, the font as one binary LOGFONTW.
class PreDefSampleTest : public KwMgrTest::DataMgrFixture {
protected:
    // EXPECT is used because ASSERT can only stand in a function that returns void. A failed read
    // names the feature, and the test goes on with whatever the string holds.
    std::string Value(const std::string& feature) {
        std::string value;
        EXPECT_EQ(dm_.GetOptionString(feature, value), S_OK) << feature;
        return value;
    }
    std::u16string Wide(const std::string& feature) {
        std::u16string value;
        EXPECT_EQ(dm_.GetOptionW(feature, value), S_OK) << feature;
        return value;
    }
    LOGFONTW Font() {
        LOGFONTW font{};
        BYTE bytes[sizeof font] = {};
        // The size goes in as the room in the buffer. The record is then copied out with memcpy,
        // since a byte array need not be aligned for a LOGFONTW.
        DWORD size = sizeof bytes;
        EXPECT_EQ(dm_.GetOptionValue("wmLogfont", bytes, &size), S_OK);
        std::memcpy(&font, bytes, sizeof font);
        return font;
    }
};

TEST_F(PreDefSampleTest, ListsTheSampleInOrderWithTheFirstEntryOfANameWinning) {
    CWaterMarkPreDef list(&dm_);
    const std::vector<std::u16string> expected = {u"Confidential", u"Draft", u"Printed on", u"Logo", u"Plain"};
    EXPECT_EQ(list.GetNames(), expected);
    EXPECT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list.GetCapacity(), 5u);
    EXPECT_TRUE(list.Contains(u"Draft"));
    EXPECT_FALSE(list.Contains(u"draft"));
    // Names are matched case-sensitively, so this load fails although "Draft" is in the list.
    EXPECT_EQ(list.LoadIntoSettings(&dm_, u"draft"), E_FAIL);

    ASSERT_EQ(list.LoadIntoSettings(&dm_, u"Draft"), S_OK);
    EXPECT_EQ(Wide("wmName"), u"Draft");
    EXPECT_EQ(Wide("wmText"), u"DRAFT");  // not the second entry's text
    EXPECT_EQ(Value("wmType"), "Text");
    EXPECT_EQ(Value("wmColor"), "255");
    EXPECT_EQ(Value("wmAngle"), "30");
    EXPECT_EQ(Value("wmDensity"), "80");
    EXPECT_EQ(Value("wmBorder"), "Square");
    const LOGFONTW font = Font();
    EXPECT_EQ(font.lfHeight, 48);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_EQ(font.lfOutPrecision, 4);
    EXPECT_EQ(font.lfClipPrecision, 16);
    EXPECT_EQ(font.lfQuality, 2);
    // 34 is VARIABLE_PITCH (2) combined with FF_SWISS (32).
    EXPECT_EQ(font.lfPitchAndFamily, 34);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Sans");
}

TEST_F(PreDefSampleTest, MissingKeywordsTakeTheDescriptionDefaults) {
    CWaterMarkPreDef list(&dm_);
    ASSERT_EQ(list.LoadIntoSettings(&dm_, u"Printed on"), S_OK);
    EXPECT_EQ(Value("wmType"), "TimeStamp");
    EXPECT_EQ(Value("wmTimeFormat"), "DateTimeAndTimeZone");
    EXPECT_EQ(Value("wmHorizontal"), "-50");
    LOGFONTW font = Font();
    // No FW_ name stands for 650: a plain decimal number is taken as the weight unchanged.
    EXPECT_EQ(font.lfWeight, 650);
    EXPECT_EQ(font.lfItalic, 0);           // "true" in lower case
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfPitchAndFamily, 0);   // blanks around the "|" are part of the names

    // Loading over the previous entry shows that defaults are written too: wmType goes from
    // TimeStamp back to Text instead of staying.
    ASSERT_EQ(list.LoadIntoSettings(&dm_, u"Plain"), S_OK);
    EXPECT_EQ(Wide("wmName"), u"Plain");
    EXPECT_EQ(Value("wmType"), "Text");    // the defaults of the wm settings
    EXPECT_EQ(Wide("wmText"), u"DRAFT");
    EXPECT_EQ(Value("wmAngle"), "45");
    EXPECT_EQ(Value("wmPosition"), "Center");
    EXPECT_EQ(Value("wmRepeatOnWholePage"), "Off");
    // A font keyword has no default: the entry's font is all zeros, which the model's font
    // setting takes as its own default font.
    font = Font();
    EXPECT_EQ(font.lfHeight, 72);
}

TEST(PreDefConstants, NamesOrDecimalNumbers) {
    KwWmTest::FakeWmDataMgr dm;
    CWaterMarkPreDef list(&dm);
    EXPECT_EQ(list.GetCount(), 0u);  // no list in the description
    // Names must match in full and in case. Text that is neither a known name nor a decimal number
    // gives 0, so a caller can't tell it from a real 0.
    const std::pair<const char*, int32_t> constants[] = {
        {"FW_BOLD", 700}, {"650", 650},          {"bold", 0},          {"0x10", 0},
        {"FW_HEAVY", 900}, {"CLIP_DFA_OVERRIDE", 64}, {"OEM_CHARSET", 255}, {"FF_DECORATIVE", 80},
        {"CLEARTYPE_QUALITY", 5}, {"OUT_PS_ONLY_PRECIS", 10}, {"", 0},
    };
    for (const auto& [text, value] : constants) EXPECT_EQ(list.ParseConstant(text), value) << text;
    // The text is split at each "|" and the parts are combined: 16, 32 and 1 give 49. Empty parts
    // add nothing, so "||FF_ROMAN|" stays 16.
    const std::pair<const char*, int32_t> flags[] = {
        {"VARIABLE_PITCH|FF_SWISS", 34}, {"VARIABLE_PITCH | FF_SWISS", 0}, {"||FF_ROMAN|", 16},
        {"CLIP_LH_ANGLES|CLIP_TT_ALWAYS|1", 49}, {"", 0},
    };
    for (const auto& [text, value] : flags) EXPECT_EQ(list.ParseFlags(text), value) << text;
}

TEST(PreDefKeywords, EntryThenDefaultThenEmpty) {
    KwWmTest::FakeWmDataMgr dm;
    // These are entry keys, not watermark names: the GetKeyword calls take "A", while
    // LoadIntoSettings takes its *Name: value, "Alpha".
    dm.options["WaterMarkDefaultList"] = {"A", "NoName", "B"};
    dm.attributes = {{"WaterMarkDefaultList/A/*Name:", "Alpha"},
                     {"WaterMarkDefaultList/A/*Color:", "0x00FF00"},
                     {"WaterMarkDefaultList/A/*FontItalic:", "true"},
                     {"WaterMarkDefaultList/B/*Name:", "Beta"},
                     {"WaterMarkDefaultList/B/*FontFaceName:", std::string(40, 'F')}};
    dm.defaults = {{"wmAngle", "15"}, {"wmText", "Fallback"}};
    CWaterMarkPreDef list(&dm);
    EXPECT_EQ(list.GetNames(), (std::vector<std::u16string>{u"Alpha", u"Beta"}));  // an entry without a name is skipped
    EXPECT_EQ(list.GetKeywordInt(&dm, "A", "*Color:"), 0);  // decimal only
    // Entry A has no *Angle: attribute, so the default filed under the setting's name, wmAngle,
    // supplies 15.
    EXPECT_EQ(list.GetKeywordInt(&dm, "A", "*Angle:"), 15);
    EXPECT_EQ(list.GetKeywordText(&dm, "A", "*Position:"), "");
    EXPECT_EQ(list.GetKeywordWText(&dm, "A", "*Text:"), u"Fallback");
    EXPECT_FALSE(list.GetKeywordBool(&dm, "A", "*FontItalic:"));
    LOGFONTW font;
    // The record goes in uninitialised, so ReadLogFont has to end the face name itself: the field
    // holds 32 units, which leaves 31 of the 40 letters and the closing zero.
    list.ReadLogFont(&dm, "B", font);
    EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(31, u'F'));  // cut to the record

    ASSERT_EQ(list.LoadIntoSettings(&dm, u"Alpha"), S_OK);
    EXPECT_EQ(dm.mgr.values["wmName"], "Alpha");
    EXPECT_EQ(dm.mgr.values["wmAngle"], "15");
    EXPECT_EQ(dm.mgr.values["wmText"], "Fallback");
    EXPECT_EQ(dm.mgr.values["wmColor"], "0");
}

// Each description keeps its own list; a printer of another description in the same process
// does not see the first one's watermarks.
TEST_F(PreDefSampleTest, ListsAreKeptPerDescription) {
    CWaterMarkPreDef* first = CWaterMarkPreDef::GetInstance(&dm_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCount(), 5u);
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"Other", "KW-P2000"));
    KwWmTest::FakeWmDataMgr other;
    other.printer = Open(u"Other");
    ASSERT_NE(other.printer, nullptr);
    CWaterMarkPreDef* second = CWaterMarkPreDef::GetInstance(&other);
    EXPECT_NE(second, first);
    // The fake manager offers no list; a list shared with dm_ would count 5 here.
    EXPECT_EQ(second->GetCount(), 0u);
    // Creating the second list neither replaces nor moves the first, so a pointer obtained earlier
    // stays valid.
    EXPECT_EQ(CWaterMarkPreDef::GetInstance(&dm_), first);
}

}  // namespace
