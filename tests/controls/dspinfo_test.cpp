// Feature bindings over the sample model: the kind the description selects, binding and
// rebinding, limits, option states from the rules, visible positions and changes through the
// constraint engine.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "constraints/cstmessage.h"
#include "controlfixture.h"
#include "controls/dspinfo.h"

namespace KwCtlTest {
namespace {

using Kwpf::CDspInfo;

// Tests the bindings directly on the fixture's data store, with no dialog open. A binding keeps
// its own copy of the value and states, so the tests turn on when that copy and the store are
// brought together.
class Bindings : public ControlFixture {
protected:
    // Create chooses the class from the feature's description and SetFeature then binds it. The
    // first SetFeature must report a change even for a name the model lacks. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    std::unique_ptr<CDspInfo> Bind(const std::string& feature) {
        std::unique_ptr<CDspInfo> info(CDspInfo::Create(&data_, feature, nullptr));
        EXPECT_TRUE(info->SetFeature(feature));
        return info;
    }
};

TEST_F(Bindings, TheDescriptionSelectsTheKind) {
    struct Case {
        const char* feature;
        // A reference, since std::type_info cannot be copied.
        const std::type_info& kind;
        int maxLength, minLength, maxValue, minValue;
    };
    const Case cases[] = {
        {"CtlTone", typeid(Kwpf::CDspInfo_Select), 0, 0, 0, 0},           // options
        {"CtlNote", typeid(Kwpf::CDspInfo_SelectText), 16, 1, 0, 0},      // options and "*MaxLength:"
        {"CtlLevel", typeid(Kwpf::CDspInfo_Value), 3, 1, 100, -10},       // "*MaxValue:" wins over "*MaxLength:"
        {"CtlComment", typeid(Kwpf::CDspInfo_Text), 32, 0, 0, 0},         // "*MaxLength:" only
        {"CtlHeading", typeid(Kwpf::CDspInfo), 0, 0, 0, 0},               // neither
        {"CtlNoSuchSetting", typeid(Kwpf::CDspInfo), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        auto info = Bind(c.feature);
        // typeid applied to a reference to a polymorphic object gives the class Create really
        // made, not the declared CDspInfo.
        const auto& made = *info;
        EXPECT_EQ(typeid(made), c.kind);
        EXPECT_EQ(info->GetMaxLength(), c.maxLength);
        EXPECT_EQ(info->GetMinLength(), c.minLength);
        EXPECT_EQ(info->GetMaxValue(), c.maxValue);
        EXPECT_EQ(info->GetMinValue(), c.minValue);
        EXPECT_FALSE(info->SetFeature(c.feature)) << "the same name again changes nothing";
    }
    auto plain = Bind("CtlHeading");
    EXPECT_EQ(plain->GetTitle(), u"Heading");
    EXPECT_EQ(plain->GetOptionCount(), 0u);
    EXPECT_EQ(plain->GetText(), u"");
}

// Covers both ways to change a setting. ChangeOption and ChangeValue reach the store at once,
// while SetCurrentIndex, SetValue and SetText touch only the binding until WriteValue. Each call
// returns whether anything changed.
TEST_F(Bindings, ReadsWritesAndChangesThroughTheEngine) {
    auto tone = Bind("CtlTone");
    ASSERT_EQ(tone->GetOptionCount(), 4u);
    // The title as the description gives it: the menu's text, then the combo boxes' variants.
    EXPECT_EQ(tone->GetOptionTitle(1).substr(0, 7), u"&Vivid\r");
    EXPECT_FALSE(tone->ReadValue()) << "Standard is option 0 already";
    // Changes the store behind the binding's back; the binding learns of it only through
    // ReadValue, which then moves to index 2.
    ASSERT_EQ(data_.SetOptionString("CtlTone", "Soft"), S_OK);
    EXPECT_TRUE(tone->ReadValue());
    EXPECT_EQ(tone->GetCurrentIndex(), 2u);

    // Black-and-white tone is hidden while the output is in colour: visible positions skip it.
    data_.RefreshFeatureStates();
    // Takes over the states the store has just worked out, so RefreshFeatureStates has to come
    // first. Option 3 becomes hidden, which leaves 3 of the 4 visible.
    EXPECT_TRUE(tone->UpdateOptionStates());
    EXPECT_EQ(tone->GetOptionState(3), Kwpf::kStateHidden);
    EXPECT_EQ(tone->CountVisibleOptions(tone->GetOptionCount()), 3u);
    EXPECT_EQ(tone->VisibleToIndex(1), 1u);
    // Visible positions run from 0 to 2, so 3 is out of range and falls back to option 0.
    EXPECT_EQ(tone->VisibleToIndex(3), 0u) << "past the last visible option";
    EXPECT_FALSE(tone->UpdateOptionStates()) << "nothing changed since";

    Kwpf::CCstMessageCreator creator(&data_, u"", nullptr);
    EXPECT_TRUE(tone->ChangeOption(&creator, 1));
    EXPECT_EQ(Setting("CtlTone"), "Vivid");
    EXPECT_FALSE(tone->ChangeOption(&creator, 1)) << "the current option";

    tone->SetCurrentIndex(0);
    EXPECT_TRUE(tone->WriteValue());
    EXPECT_EQ(Setting("CtlTone"), "Standard");
    // The store already holds "Standard" from the write above, so a second write has nothing to
    // do.
    EXPECT_FALSE(tone->WriteValue());

    auto level = Bind("CtlLevel");
    EXPECT_TRUE(level->ChangeValue(&creator, 42));
    EXPECT_EQ(Setting("CtlLevel"), "42");
    level->SetValue(7);
    EXPECT_TRUE(level->WriteValue());
    int value = 0;
    data_.GetOptionInt("CtlLevel", value);
    EXPECT_EQ(value, 7);

    auto comment = Bind("CtlComment");
    comment->SetText(u"hello");
    EXPECT_TRUE(comment->WriteValue());
    // Never written, so the binding now differs from the store, and ReadValue reports a change and
    // brings "hello" back.
    comment->SetText(u"");
    EXPECT_TRUE(comment->ReadValue());
    EXPECT_EQ(comment->GetText(), u"hello");
}

// A text that matches no option is shown by an index equal to the option count, one past the last.
// The name, title and state getters must accept that index and answer with empty strings and the
// normal state.
TEST_F(Bindings, ATextThatNamesNoOptionReadsAsAnEmptyOption) {
    auto note = Bind("CtlNote");
    ASSERT_EQ(data_.SetOptionW("CtlNote", u"Final"), S_OK);
    EXPECT_TRUE(note->ReadValue());
    EXPECT_EQ(note->GetCurrentIndex(), 1u);
    ASSERT_EQ(data_.SetOptionW("CtlNote", u"Other"), S_OK);
    EXPECT_TRUE(note->ReadValue());
    EXPECT_EQ(note->GetCurrentIndex(), note->GetOptionCount());
    EXPECT_EQ(note->GetOptionName(note->GetCurrentIndex()), "");
    EXPECT_EQ(note->GetOptionTitle(note->GetCurrentIndex()), u"");
    EXPECT_EQ(note->GetOptionState(note->GetCurrentIndex()), Kwpf::kStateNormal);
    // The out-of-range index must not count as a change on every read: the same text reports none
    // and leaves the index where it is.
    EXPECT_FALSE(note->ReadValue()) << "same text";
    EXPECT_EQ(note->GetCurrentIndex(), note->GetOptionCount());
}

TEST_F(Bindings, FeatureStatesAndTheNextSelectableOption) {
    auto comment = Bind("CtlComment");
    // The soft tone disables the comment by rule. Each change takes three steps in order: set the
    // option, refresh the states in the store, then update the binding.
    ASSERT_EQ(data_.SetOptionString("CtlTone", "Soft"), S_OK);
    data_.RefreshFeatureStates();
    EXPECT_TRUE(comment->UpdateDisplayState());
    EXPECT_EQ(comment->GetDisplayState(), Kwpf::kStateDisabled);
    ASSERT_EQ(data_.SetOptionString("CtlTone", "Standard"), S_OK);
    data_.RefreshFeatureStates();
    EXPECT_TRUE(comment->UpdateDisplayState());
    EXPECT_EQ(comment->GetDisplayState(), Kwpf::kStateNormal);

    auto tone = Bind("CtlTone");
    data_.RefreshFeatureStates();
    tone->UpdateOptionStates();
    // From option 2 the next is 3, which is hidden, so the search goes round to 0.
    tone->SetCurrentIndex(2);
    EXPECT_EQ(tone->NextSelectableIndex(), 0u) << "wraps past the hidden last option";
    // With no options at all the result is 0, so a caller must check the option count before using
    // it as an index.
    EXPECT_EQ(Bind("CtlHeading")->NextSelectableIndex(), 0u);
}

}  // namespace
}  // namespace KwCtlTest
