/*
 * Tests how a typed page list is read and judged. ParsePageRanges turns the text into first and
 * last pages and accepts nearly anything, leaving limits and order to others. CheckPageList
 * returns a code for the first problem it meets, after an optional check of the characters a
 * feature allows, and GetPageListMessage turns such a code into the numbers of a caption and a
 * text. The tests are mostly tables of input and expected result.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/charcheck.h"
#include "specialpages/sppagelist.h"

namespace {

using namespace Kwpf;

// Ranges include both ends. chained is the expected return value: true when a finished range is
// followed directly by another hyphen.
struct RangeCase {
    const char* text;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    bool chained;
};

TEST(SPPageListTest, ParsesItemsWordsAndRanges) {
    const int32_t S = kSPOpenStart;
    // Stands for a missing last page, and is also what a number too large for 32 bits is read as.
    const int32_t E = kSPOpenEnd;
    // Blanks around a hyphen do not split a range, but an unknown character does: "3x-4" gives 3
    // and an open range up to 4. In "1-3-5" the range 1-3 is complete, so the second hyphen starts
    // a new one without a first page. "7-5" stays reversed here; CheckPageList is what rejects it.
    const RangeCase cases[] = {
        {"5 - 9", {{5, 9}}, false},
        {"2 4 6", {{2, 2}, {4, 4}, {6, 6}}, false},
        {"1, 3, 5-7", {{1, 1}, {3, 3}, {5, 7}}, false},
        {"10-", {{10, E}}, false},
        {"-5", {{S, 5}}, false},
        {"1-3-5", {{1, 3}, {S, 5}}, true},
        {"5--7", {{5, E}, {S, 7}}, false},
        {"-", {{S, E}}, false},
        {"--", {{S, E}, {S, E}}, false},
        {" ,, ", {}, false},
        {"", {}, false},
        {"7-5", {{7, 5}}, false},
        // Unknown characters only separate, so the parser always ends.
        {"a5b", {{5, 5}}, false},
        {"3x-4", {{3, 3}, {S, 4}}, false},
        {"+2\t8", {{2, 2}, {8, 8}}, false},
        // Too large for 32 bits: the largest number.
        {"99999999999", {{E, E}}, false},
    };
    for (const RangeCase& c : cases) {
        // A new vector for each case, because the parser appends.
        std::vector<SPPageRange> ranges;
        EXPECT_EQ(ParsePageRanges(c.text, ranges), c.chained) << c.text;
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const SPPageRange& r : ranges) got.emplace_back(r.first, r.last);
        EXPECT_EQ(got, c.ranges) << c.text;
    }
}

TEST(SPPageListTest, ParserAppendsToTheRanges) {
    std::vector<SPPageRange> ranges(1, SPPageRange{42, 42});
    ParsePageRanges("1", ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].first, 42);
}

struct CheckCase {
    const char16_t* text;
    int32_t min;
    int32_t max;
    int code;
};

TEST(SPPageListTest, CheckCodesAndLimits) {
    // One part between commas may have one open end: "-5 10-" has two and fails, while "-5, 10-"
    // passes. A lone "-" has no number at all, but in "5, -" a number exists, so its two open ends
    // are reported instead. 4294967297 is 2^32 + 1 and would pass as page 1 if it wrapped.
    const CheckCase cases[] = {
        {u"", 1, 999, SP_PAGES_OK},
        {u" , - ,", 1, 999, SP_PAGES_NO_NUMBER},
        {u"1-3-5", 1, 999, SP_PAGES_BAD_CHARACTER},
        {u"0", 1, 999, SP_PAGES_OUT_OF_RANGE},
        {u"1000", 1, 999, SP_PAGES_OUT_OF_RANGE},
        {u"1", 1, 999, SP_PAGES_OK},
        {u"999", 1, 999, SP_PAGES_OK},
        {u"1, 3, 5-7", 1, 999, SP_PAGES_OK},
        {u"7-5", 1, 999, SP_PAGES_REVERSED},
        {u"-5", 1, 999, SP_PAGES_OK},
        {u"10-", 1, 999, SP_PAGES_OK},
        {u"-5 10-", 1, 999, SP_PAGES_TWO_OPEN_ENDS},
        {u"-5, 10-", 1, 999, SP_PAGES_OK},
        {u"-", 1, 999, SP_PAGES_NO_NUMBER},
        {u"5, -", 1, 999, SP_PAGES_TWO_OPEN_ENDS},
        {u"5--7", 1, 999, SP_PAGES_TWO_OPEN_ENDS},
        {u"5 - 9", 1, 999, SP_PAGES_OK},
        // The first failing number ends the check.
        {u"0 7-5", 1, 999, SP_PAGES_OUT_OF_RANGE},
        // Beyond 32 bits is out of range, not wrapped into it.
        {u"4294967297", 1, 2147483647, SP_PAGES_OUT_OF_RANGE},
        {u"99999999999999999999", 1, 2147483647, SP_PAGES_OUT_OF_RANGE},
        // Characters the page syntax does not know.
        {u"1a", 1, 999, SP_PAGES_BAD_CHARACTER},
        {u"1\t2", 1, 999, SP_PAGES_BAD_CHARACTER},
        {u"+3", 1, 999, SP_PAGES_BAD_CHARACTER},
        {u"\u0661", 1, 999, SP_PAGES_BAD_CHARACTER},
        // A feature without a highest page has the maximum 0.
        {u"1", 0, 0, SP_PAGES_OUT_OF_RANGE},
        {u"0", 0, 0, SP_PAGES_OK},
    };
    for (const CheckCase& c : cases) {
        // Without a checker only the page syntax and the limits count.
        EXPECT_EQ(CheckPageList(c.text, nullptr, c.min, c.max), c.code)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

// The characters the description allows for a page list: digits and the blank only.
class DigitsAndBlank : public ICharCheckSource {
public:
    HRESULT GetOptionString(const std::string&, std::string&) override { return E_FAIL; }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        if (feature != "InsertPages" || attribute != "*MinMaxSb:") return E_FAIL;
        // Each entry is a lowest and a highest character code: 0x20 is the blank, 0x30 to 0x39 are
        // the digits.
        values.insert(values.end(), {"0x20,0x20", "0x30,0x39"});
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string&, const std::string&, const std::string&,
                                   std::vector<std::string>&) override {
        return E_FAIL;
    }
};

TEST(SPPageListTest, TheFeaturesCharacterCheckComesFirst) {
    DigitsAndBlank source;
    // The checker gets the address of source, which is declared first and so is destroyed after
    // it.
    CCheckStringCode checker(&source, "InsertPages");
    EXPECT_EQ(CheckPageList(u"1 2", &checker, 1, 999), SP_PAGES_OK);
    // The comma passes the page syntax but not the feature's characters; 0 is not looked at.
    EXPECT_EQ(CheckPageList(u"0,1", &checker, 1, 999), SP_PAGES_BAD_CHARACTER);
    // Without the comma the same 0 gets as far as the limits and fails there.
    EXPECT_EQ(CheckPageList(u"0", &checker, 1, 999), SP_PAGES_OUT_OF_RANGE);
}

TEST(SPPageListTest, MessagesOfTheCodes) {
    const std::map<int, std::pair<UINT, UINT>> expected = {
        {1, {4051, 4052}}, {2, {4051, 4052}}, {3, {4051, 4052}}, {4, {4053, 4054}}, {5, {4055, 4056}}};
    // Runs past both ends of the known codes: -1, 0 and 6 must return false. Codes 1 to 3 share
    // one message.
    for (int code = -1; code <= 6; ++code) {
        UINT caption = 0;
        UINT text = 0;
        auto it = expected.find(code);
        EXPECT_EQ(GetPageListMessage(code, caption, text), it != expected.end()) << code;
        if (it != expected.end()) {
            EXPECT_EQ(caption, it->second.first);
            EXPECT_EQ(text, it->second.second);
        }
    }
}

}  // namespace
