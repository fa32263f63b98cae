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

// For a target whose every input runs through much of the driver (a job's start, a settings
// session, a printer's stores): libFuzzer's default "entropic" schedule keeps a count for each
// coverage feature an input reaches and looks each one up in its list of rare features, which
// for such inputs costs more than running them (over a third of the CPU time). With
// -entropic=0 the run is as coverage-guided as before: an input that reaches new code still
// joins the corpus and is mutated further; only the choice of which corpus input to mutate next
// is the plain one (weighted by the new coverage an input brought) instead of favouring inputs
// with rare features.
inline void PlainSchedule(int* argc, char*** argv) { DefaultOption(argc, argv, "-entropic=0"); }

}  // namespace KwFuzz
