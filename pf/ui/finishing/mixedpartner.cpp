#include "finishing/mixedpartner.h"

#include <utility>
#include <vector>

namespace Kwpf {

namespace {

// Searched in order, first match wins. Built on first use and kept for the life of the process.
const std::vector<std::pair<std::string, std::string>>& MixedSizePairs() {
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {"A3", "A4"},           {"A4", "A3"},
        {"B4", "B5"},           {"B5", "B4"},
        {"Tabloid", "Letter"},  {"Letter", "Tabloid"},
        {"8KAI", "16KAI"},      {"16KAI", "8KAI"},
        {"8KAI_GCO", "16KAI_GCO"}, {"16KAI_GCO", "8KAI_GCO"},
    };
    return pairs;
}

}  // namespace

bool GetMixedSizePartner(const std::string& paper, std::string& partner) {
    for (const auto& pair : MixedSizePairs()) {
        if (pair.first == paper) {
            // Assigning from the table, never from `paper`, keeps the answer right when the caller
            // passes one string as both.
            partner = pair.second;
            return true;
        }
    }
    partner.clear();
    return false;
}

}  // namespace Kwpf
