// A text the tests compare in ASCII: every character beyond it shows as "?".
#pragma once
#include <string>

namespace KwFinTest {

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace KwFinTest
