// libFuzzer options a target sets for itself when its command line leaves them out.
#pragma once
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace KwFuzz {

// From LLVMFuzzerInitialize, which may change the arguments before libFuzzer reads them: adds
// `option` ("-max_len=32768") unless an argument already sets that option. libFuzzer's own
// default for -max_len is 4,096 bytes (or the largest seed), less than the files some readers
// meet.
inline void DefaultOption(int* argc, char*** argv, const char* option) {
    static std::list<std::string> added;
    static std::vector<char*> arguments;
    const char* equals = std::strchr(option, '=');
    const size_t nameLength = equals ? static_cast<size_t>(equals - option) + 1 : std::strlen(option);
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], option, nameLength) == 0) return;
    }
    added.emplace_back(option);
    std::vector<char*> given(*argv, *argv + *argc);
    given.insert(given.begin() + 1, added.back().data());
    given.push_back(nullptr);
    arguments = std::move(given);
    *argv = arguments.data();
    *argc += 1;
}

}  // namespace KwFuzz
