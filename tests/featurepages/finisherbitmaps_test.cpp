/*
 * Checks which bitmap ids the two finisher summary controls choose for a table of settings. The
 * cases are written as differences from one plain set of settings; the fixture merges them, builds
 * both controls on the same table and compares both ids. Folds, staples and collation decide the
 * first control's id and punch holes the second's, with 0 expected where a control has nothing to
 * show. The rule for the second mixed-size pattern, which overrides the binding side of Z-folded
 * half sheets, is also tested directly, without a control.
 */
#include "papertab/finisherbitmaps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tabledatamgr.h"

namespace {

using Settings = std::map<std::string, std::string>;

// Nothing folded, stapled or punched: each case changes what it needs.
Settings Plain() {
    // On its own this set gives the collated picture 10022 in the first control and 0 in the
    // second. The positions and the hole setting already hold usable values although stapling and
    // punching are off, so a case can switch on one menu setting and get a picture:
    // PunchHoleInMenu "Punch" alone means 2 holes at P_L_L_T, hence 55189. Changing a value here
    // shifts the results of all cases that rely on it silently.
    return {{"FoldingType", "Off"},      {"ZFoldHalfSheet", "Off"}, {"ZFoldHalfSheetOrientation", "LeftBind"},
            {"BookletFinishing", "Off"}, {"StapleInMenu", "Off"},   {"1Staple", "P_TL_L_TL"},
            {"2Staple", "P_L_L_T"},      {"PunchHoleInMenu", "None"}, {"HolePunchingSettings", "2_Holes"},
            {"Collate", "On"},           {"EnableMixSizePrint", "False"}, {"FitToOrientation", "Off"},
            {"pfsst_MixSizeSettingPattern", "First"}, {"pfsst_FeatureSet", "KW"}, {"CoilPunch", "False"}};
}

struct PictureCase {
    const char* what;
    Settings changes;          // a value "-" removes the setting (it cannot be read)
    // Both expected ids are compared in every case, so a row about staples also proves that no
    // punch picture turns up beside them.
    int pictureA;
    int pictureB;
};

class FinisherPictures : public ::testing::Test {
protected:
    void Check(const PictureCase& c) {
        // The two comparisons below are shared by all rows, so without the trace a failure would
        // not tell which row it came from.
        SCOPED_TRACE(c.what);
        KwCtlTest::TableDataMgr data;
        data.settings = Plain();
        for (const auto& [name, value] : c.changes) {
            // Erasing makes the read itself fail, which is not the same as "Off": with FoldingType
            // "Off" the staples decide the picture, while a missing FoldingType blocks them and
            // gives 0.
            if (value == "-") {
                data.settings.erase(name);
            } else {
                data.settings[name] = value;
            }
        }
        // The table is complete before the controls are built, and it is declared first, so it
        // outlives the pointers that they are given.
        Kwpf::CBitmapCtrl_FinisherSummaryA a(nullptr, &data, nullptr, "BMP_T003_SelectFinishingA");
        Kwpf::CBitmapCtrl_FinisherSummaryB b(nullptr, &data, nullptr, "BMP_T003_SelectFinishingB");
        EXPECT_EQ(a.GetBitmapId(), c.pictureA);
        EXPECT_EQ(b.GetBitmapId(), c.pictureB);
    }
};

// Folding is looked at before staples, and a fold that has no picture does not fall through:
// "Gatefold" with Staple2 gives 0, not the two-staple picture 55151. Booklet finishing blocks the
// staples in the same way and borrows the pictures of the multiple folds, 55680 for "Fold" and
// 55681 for "FoldAndStaple".
TEST_F(FinisherPictures, FoldingAndBooklet) {
    const PictureCase cases[] = {
        {"BiFoldSingleInside", {{"FoldingType", "BiFoldSingleInside"}}, 55678, 0},
        {"BiFoldSingleOutside", {{"FoldingType", "BiFoldSingleOutside"}}, 55679, 0},
        {"BiFoldMutiple", {{"FoldingType", "BiFoldMutiple"}}, 55680, 0},
        {"BiFoldAndStapleMultiple", {{"FoldingType", "BiFoldAndStapleMultiple"}}, 55681, 0},
        {"CTriFoldSingleInside wins over staples", {{"FoldingType", "CTriFoldSingleInside"}, {"StapleInMenu", "Staple1"}}, 55682, 0},
        {"CTriFoldSingleOutside", {{"FoldingType", "CTriFoldSingleOutside"}}, 55683, 0},
        {"ZTriFoldSingleInside", {{"FoldingType", "ZTriFoldSingleInside"}}, 55684, 0},
        {"ZTriFoldSingleOutside", {{"FoldingType", "ZTriFoldSingleOutside"}}, 55685, 0},
        {"unknown fold", {{"FoldingType", "Gatefold"}, {"StapleInMenu", "Staple2"}}, 0, 0},
        {"unreadable fold counts as folding", {{"FoldingType", "-"}, {"StapleInMenu", "Staple2"}}, 0, 0},
        {"booklet fold", {{"BookletFinishing", "Fold"}}, 55680, 0},
        {"booklet fold and staple", {{"BookletFinishing", "FoldAndStaple"}, {"StapleInMenu", "Staple2"}}, 55681, 0},
        {"other booklet finishing", {{"BookletFinishing", "Trim"}, {"StapleInMenu", "Staple2"}}, 0, 0},
    };
    for (const auto& c : cases) Check(c);
}

// One staple takes its position from 1Staple, two and four staples from 2Staple, with separate
// pictures for the two counts: P_L_L_T gives 55151 for two and 58005 for four. The collation
// picture appears only when nothing is stapled. A staple setting that cannot be read counts as
// stapled, so it gives 0 instead of 10022.
TEST_F(FinisherPictures, StaplesAndCollation) {
    const PictureCase cases[] = {
        {"one staple P_TL_L_TL", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}}, 58014, 0},
        {"one staple P_TL_L_TR", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}}, 55122, 0},
        {"one staple P_BL_L_TL", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"}}, 55120, 0},
        {"one staple P_TR_L_BR", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}, 55123, 0},
        {"one staple P_BR_L_BL", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, 55121, 0},
        {"one staple ignores 2Staple", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_X"}, {"2Staple", "P_L_L_T"}}, 0, 0},
        {"two staples P_L_L_T", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}}, 55151, 0},
        {"two staples P_T_L_R", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}}, 55152, 0},
        {"two staples P_B_L_L", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}}, 55153, 0},
        {"two staples P_R_L_B", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_R_L_B"}}, 55154, 0},
        {"four staples P_L_L_T", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_L_L_T"}}, 58005, 0},
        {"four staples P_T_L_R", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_T_L_R"}}, 58007, 0},
        {"four staples P_B_L_L", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_B_L_L"}}, 58004, 0},
        {"four staples P_R_L_B", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}, 58006, 0},
        {"unexpected staple value", {{"StapleInMenu", "Staple3"}}, 0, 0},
        {"unexpected position", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_TL_L_TL"}}, 0, 0},
        {"collated", {{"Collate", "On"}}, 10022, 0},
        {"not collated", {{"Collate", "Off"}}, 10023, 0},
        {"collation unreadable", {{"Collate", "-"}}, 0, 0},
        {"unreadable staples count as stapled", {{"StapleInMenu", "-"}}, 0, 0},
    };
    for (const auto& c : cases) Check(c);
}

// The hole position comes from 2Staple even when stapling is off. The settings 2_Holes, 3_Holes
// and 2_3_Holes draw on the pictures 55189 to 55192, while 2_4_Holes has its own run from 55193 to
// 55196. Punching without staples also silences the collation picture, so the first control gives
// 0, even for a hole setting without a picture. Coil punch counts only with the hole setting
// "None" and a feature set other than KW; one that cannot be read passes as other.
TEST_F(FinisherPictures, Punching) {
    const PictureCase cases[] = {
        {"2 holes P_L_L_T", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_Holes"}}, 0, 55189},
        {"3 holes P_T_L_R", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "3_Holes"}, {"2Staple", "P_T_L_R"}}, 0, 55190},
        {"2/3 holes P_B_L_L", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_3_Holes"}, {"2Staple", "P_B_L_L"}}, 0, 55191},
        {"2 holes P_R_L_B", {{"PunchHoleInMenu", "Punch"}, {"2Staple", "P_R_L_B"}}, 0, 55192},
        {"2/4 holes P_L_L_T", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}}, 0, 55193},
        {"2/4 holes P_T_L_R", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}, {"2Staple", "P_T_L_R"}}, 0, 55194},
        {"2/4 holes P_B_L_L", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}, {"2Staple", "P_B_L_L"}}, 0, 55195},
        {"2/4 holes P_R_L_B", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}, {"2Staple", "P_R_L_B"}}, 0, 55196},
        {"holes and staples", {{"PunchHoleInMenu", "Punch"}, {"StapleInMenu", "Staple2"}}, 55151, 55189},
        {"no punch", {{"HolePunchingSettings", "2_4_Holes"}}, 10022, 0},
        {"other hole setting", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "4_Holes"}}, 0, 0},
        {"unexpected punch position", {{"PunchHoleInMenu", "Punch"}, {"2Staple", "P_TL_L_TL"}}, 0, 0},
        {"coil punch", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"}, {"CoilPunch", "True"},
                        {"pfsst_FeatureSet", "OLT"}}, 0, 55189},
        {"coil punch with the KW set", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"},
                                        {"CoilPunch", "True"}}, 0, 0},
        {"coil punch, feature set unreadable", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"},
                                                {"CoilPunch", "True"}, {"pfsst_FeatureSet", "-"}, {"2Staple", "P_R_L_B"}}, 0, 55192},
        {"no coil punch", {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"}, {"pfsst_FeatureSet", "RV"}}, 0, 0},
    };
    for (const auto& c : cases) Check(c);
}

// For Z-folded half sheets the binding side picks the picture. Without staples the first control
// shows the bare fold, 55252 or 55239, until punching moves the picture to the second control;
// with staples and holes both show one.
TEST_F(FinisherPictures, ZFoldedHalfSheets) {
    const Settings right = {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}};
    // The base is taken by value, so the shared left and right sets stay unchanged for the rows
    // that follow. A setting in the second argument replaces one of the same name in the base.
    auto with = [](Settings base, const Settings& more) {
        for (const auto& [k, v] : more) base[k] = v;
        return base;
    };
    // The orientation can be left out because the plain settings already say "LeftBind".
    const Settings left = {{"ZFoldHalfSheet", "On"}};
    // The orientation is "RightBind" on purpose: the left-hand pictures 55244 and 55248 can then
    // come only from the second pattern. With FitToOrientation off, the pattern no longer applies
    // and four staples give the right-hand 55247.
    const Settings second = {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"},
                             {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"},
                             {"EnableMixSizePrint", "True"}};
    // With one staple the position matters as well as the side: on the left P_TL_L_TL and
    // P_BL_L_TL give 55240 and P_BR_L_BL gives 55243, while P_TL_L_TR has no picture. In a mixed
    // job the position is ignored, so even "P_X" gives 55240. An orientation that is neither left
    // nor right gives 0 in both controls.
    const PictureCase cases[] = {
        {"left, no staple, no punch", left, 55252, 0},
        {"right, no staple, no punch", right, 55239, 0},
        {"left, no staple, punched 2 holes", with(left, {{"PunchHoleInMenu", "Punch"}}), 0, 55248},
        {"right, no staple, punched 2/4 holes", with(right, {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}}), 0, 55251},
        {"left, punched 2/4 holes", with(left, {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}}), 0, 55250},
        {"right, punched 3 holes", with(right, {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "3_Holes"}}), 0, 55249},
        {"punch setting 2 holes but no punching", with(left, {{"HolePunchingSettings", "2_Holes"}}), 55252, 0},
        {"other hole setting", with(left, {{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "4_Holes"}}), 0, 0},
        {"left, one staple in a mixed job", with(left, {{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}, {"1Staple", "P_X"}}), 55240, 0},
        {"right, one staple in a mixed job", with(right, {{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}}), 55241, 0},
        {"left, one staple P_TL_L_TL", with(left, {{"StapleInMenu", "Staple1"}}), 55240, 0},
        {"left, one staple P_BL_L_TL", with(left, {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"}}), 55240, 0},
        {"left, one staple P_BR_L_BL", with(left, {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}), 55243, 0},
        {"left, one staple P_TL_L_TR", with(left, {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}}), 0, 0},
        {"right, one staple P_TL_L_TL", with(right, {{"StapleInMenu", "Staple1"}}), 55241, 0},
        {"right, one staple P_TL_L_TR", with(right, {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}}), 55241, 0},
        {"right, one staple P_TR_L_BR", with(right, {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}), 55242, 0},
        {"right, one staple P_BR_L_BL", with(right, {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}), 0, 0},
        {"left, two staples", with(left, {{"StapleInMenu", "Staple2"}}), 55244, 0},
        {"right, two staples", with(right, {{"StapleInMenu", "Staple2"}}), 55245, 0},
        {"left, four staples", with(left, {{"StapleInMenu", "Staple4"}}), 55246, 0},
        {"right, four staples", with(right, {{"StapleInMenu", "Staple4"}}), 55247, 0},
        {"other staples", with(left, {{"StapleInMenu", "Staple3"}}), 0, 0},
        {"no binding side", {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "TopBind"}, {"StapleInMenu", "Staple2"},
                             {"PunchHoleInMenu", "Punch"}}, 0, 0},
        {"second pattern binds left whatever the orientation", with(second, {{"StapleInMenu", "Staple2"}, {"PunchHoleInMenu", "Punch"}}), 55244, 55248},
        {"second pattern needs fitting", with(second, {{"FitToOrientation", "Off"}, {"StapleInMenu", "Staple4"}}), 55247, 0},
        {"folding still wins", with(left, {{"FoldingType", "BiFoldSingleInside"}}), 55678, 0},
    };
    for (const auto& c : cases) Check(c);
}

TEST(MixSizeSecondPattern, AllThreeSettingsNeeded) {
    struct Case {
        const char* pattern;
        const char* fit;
        const char* mixed;
        bool expected;
    };
    // Each refused row differs from the accepted first one in a single value, so each condition is
    // shown to be needed. The lower-case "second" shows that the comparison is case-sensitive.
    const Case cases[] = {
        {"Second", "On", "True", true},   {"First", "On", "True", false}, {"Second", "Off", "True", false},
        {"Second", "On", "False", false}, {"second", "On", "True", false},
    };
    for (const auto& c : cases) {
        KwCtlTest::TableDataMgr data;
        data.settings = {{"pfsst_MixSizeSettingPattern", c.pattern}, {"FitToOrientation", c.fit},
                         {"EnableMixSizePrint", c.mixed}};
        // The rows have no name, so the three values are printed to identify one that fails.
        EXPECT_EQ(Kwpf::IsMixSizeSecondPattern(&data), c.expected) << c.pattern << c.fit << c.mixed;
    }
    // With an empty table all three reads fail, and that must count as "not the second pattern"; a
    // null data manager has to be tolerated with the same answer.
    KwCtlTest::TableDataMgr empty;
    EXPECT_FALSE(Kwpf::IsMixSizeSecondPattern(&empty));
    EXPECT_FALSE(Kwpf::IsMixSizeSecondPattern(nullptr));
}

}  // namespace
