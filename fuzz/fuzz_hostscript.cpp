// Feeds the driver host's script reader (the actions a person plays through kwhost preferences,
// properties and print) with any text: it answers with the actions or with one error naming the
// line, never a crash, and every action it gives is one it knows with a count of words it takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<KwHost::Step> steps;
    std::string error;
    if (!KwHost::ParseScript(text, "fuzz", steps, error)) {
        if (error.rfind("fuzz:", 0) != 0) std::abort();
        return 0;
    }
    int line = 0;
    for (const KwHost::Step& step : steps) {
        if (step.words.empty() || step.words.size() > 5 || step.line <= line) std::abort();
        line = step.line;
    }
    return 0;
}
