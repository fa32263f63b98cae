// The separator page list: its codes, what it stores and what it shows again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlfixture.h"
#include "finishing/separators.h"

namespace KwFinTest {
namespace {

// Checks the separator list first as plain parsing, then as a binding over stored settings. The
// table test compares both the returned code and the pages left in the vector. The fixture test
// takes one binding through SetText, WriteValue and ReadValue and reads the settings back from
// data_. Its steps build on each other, as each starts from what the last successful write stored.
struct ParseCase {
    const char16_t* text;
    int code;
    std::vector<int> pages;
};

TEST(SeparatorList, Codes) {
    // Empty fields are skipped, but commas alone give 1. A space, dash or letter gives 2 and no
    // pages. A number outside 2 to 9999 gives 3 and keeps the pages before it, so "5,10000,7"
    // leaves 5. A 21st page gives 4.
    const ParseCase cases[] = {
        {u"", 0, {}},
        {u"25,3,10", 0, {25, 3, 10}},
        {u"3,,5,", 0, {3, 5}},
        {u",4", 0, {4}},
        {u"4,4", 0, {4, 4}},
        {u"3, 10", 2, {}},
        {u"3-5", 2, {}},
        {u"x", 2, {}},
        {u",", 1, {}},
        {u",,,", 1, {}},
        {u"1", 3, {}},
        {u"5,10000,7", 3, {5}},
        {u"9999", 0, {9999}},
        {u"2", 0, {2}},
        {u"0002", 0, {2}},
        {u"3,99999999999999999999999", 3, {3}},
        {u"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 0,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {u"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", 4,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
    };
    for (const ParseCase& c : cases) {
        // The leftover 99 shows that the parser empties the vector, even when it rejects the text.
        std::vector<int> pages{99};
        EXPECT_EQ(Kwpf::ParseSeparatorLocations(c.text, pages), c.code)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(pages, c.pages);
    }
}

class SeparatorStore : public KwCtlTest::ControlFixture {
protected:
    std::vector<int> Stored() {
        std::vector<int> values;
        for (const std::string& name : Kwpf::SeparatorLocationSettings()) {
            // Where a read fails without setting v, -1 marks the slot, which no expected list
            // contains.
            int v = -1;
            EXPECT_EQ(data_.GetOptionInt(name, v), S_OK) << name;
            values.push_back(v);
        }
        return values;
    }
};

TEST_F(SeparatorStore, WritesSortedAndShowsAgain) {
    Kwpf::CDspInfo_SeparatorLocations binding(&data_, nullptr);
    binding.SetText(u"25,3,10");
    ASSERT_TRUE(binding.WriteValue());
    // Unused slots hold 0: three pages leave seventeen zeros behind them.
    std::vector<int> expected(20, 0);
    expected[0] = 3;
    expected[1] = 10;
    expected[2] = 25;
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(Kwpf::FormatSeparatorLocations(Kwpf::SeparatorLocationSettings(), &data_), u"3,10,25");

    // A typed text stays; an empty one takes the stored list.
    binding.SetText(u"7");
    EXPECT_FALSE(binding.ReadValue());
    EXPECT_EQ(binding.GetText(), u"7");
    binding.SetText(u"");
    EXPECT_TRUE(binding.ReadValue());
    EXPECT_EQ(binding.GetText(), u"3,10,25");

    binding.SetText(u"4,4");
    ASSERT_TRUE(binding.WriteValue());
    expected.assign(20, 0);
    expected[0] = expected[1] = 4;
    EXPECT_EQ(Stored(), expected);

    binding.SetText(u"1,5");
    EXPECT_FALSE(binding.WriteValue()) << "an invalid list writes nothing";
    // Still compared with 4,4 from the write before.
    EXPECT_EQ(Stored(), expected);

    binding.SetText(u"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21");
    ASSERT_TRUE(binding.WriteValue());
    // Twenty pages fill each slot, so the last holds a page and not a 0.
    EXPECT_EQ(Stored().back(), 21);

    binding.SetText(u"");
    ASSERT_TRUE(binding.WriteValue());
    EXPECT_EQ(Stored(), std::vector<int>(20, 0));
    // Unlike the typed 7 above, this text does not survive, because the stored list is now all
    // zeros.
    binding.SetText(u"9");
    EXPECT_TRUE(binding.ReadValue()) << "an all-zero list clears the text";
    EXPECT_EQ(binding.GetText(), u"");
}

}  // namespace
}  // namespace KwFinTest
