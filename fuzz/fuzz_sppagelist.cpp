// Feeds typed page lists to the page-list check and parser: both must end on any text, the check
// answers one of its codes, and a list it accepts parses into ranges whose numbers lie within
// the page limits.
//
// Input: two bytes choosing the lowest and highest page, then the text as UTF-8. As in the edit
// box, the check gets the wide text and the parser that text again as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "specialpages/sppagelist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t minPage = data[0] % 4;
    const int32_t maxPage = data[1] == 255 ? INT32_MAX : data[1] * 8;
    const std::u16string typed = Kwpf::Utf8ToWString(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    const std::string text = Kwpf::WStringToUtf8(typed);

    std::vector<Kwpf::SPPageRange> ranges;
    Kwpf::ParsePageRanges(text, ranges);
    if (ranges.size() > text.size()) __builtin_trap();  // every range takes at least one character

    const int code = Kwpf::CheckPageList(typed, nullptr, minPage, maxPage);
    if (code < Kwpf::SP_PAGES_OK || code > Kwpf::SP_PAGES_TWO_OPEN_ENDS) __builtin_trap();
    if (code == Kwpf::SP_PAGES_OK) {
        ranges.clear();
        Kwpf::ParsePageRanges(text, ranges);
        for (const Kwpf::SPPageRange& range : ranges) {
            const bool openStart = range.first == Kwpf::kSPOpenStart;
            const bool openEnd = range.last == Kwpf::kSPOpenEnd;
            if (!openStart && (range.first < minPage || range.first > maxPage)) __builtin_trap();
            if (!openEnd && (range.last < minPage || range.last > maxPage)) __builtin_trap();
            if (range.first > range.last) __builtin_trap();
        }
    }
    return 0;
}
