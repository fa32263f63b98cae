/*
 * Exercises GetMixedSizePartner, which maps a paper name to the other size of its pair, first over
 * a table of names and then with one string as both input and output.
 */
#include "finishing/mixedpartner.h"

#include <gtest/gtest.h>

namespace {

struct PartnerCase {
    const char* paper;
    bool found;
    const char* partner;
};

TEST(MixedSizePartner, PairsAndUnpairedSizes) {
    const PartnerCase cases[] = {
        {"A3", true, "A4"},
        {"A4", true, "A3"},
        {"B4", true, "B5"},
        {"B5", true, "B4"},
        {"Tabloid", true, "Letter"},
        {"Letter", true, "Tabloid"},
        {"8KAI", true, "16KAI"},
        {"16KAI", true, "8KAI"},
        {"8KAI_GCO", true, "16KAI_GCO"},
        {"16KAI_GCO", true, "8KAI_GCO"},
        {"Legal", false, ""},
        {"", false, ""},
        {"a4", false, ""},        // names are compared exactly
        {"A4 ", false, ""},
        {"8KAI_GC", false, ""},   // a prefix of a name is no match
        {"*Size:2100,2970", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        // The leftover text shows that a failed lookup empties the output instead of leaving it
        // alone.
        std::string partner = "left over";
        EXPECT_EQ(Kwpf::GetMixedSizePartner(c.paper, partner), c.found);
        EXPECT_EQ(partner, c.partner);
    }
}

TEST(MixedSizePartner, SameStringInAndOut) {
    std::string text = "A3";
    // The result overwrites the name being looked up, so the function must be done with its input
    // before it writes: A3 becomes A4, and the next call turns A4 back.
    EXPECT_TRUE(Kwpf::GetMixedSizePartner(text, text));
    EXPECT_EQ(text, "A4");
    EXPECT_TRUE(Kwpf::GetMixedSizePartner(text, text));
    EXPECT_EQ(text, "A3");
    text = "Legal";
    EXPECT_FALSE(Kwpf::GetMixedSizePartner(text, text));
    EXPECT_EQ(text, "");
}

}  // namespace
