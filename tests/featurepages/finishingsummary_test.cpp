// The finishing summary's text for a table of settings, and its menu name by the state of the
// select-finishing button.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "papertab/finishingsummary.h"
#include "tabledatamgr.h"

namespace {

// Display names of the settings themselves as well as of their options.
class NamedDataMgr : public KwCtlTest::TableDataMgr {
public:
    // Keyed by setting name alone, whereas the inherited table of names is keyed by setting and
    // option.
    std::map<std::string, std::u16string> featureNames;
    // A name that is not in the table is reported by false, and the caller's string is left as it
    // was.
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override {
        auto it = featureNames.find(feature);
        if (it == featureNames.end()) return false;
        name = it->second;
        return true;
    }
};

struct SummaryCase {
    const char* what;
    std::map<std::string, std::string> changes;  // "-" removes a setting
    // Written with "One Staple" for readability; the test puts the mark back into that name before
    // it compares.
    std::u16string text;
};

// Lines follow the order staples, punching, Z-fold, collation, joined by line breaks, and a fax
// job gives no text whatever else is set. A collation that cannot be read still adds its break
// after an earlier line, so the staple text then ends in "\r\n", but alone it leaves the text
// empty.
TEST(FinishingSummary, LinesForATableOfSettings) {
    const SummaryCase cases[] = {
        {"collation alone, no leading line break", {}, u"Collated"},
        {"fax: nothing", {{"JobType", "Fax"}, {"StapleInMenu", "Staple1"}}, u""},
        {"one staple from 1Staple", {{"StapleInMenu", "Staple1"}},
         u"One Staple:\r\nTop Left\r\nCollated"},
        {"two staples from 2Staple, position on two lines", {{"StapleInMenu", "Staple2"}},
         u"Two Staples:\r\nLeft\r\nedge\r\nCollated"},
        {"four staples from 2Staple", {{"StapleInMenu", "Staple4"}}, u"Four Staples:\r\nLeft\r\nedge\r\nCollated"},
        {"mixed sizes: no positions", {{"StapleInMenu", "Staple1"}, {"PunchHoleInMenu", "Punch"},
                                       {"ZFoldHalfSheet", "On"}, {"EnableMixSizePrint", "True"}},
         u"One Staple\r\nPunch\r\nZ-Fold Half Sheet\r\nCollated"},
        {"punch from 2Staple", {{"PunchHoleInMenu", "Punch"}}, u"Punch:\r\nLeft\r\nedge\r\nCollated"},
        {"folding title by kind", {{"FoldingType", "CTriFoldSingleInside"}}, u"C-Fold: C Inside\r\nCollated"},
        {"folding without a title key", {{"FoldingType", "Gatefold"}}, u"Gatefold Title: Gate\r\nCollated"},
        {"z-fold with orientation", {{"ZFoldHalfSheet", "On"}}, u"Z-Fold Half Sheet: Left Bind\r\nCollated"},
        {"unreadable staple: no line", {{"StapleInMenu", "-"}}, u"Collated"},
        {"unreadable collation: empty part", {{"Collate", "-"}, {"StapleInMenu", "Staple1"}},
         u"One Staple:\r\nTop Left\r\n"},
        {"all off and collation unreadable", {{"Collate", "-"}}, u""},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        NamedDataMgr data;
        // EnableMixSizePrint is "False" so that positions appear by default. Set to "True", it
        // drops them together with their colon, the Z-fold orientation included.
        data.settings = {{"JobType", "NormalPrint"}, {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"},
                         {"FoldingType", "Off"}, {"ZFoldHalfSheet", "Off"}, {"Collate", "On"},
                         {"EnableMixSizePrint", "False"}, {"1Staple", "P_TL_L_TL"}, {"2Staple", "P_L_L_T"},
                         {"ZFoldHalfSheetOrientation", "LeftBind"}};
        for (const auto& [name, value] : c.changes) {
            if (value == "-") {
                data.settings.erase(name);
            } else {
                data.settings[name] = value;
            }
        }
        // The marks and the bare "\n" are there to be converted: "Top &Left" must come out as "Top
        // Left", "C &Inside" as "C Inside", and "Left\nedge" with "\r\n" between its words.
        data.names = {{{"StapleInMenu", "Staple1"}, u"One &Staple"},
                      {{"StapleInMenu", "Staple2"}, u"Two Staples"},
                      {{"StapleInMenu", "Staple4"}, u"Four Staples"},
                      {{"PunchHoleInMenu", "Punch"}, u"Punch"},
                      {{"1Staple", "P_TL_L_TL"}, u"Top &Left"},
                      {{"2Staple", "P_L_L_T"}, u"Left\nedge"},
                      {{"FoldingType", "CTriFoldSingleInside"}, u"C &Inside"},
                      {{"FoldingType", "Gatefold"}, u"Gate"},
                      {{"ZFoldHalfSheetOrientation", "LeftBind"}, u"Left Bind"},
                      {{"Collate", "On"}, u"Collated"}};
        // The C-fold option finds its title under the separate key "CTriFoldSingleTitle", while
        // "Gatefold" is looked up under the option's own name.
        data.featureNames = {{"CTriFoldSingleTitle", u"C-Fold"}, {"Gatefold", u"Gatefold Title"},
                             {"ZFoldHalfSheet", u"&Z-Fold Half Sheet"}};
        // The staple name keeps its mark: only the positions and the Z-fold texts are stripped.
        std::u16string expected = c.text;
        // The length of "One Staple" is 10. The test for npos is needed because replace would
        // throw on a text without that name.
        const size_t at = expected.find(u"One Staple");
        if (at != std::u16string::npos) expected.replace(at, 10, u"One &Staple");
        EXPECT_EQ(Kwpf::BuildFinishingSummaryText(&data, "EDT_T003_FinishingSummary"), expected);
    }
}

// One display name can carry a default text and then, separated by "\r", a control's name and the
// text meant for that control. Staples, punch and folds are off, so the collation line is the
// whole result.
TEST(FinishingSummary, TextVariantOfTheControl) {
    NamedDataMgr data;
    data.settings = {{"JobType", "NormalPrint"}, {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"},
                     {"FoldingType", "Off"}, {"ZFoldHalfSheet", "Off"}, {"Collate", "Off"}};
    data.names = {{{"Collate", "Off"}, u"Uncollated\rEDT_T003_FinishingSummary\rNot collated"}};
    // The named control gets its own text; one that the name does not mention gets the part before
    // the first "\r".
    EXPECT_EQ(Kwpf::BuildFinishingSummaryText(&data, "EDT_T003_FinishingSummary"), u"Not collated");
    EXPECT_EQ(Kwpf::BuildFinishingSummaryText(&data, "EDT_D999_Other"), u"Uncollated");
}

}  // namespace
