// Tables that turn an option keyword of a setting into the word the device takes for it.
#pragma once
#include <cstddef>
#include <string>

namespace Kwpf {

struct PjlWord {
    const char* option;
    const char* word;
};

// The word of the first row whose option is the text; nullptr when none is.
template <size_t N>
const char* FindPjlWord(const PjlWord (&table)[N], const std::string& option) {
    for (const PjlWord& row : table) {
        if (option == row.option) {
            return row.word;
        }
    }
    return nullptr;
}

}  // namespace Kwpf
