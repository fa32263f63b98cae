/*
 * Turns page lists such as "1-3, 7, 10-" into ranges, checks such lists, and picks the message for
 * a failed check. Text is cut at commas into items, each item is joined around its hyphens and cut
 * at blanks into words, and ScanWord reads the ranges of a word. CheckPageList tests characters
 * and numbers over the whole text, then runs the same parser on each item to judge its ranges.
 */
#include "specialpages/sppagelist.h"

#include "base/strutil.h"
#include "model/charcheck.h"

namespace Kwpf {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number of the digit run at pos (0 without digits), saturated at INT32_MAX, and
// the position of the first non-digit after it.
int32_t ReadNumber(const std::string& text, size_t pos, size_t& end) {
    int64_t value = 0;
    end = pos;
    while (end < text.size() && IsDigit(text[end])) {
        // Past INT32_MAX the value stops growing, so 64 bits suffice for any length, but the
        // remaining digits are still consumed and end lands behind the whole run.
        if (value <= INT32_MAX) value = value * 10 + (text[end] - '0');
        ++end;
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The items of a list: from the first character that is neither a blank nor a comma up to the
// next comma or the end.
std::vector<std::string> CutItems(const std::string& text) {
    std::vector<std::string> items;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',')) ++pos;
        if (pos >= text.size()) break;
        const size_t comma = text.find(',', pos);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        // Blanks before a comma stay in the item, so "1 ,3" gives "1 " and "3"; ParsePageRanges
        // skips them.
        items.push_back(text.substr(pos, end - pos));
        pos = comma == std::string::npos ? text.size() : comma + 1;
    }
    return items;
}

// "5 - 9" becomes "5-9": blanks after a hyphen, then blanks before one, are dropped.
std::string JoinHyphens(const std::string& item) {
    // The first pass makes "5 -9" of "5 - 9"; the second runs from the end, where the other blank
    // follows the hyphen, and builds the text reversed.
    std::string forward;
    bool afterHyphen = false;
    for (char c : item) {
        if (c == ' ' && afterHyphen) continue;
        afterHyphen = c == '-';
        forward.push_back(c);
    }
    std::string backward;
    bool beforeHyphen = false;
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
        if (*it == ' ' && beforeHyphen) continue;
        beforeHyphen = *it == '-';
        backward.push_back(*it);
    }
    return std::string(backward.rbegin(), backward.rend());
}

// The ranges of one word; true when a range runs straight into a further hyphen.
bool ScanWord(const std::string& word, std::vector<SPPageRange>& ranges) {
    bool chained = false;
    const size_t n = word.size();
    size_t i = 0;
    while (i < n) {
        const char c = word[i];
        if (c == '-') {
            SPPageRange range{kSPOpenStart, kSPOpenEnd};
            if (i + 1 < n && word[i + 1] != '-') {
                // The start is passed by value, so i + 1 is fixed before ReadNumber overwrites i.
                // Even without a digit there, i moves on by one and the loop ends.
                range.last = ReadNumber(word, i + 1, i);
            } else {
                ++i;
            }
            ranges.push_back(range);
        } else if (IsDigit(c)) {
            SPPageRange range;
            size_t next = i;
            range.first = ReadNumber(word, i, next);
            i = next;
            if (i >= n || word[i] != '-') {
                range.last = range.first;
            } else if (i + 1 < n && word[i + 1] != '-') {
                range.last = ReadNumber(word, i + 1, i);
                if (i < n && word[i] == '-') chained = true;
            } else {
                // Reached by "5-" and by "5--9", where the second hyphen then starts a range of
                // its own.
                range.last = kSPOpenEnd;
                ++i;
            }
            ranges.push_back(range);
        } else {
            // Blanks, and any character the page syntax does not know, only separate.
            ++i;
        }
    }
    return chained;
}

bool IsPageListCharacter(char16_t c) { return (c >= u'0' && c <= u'9') || c == u' ' || c == u',' || c == u'-'; }

}  // namespace

// Appends to ranges without clearing it, and collects the ranges of chained words too.
bool ParsePageRanges(const std::string& text, std::vector<SPPageRange>& ranges) {
    bool chained = false;
    for (const std::string& item : CutItems(text)) {
        const std::string joined = JoinHyphens(item);
        size_t pos = 0;
        while (pos < joined.size()) {
            while (pos < joined.size() && joined[pos] == ' ') ++pos;
            if (pos >= joined.size()) break;
            size_t end = joined.find(' ', pos);
            if (end == std::string::npos) end = joined.size();
            if (ScanWord(joined.substr(pos, end - pos), ranges)) chained = true;
            pos = end;
        }
    }
    return chained;
}

// The first failing test decides the code: with a highest page of 100, "9-5, 200" is out of range,
// not reversed. Numbers are tested before ParsePageRanges reads them, so its saturation never
// hides a large one.
int CheckPageList(const std::u16string& text, const CCheckStringCode* checker, int32_t minPage, int32_t maxPage) {
    if (text.empty()) return SP_PAGES_OK;
    if (checker && !checker->Check(text, true)) return SP_PAGES_BAD_CHARACTER;
    for (char16_t c : text) {
        if (!IsPageListCharacter(c)) return SP_PAGES_BAD_CHARACTER;
    }
    const std::string utf8 = WStringToUtf8(text);
    bool anyDigit = false;
    for (size_t pos = 0; pos < utf8.size();) {
        if (!IsDigit(utf8[pos])) {
            ++pos;
            continue;
        }
        anyDigit = true;
        // Counted in 64 bits so that a number beyond 32 bits is out of range, not wrapped.
        int64_t value = 0;
        while (pos < utf8.size() && IsDigit(utf8[pos])) {
            // A value that stops growing here already exceeds any int32_t maxPage, so further
            // digits cannot change the outcome.
            if (value <= INT64_C(0xFFFFFFFF)) value = value * 10 + (utf8[pos] - '0');
            ++pos;
        }
        if (value < minPage || value > maxPage) return SP_PAGES_OUT_OF_RANGE;
    }
    if (!anyDigit) return SP_PAGES_NO_NUMBER;
    for (const std::string& item : CutItems(utf8)) {
        std::vector<SPPageRange> ranges;
        if (ParsePageRanges(item, ranges)) return SP_PAGES_BAD_CHARACTER;
        // Counted per item: "-3, 8-" passes with one open end in each, while "-3 8-" has two in
        // one item.
        int openEnds = 0;
        for (const SPPageRange& range : ranges) {
            if (range.first > range.last) return SP_PAGES_REVERSED;
            openEnds += (range.first == kSPOpenStart) + (range.last == kSPOpenEnd);
            if (openEnds > 1) return SP_PAGES_TWO_OPEN_ENDS;
        }
    }
    return SP_PAGES_OK;
}

bool GetPageListMessage(int code, UINT& caption, UINT& text) {
    switch (code) {
        case SP_PAGES_BAD_CHARACTER:
        case SP_PAGES_NO_NUMBER:
        case SP_PAGES_OUT_OF_RANGE:
            caption = 4051;
            text = 4052;
            return true;
        case SP_PAGES_REVERSED:
            caption = 4053;
            text = 4054;
            return true;
        case SP_PAGES_TWO_OPEN_ENDS:
            caption = 4055;
            text = 4056;
            return true;
        default:
            // For SP_PAGES_OK and unknown codes, caption and text keep their former values.
            return false;
    }
}

}  // namespace Kwpf
