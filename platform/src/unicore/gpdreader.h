// A small reader of GPD printer descriptions: "*Keyword: value" entries, blocks in braces below
// an entry, "*%" comments and "+" continuation lines. It keeps the entries as a tree and leaves
// their meaning to the caller. Not part of the public interface.
#pragma once
#include <string>
#include <vector>

namespace KwPlatInternal {

struct GpdEntry {
    std::string keyword;  // without "*" and ":"
    std::string value;    // trimmed; quotes are kept
    int line = 0;
    std::vector<GpdEntry> children;

    // The first child with the keyword, or null.
    const GpdEntry* Find(const std::string& childKeyword) const;
};

struct GpdDocument {
    GpdEntry root;  // keyword and value empty
    std::string error;  // why reading failed ("line N: ...")
};

// Reads a GPD text; false with document.error set when the text is not well formed (an
// unterminated block or string, a stray character, a block without an entry, a "}" too many).
bool ReadGpd(const std::string& text, GpdDocument& document);

// Value helpers. A quoted string without its quotes (the "<hex>" parts left as they are).
std::string GpdString(const std::string& value);
// "PAIR(a, b)": true with both numbers.
bool GpdPair(const std::string& value, long& first, long& second);
// A decimal number (optionally signed).
bool GpdNumber(const std::string& value, long& number);
// "LIST(a, b, ...)" gives its elements; any other value gives itself as one element.
std::vector<std::string> GpdList(const std::string& value);

}  // namespace KwPlatInternal
