// Page lists typed for inserts and exceptions ("1, 3, 5-7", "2 4 6", "10-"): the parser that
// turns one into page ranges and the check that accepts or refuses a typed list.
#pragma once
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Kwpf {

class CCheckStringCode;

// First and last page; an open start is INT32_MIN, an open end INT32_MAX.
struct SPPageRange {
    int32_t first = 0;
    int32_t last = 0;
};
constexpr int32_t kSPOpenStart = INT32_MIN;
constexpr int32_t kSPOpenEnd = INT32_MAX;

// Appends the ranges of the text, in text order. Commas separate items, blanks separate ranges
// inside an item, blanks around a hyphen do not count. True when a range is followed directly
// by a hyphen ("1-3-5"). Characters other than digits, blanks, commas and hyphens separate like
// blanks; a number too large for 32 bits reads as INT32_MAX.
bool ParsePageRanges(const std::string& text, std::vector<SPPageRange>& ranges);

// Result codes of CheckPageList.
enum : int {
    SP_PAGES_OK = 0,
    SP_PAGES_BAD_CHARACTER = 1,  // refused by the characters the feature allows, or "1-3-5"
    SP_PAGES_NO_NUMBER = 2,
    SP_PAGES_OUT_OF_RANGE = 3,
    SP_PAGES_REVERSED = 4,
    SP_PAGES_TWO_OPEN_ENDS = 5,
};

// The check of a typed page list against the page limits of its feature. The checker, when
// given, is the edit box's character check for the feature (single-byte characters only);
// beyond it only digits, blanks, commas and hyphens are accepted, since the parser knows no
// other character. A page number above 32 bits is out of range.
int CheckPageList(const std::u16string& text, const CCheckStringCode* checker, int32_t minPage, int32_t maxPage);

// Caption and text strings of the message for a result code; false for codes without one.
bool GetPageListMessage(int code, UINT& caption, UINT& text);

}  // namespace Kwpf
