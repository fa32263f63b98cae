// The stored print margins read at once: six entries with a paper size each and the entry of
// every other size, and the reset of an entry to its defaults.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "model/datamgr.h"
#include "paper/margins.h"

namespace {

// Settings and their "DefaultOption" values as plain tables.
class MarginsDataMgr : public Kwpf::CDataMgr {
public:
    // The tests fill and inspect this table directly. Keys are full setting names such as
    // "MarginsEntry1_Left".
    std::map<std::string, std::string> options;
    // Kept apart from the current options, so a test can leave out a default and see what a reset
    // does without it.
    std::map<std::string, std::string> defaults;

    // A missing setting fails and leaves the caller's value untouched, so the code under test has
    // to supply its own fallback.
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        const auto found = options.find(feature);
        if (found == options.end()) {
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    // The text must be numeric, since std::stoi throws otherwise. SetEntry ensures this by writing
    // the margins with std::to_string.
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        const auto found = options.find(feature);
        if (found == options.end()) {
            return E_FAIL;
        }
        value = std::stoi(found->second);
        return S_OK;
    }
    // Writes to the same table the getters read, which is where the reset test looks for its
    // results.
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        options[feature] = option;
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        const auto found = defaults.find(feature);
        // Answers for the default attribute alone and returns it as a list of one value.
        if (attribute != "DefaultOption" || found == defaults.end()) {
            return E_FAIL;
        }
        values = {found->second};
        return S_OK;
    }
};

void SetEntry(MarginsDataMgr& data, const std::string& prefix, const std::string& paper, int left, int top,
              int right, int bottom) {
    // An empty paper leaves the paper setting out altogether. This is used for the prefix
    // "Margins", the entry of all other sizes, which has no paper of its own.
    if (!paper.empty()) {
        data.options[prefix + "_PaperSize"] = paper;
    }
    data.options[prefix + "_Left"] = std::to_string(left);
    data.options[prefix + "_Top"] = std::to_string(top);
    data.options[prefix + "_Right"] = std::to_string(right);
    data.options[prefix + "_Bottom"] = std::to_string(bottom);
}

TEST(MarginsTest, ReadsTheSixEntriesAndTheOtherSizes) {
    MarginsDataMgr data;
    SetEntry(data, "MarginsEntry1", "A4", 10, 20, 30, 40);
    SetEntry(data, "MarginsEntry2", "NotDefined", 0, 0, 0, 0);
    // A negative margin and a large one must both come through unchanged, without being limited to
    // a range.
    SetEntry(data, "MarginsEntry3", "Letter", -5, 0, 2000, 1);
    SetEntry(data, "MarginsEntry6", "A3", 1, 2, 3, 4);
    SetEntry(data, "Margins", "", 50, 60, 70, 80);
    // Entries 4 and 5 are missing altogether.
    Kwpf::CMargins margins(&data);
    // Later changes are not seen: the object is a snapshot.
    data.options["MarginsEntry1_PaperSize"] = "B5";

    struct Row {
        int entry;
        const char* paper;
        LONG left, top, right, bottom;
    };
    // Entries 4 and 5 have no settings and read like entry 2, which is explicitly "NotDefined"
    // with zero margins. Entry 7 stands for the prefix "Margins" and reports the fixed paper name
    // "dummy".
    const Row rows[] = {{1, "A4", 10, 20, 30, 40},         {2, "NotDefined", 0, 0, 0, 0},
                        {3, "Letter", -5, 0, 2000, 1},     {4, "NotDefined", 0, 0, 0, 0},
                        {5, "NotDefined", 0, 0, 0, 0},     {6, "A3", 1, 2, 3, 4},
                        {7, "dummy", 50, 60, 70, 80}};
    for (const Row& row : rows) {
        EXPECT_EQ(margins.GetEntryPaperSize(row.entry), row.paper) << row.entry;
        // Starting at -1, a value no row expects, shows that even the zero margins were really
        // written.
        LONG left = -1, top = -1, right = -1, bottom = -1;
        ASSERT_TRUE(margins.GetMarginRect(row.entry, &left, &top, &right, &bottom)) << row.entry;
        EXPECT_EQ(left, row.left) << row.entry;
        EXPECT_EQ(top, row.top) << row.entry;
        EXPECT_EQ(right, row.right) << row.entry;
        EXPECT_EQ(bottom, row.bottom) << row.entry;
    }
    // Entry numbers outside 1 to 7 answer nothing.
    for (int n : {0, 8, -1}) {
        LONG left = 123;
        // A refused entry number must leave the outputs alone: the value 123 survives, and the
        // null pointers are passed along with it.
        EXPECT_FALSE(margins.GetMarginRect(n, &left, nullptr, nullptr, nullptr)) << n;
        EXPECT_EQ(left, 123);
        EXPECT_EQ(margins.GetEntryPaperSize(n), "") << n;
    }
}

TEST(MarginsTest, ResetSetsAnEntrysFourMarginsToTheirDefaults) {
    MarginsDataMgr data;
    SetEntry(data, "MarginsEntry2", "A4", 10, 20, 30, 40);
    SetEntry(data, "Margins", "", 50, 60, 70, 80);
    data.defaults = {{"MarginsEntry2_Left", "1"}, {"MarginsEntry2_Top", "2"},   {"MarginsEntry2_Right", "3"},
                     {"MarginsEntry2_Bottom", "4"}, {"Margins_Left", "5"},     {"Margins_Top", "6"},
                     {"Margins_Right", "7"}};  // "Margins_Bottom" has no default
    Kwpf::CMargins margins(&data);
    // The reset writes through the settings manager, so its effect is read from the options table
    // and not from the margins object.
    margins.ResetEntryToDefault(2);
    EXPECT_EQ(data.options["MarginsEntry2_Left"], "1");
    EXPECT_EQ(data.options["MarginsEntry2_Top"], "2");
    EXPECT_EQ(data.options["MarginsEntry2_Right"], "3");
    EXPECT_EQ(data.options["MarginsEntry2_Bottom"], "4");
    // Only the four margins are reset. The entry keeps its paper size.
    EXPECT_EQ(data.options["MarginsEntry2_PaperSize"], "A4");
    // Entry 7 maps to the prefix "Margins", without "Entry" and a number.
    margins.ResetEntryToDefault(7);
    EXPECT_EQ(data.options["Margins_Left"], "5");
    EXPECT_EQ(data.options["Margins_Right"], "7");
    // One missing default does not undo the others: left and right are reset to 5 and 7 while
    // bottom stays at 80.
    EXPECT_EQ(data.options["Margins_Bottom"], "80");  // kept: no default to set
}

}  // namespace
