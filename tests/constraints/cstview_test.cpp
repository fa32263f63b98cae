// The engine's view of the model: pending values over the committed settings.
#include <gtest/gtest.h>

#include "constraints/cstview.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

// The view keeps pending values by feature name in front of the manager's committed ones. The
// tests write through the view, read back through the narrow, wide and committed getters, and
// check that the fake model stays as it was.
class CstViewTest : public ::testing::Test {
protected:
    // view_ stores the address of model_, so model_ has to stay declared before it. Add commits
    // the first option, which makes None the committed Duplex value in these tests.
    CstViewTest() : view_(&model_) {
        model_.Add("Duplex", {"None", "Long", "Short"});
        model_.Add("Comment", {"abc"});
    }
    FakeModelMgr model_;
    CCstDMM view_;
};

TEST_F(CstViewTest, PendingValueHidesTheCommittedOneOnlyForPendingFirstReads) {
    ASSERT_EQ(view_.SetPending("Duplex", "Long"), S_OK);
    std::string narrow;
    EXPECT_EQ(view_.GetOptionString("Duplex", narrow), S_OK);
    EXPECT_EQ(narrow, "Long");
    std::u16string wide;
    EXPECT_EQ(view_.GetOptionW("Duplex", wide), S_OK);
    EXPECT_EQ(wide, u"Long");
    // This getter skips the pending values, so None comes back while Long is pending.
    EXPECT_EQ(view_.GetCommittedOptionString("Duplex", narrow), S_OK);
    EXPECT_EQ(narrow, "None");
    // The model itself is never written.
    EXPECT_EQ(model_.features["Duplex"].value, "None");
}

TEST_F(CstViewTest, SecondSettingWinsAndRemovingBringsTheCommittedValueBack) {
    view_.SetPending("Duplex", "Long");
    view_.SetPending("Duplex", "Short");
    std::string value;
    view_.GetOptionString("Duplex", value);
    EXPECT_EQ(value, "Short");
    EXPECT_EQ(view_.GetPendingValues().size(), 1u);
    view_.RemovePending("Duplex");
    // Removing a feature that has no pending value changes nothing and needs no check by the
    // caller.
    view_.RemovePending("NotThere");
    view_.GetOptionString("Duplex", value);
    EXPECT_EQ(value, "None");
}

TEST_F(CstViewTest, UnknownFeatureWithoutPendingValueAnswersAsTheManager) {
    // Starts non-empty to show that a failed read clears the output; a caller must not expect an
    // old value to survive.
    std::string value = "x";
    EXPECT_EQ(view_.GetOptionString("Nothing", value), E_FAIL);
    EXPECT_EQ(value, "");
    std::u16string wide;
    EXPECT_EQ(view_.GetOptionW("Nothing", wide), E_FAIL);
    // A pending value makes even an unknown feature readable.
    view_.SetPending("Nothing", "1");
    EXPECT_EQ(view_.GetOptionString("Nothing", value), S_OK);
}

TEST_F(CstViewTest, PageOrderIsAlwaysKnownOtherFeaturesOnlyWhenTheManagerListsThem) {
    // The model does not list PageOrder, so the view itself answers for it, even below where there
    // is no manager.
    EXPECT_TRUE(view_.HasFeature("PageOrder"));
    EXPECT_TRUE(view_.HasFeature("Duplex"));
    EXPECT_FALSE(view_.HasFeature("duplex"));
    EXPECT_FALSE(view_.HasFeature("Staple"));
    // Only a whole name counts: not a part of one, a longer text, nor one cut at a NUL.
    const std::string near[] = {"", "D", "Dup", "DuplexX", "Duplex ", std::string("Duplex\0x", 8),
                                std::string("\0Duplex", 7), "Comments", "Commen"};
    for (const std::string& text : near) {
        // Prints the length because some of these texts are empty or hold a NUL, and would be hard
        // to tell apart in a message.
        EXPECT_FALSE(view_.HasFeature(text)) << text.size();
    }
    EXPECT_TRUE(view_.HasFeature("Comment"));
    CCstDMM without(nullptr);
    EXPECT_TRUE(without.HasFeature("PageOrder"));
    EXPECT_FALSE(without.HasFeature("Duplex"));
    std::string value;
    // Without a manager a read fails with an error code, so a view may exist before one is set.
    EXPECT_EQ(without.GetOptionString("Duplex", value), E_FAIL);
}

TEST_F(CstViewTest, ReplacingTheManagerDropsEveryPendingValue) {
    view_.SetPending("Duplex", "Long");
    view_.SetPending("Comment", "x");
    FakeModelMgr other;
    other.Add("Duplex", {"Short"});
    view_.SetDeviceModelMgr(&other);
    EXPECT_TRUE(view_.GetPendingValues().empty());
    EXPECT_EQ(view_.GetDeviceModelMgr(), &other);
    std::string value;
    view_.GetOptionString("Duplex", value);
    // Short is the sole option of the new manager. A pending value left over would give Long, the
    // old manager None.
    EXPECT_EQ(value, "Short");
}

TEST_F(CstViewTest, PendingValuesAreOrderedByteWiseNotBySetting) {
    view_.SetPending("b", "1");
    view_.SetPending("Z", "2");
    view_.SetPending("a", "3");
    view_.SetPending("\xC3\xA9", "4");  // a keyword byte above 0x7F sorts last
    view_.SetPending("B", "5");
    std::vector<std::string> order;
    for (const auto& [feature, value] : view_.GetPendingValues()) order.push_back(feature);
    // The bytes compare as 0x42, 0x5A, 0x61, 0x62 and 0xC3, so capitals come before small letters
    // whatever the order of setting. A signed comparison would move the last one to the front.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "Z", "a", "b", "\xC3\xA9"}));
    view_.ClearPending();
    EXPECT_TRUE(view_.GetPendingValues().empty());
}

TEST_F(CstViewTest, NumbersAndWideTextArePendingAsText) {
    view_.SetPendingInt("Copies", -12);
    view_.SetPendingInt("Zoom", 0);
    std::string value;
    view_.GetOptionString("Copies", value);
    EXPECT_EQ(value, "-12");
    view_.GetOptionString("Zoom", value);
    EXPECT_EQ(value, "0");

    // Text beyond ASCII keeps the model's own encoding, so it reads back unchanged.
    ASSERT_EQ(view_.SetPendingW("Comment", u"Caf\u00e9 \U0001F600"), S_OK);
    view_.GetOptionString("Comment", value);
    EXPECT_EQ(value, "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    std::u16string wide;
    view_.GetOptionW("Comment", wide);
    EXPECT_EQ(wide, u"Caf\u00e9 \U0001F600");
}

TEST_F(CstViewTest, UnconvertibleWideTextIsRefusedAndNothingIsStored) {
    view_.SetPending("Comment", "kept");
    // The three ways a surrogate can lack its partner: a high one at the end of the text, a low
    // one with no high before it, and a high one followed by an ordinary character.
    const std::u16string loneSurrogates[] = {std::u16string(1, u'\xD800'), std::u16string{u'a', u'\xDC00'},
                                             std::u16string{u'\xD83D', u'x'}};
    for (const std::u16string& text : loneSurrogates) {
        EXPECT_EQ(view_.SetPendingW("Comment", text), E_FAIL);
        // A refused text must not leave an empty entry behind for a new feature either; the size
        // check at the end would count it.
        EXPECT_EQ(view_.SetPendingW("Other", text), E_FAIL);
    }
    std::string value;
    view_.GetOptionString("Comment", value);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(view_.GetPendingValues().size(), 1u);
}

TEST_F(CstViewTest, QueriesPassToTheManager) {
    model_.features["Duplex"].attributes["*FactoryDefault:"] = {"Long"};
    model_.features["Duplex"].optionAttributes["Long"]["*DdmMap:"] = {"2"};
    model_.globals["*ModelID:"] = "4500";
    std::vector<std::string> list;
    EXPECT_EQ(view_.EnumOptions("Duplex", list, 0), S_OK);
    EXPECT_EQ(view_.EnumOptions("Duplex", list, 0), S_OK);
    EXPECT_EQ(list.size(), 6u);  // appended
    std::list<std::string> options;
    EXPECT_EQ(view_.EnumOptionsList("Duplex", options, 0), S_OK);
    EXPECT_EQ(options.size(), 3u);
    std::vector<std::string> features;
    EXPECT_EQ(view_.EnumFeatures(features), S_OK);
    // The features come in the order they were added, not sorted by name.
    EXPECT_EQ(features, (std::vector<std::string>{"Duplex", "Comment"}));
    std::vector<std::string> values;
    EXPECT_EQ(view_.GetFeatureAttributeList("Duplex", "*FactoryDefault:", values), S_OK);
    EXPECT_EQ(values, std::vector<std::string>{"Long"});
    EXPECT_EQ(view_.GetOptionAttributeList("Duplex", "Long", "*DdmMap:", values), S_OK);
    // The vector still held "Long" from the call before, so this query replaces the contents,
    // unlike EnumOptions, which appends.
    EXPECT_EQ(values, std::vector<std::string>{"2"});
    std::string global;
    EXPECT_EQ(view_.GetGlobalAttributeString("*ModelID:", global), S_OK);
    EXPECT_EQ(global, "4500");
    EXPECT_EQ(view_.GetGlobalAttributeString("*Nothing:", global), E_FAIL);
}

TEST(MacroSwitchMap, AttachedOnlyWhileSetAndOverwritesPerFeature) {
    CCstDMM view(nullptr);
    EXPECT_EQ(view.GetMacroSwitchMap(), nullptr);
    // The view keeps the bare pointer and does not take ownership; the test creates the map and
    // deletes it.
    auto* map = new CMacroSwitchMap();
    view.SetMacroSwitchMap(map);
    EXPECT_EQ(view.GetMacroSwitchMap(), map);
    EXPECT_EQ(map->SetSwitch("Duplex", "Long"), S_OK);
    map->SetSwitch("Duplex", "Short");
    map->SetSwitch("Color", "Mono");
    // Three calls leave two entries, since the second Duplex switch overwrites the first. It is an
    // assertion because at() on the next line throws if the key is missing.
    ASSERT_EQ(map->GetMap().size(), 2u);
    EXPECT_EQ(map->GetMap().at("Duplex"), "Short");
    map->Clear();
    EXPECT_TRUE(map->GetMap().empty());
    // Detached before the delete, so that the view does not keep a pointer to freed memory.
    view.SetMacroSwitchMap(nullptr);
    EXPECT_EQ(view.GetMacroSwitchMap(), nullptr);
    delete map;
}

}  // namespace
