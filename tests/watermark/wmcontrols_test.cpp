// The watermark choice over the sample printer's data manager: the preview settings follow the
// job, a current watermark is reconciled with the stored ones when a tab shows, and the list
// binding turns the watermark list into options chosen by title.
#include <gtest/gtest.h>
#include <kwplat/control.h>

#include "datamgrfixture.h"
#include "watermarktab/wmcontrols.h"
#include "watermarktab/wmlist.h"

namespace {

// Checks how the watermark settings of a job are brought into line with the list of predefined and
// stored watermarks. The tests put the settings into a given state through the data manager, call
// the preview sync, the check or the list binding, and then read settings, list and recorded
// message boxes back. The list and the settings are separate: a name can be set without any
// watermark of that name existing, and several tests build on that gap. Message boxes are recorded
// outside the fixture, so they are cleared around each test and before the calls whose messages
// are counted.
class WatermarkChoiceTest : public KwMgrTest::DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the list would be requested from a data manager that was not set up.
        if (HasFatalFailure()) return;
        KwPlat::ClearMessageBoxes();
        list_ = Kwpf::CWaterMarkList::GetInstance(&dm_);
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        DataMgrFixture::TearDown();
    }

    std::string Setting(const std::string& feature) {
        std::string value;
        dm_.GetOptionString(feature, value);
        return value;
    }
    std::u16string Name() {
        std::u16string name;
        dm_.GetOptionW("wmName", name);
        return name;
    }
    std::u16string Text(UINT id) {
        std::u16string text;
        dm_.LoadString(id, text);
        return text;
    }
    // Stores the current settings as a user watermark of that name.
    void StoreUser(const std::u16string& name) {
        // The empty name leaves no watermark current, so the new one is not built on whichever was
        // selected before.
        ASSERT_EQ(list_->Select(&dm_, std::u16string()), S_OK);
        ASSERT_EQ(dm_.SetOptionW("wmName", name), S_OK);
        ASSERT_EQ(list_->SaveAsUser(&dm_, name), S_OK);
    }
    void FillStore() {
        while (list_->GetCount() < list_->GetCapacity(&dm_)) {
            // The letter comes from the count, which grows with each stored name, so the names
            // stay distinct: a count of 0 gives MineA, 1 gives MineB.
            StoreUser(u"Mine" + std::u16string(1, static_cast<char16_t>(u'A' + list_->GetCount())));
        }
    }

    Kwpf::CWaterMarkList* list_ = nullptr;
};

TEST_F(WatermarkChoiceTest, ThePreviewFollowsTheJobsPaperAndOrientation) {
    std::vector<std::string> defaults;
    ASSERT_EQ(dm_.GetFeatureAttributeList("wmPreviewInColor", "DefaultOption", defaults), S_OK);
    ASSERT_FALSE(defaults.empty());
    // The setting is first turned to the opposite of its default, otherwise a sync that did
    // nothing would pass. If the default is On, Off is stored here and On must come back.
    ASSERT_EQ(dm_.SetOptionString("wmPreviewInColor", defaults[0] == "On" ? "Off" : "On"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("Orientation", "Landscape"), S_OK);
    const std::string paper = Setting("PaperSize");
    Kwpf::SyncWatermarkPreviewSettings(&dm_);
    // The colour preview returns to the default in the description, while orientation and paper
    // size are copied from the job's own settings.
    EXPECT_EQ(Setting("wmPreviewInColor"), defaults[0]);
    EXPECT_EQ(Setting("wmPreviewOrientation"), "Landscape");
    EXPECT_EQ(Setting("wmPreviewPaperSize"), paper);
}

struct CheckCase {
    const char* title;
    const char16_t* name;   // wmName when the tab shows
    const char* type;       // wmType
    bool full;              // the store is full
    UINT caption;           // of the one message, 0 for none
    const char16_t* after;  // wmName afterwards
    bool stored;            // the name is then a user watermark
};

TEST_F(WatermarkChoiceTest, ANameInNeitherListIsStoredOnlyWhenItCanBe) {
    // The outcome depends on whether the name can be stored. Ghost is kept and stored while there
    // is room, but is emptied with another message when the store is full. Three spaces are not
    // the empty name: they bring a message and are then cleared, whereas an empty name passes
    // silently.
    const CheckCase cases[] = {
        {"none", u"", "Text", false, 0, u"", false},
        {"predefined", u"Draft", "Text", false, 0, u"Draft", false},
        {"room", u"Ghost", "Text", false, 4063, u"Ghost", true},
        {"blank name", u"   ", "Text", false, 4063, u"", false},
        {"bitmap without file", u"Picture", "Bitmap", false, 4063, u"", false},
        {"full", u"Ghost", "Text", true, 4065, u"", false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.title);
        list_->DeleteAllUser(&dm_);
        if (c.full) FillStore();
        KwPlat::ClearMessageBoxes();
        // Filling the store leaves its last watermark current, so the selection is dropped before
        // the row's own state is set.
        ASSERT_EQ(list_->Select(&dm_, std::u16string()), S_OK);
        ASSERT_EQ(dm_.SetOptionString("wmType", c.type), S_OK);
        // Draft is selected, not just named, so that the other settings are those of the
        // predefined watermark too.
        if (std::u16string(c.name) == u"Draft") { ASSERT_EQ(list_->Select(&dm_, c.name), S_OK); }
        ASSERT_EQ(dm_.SetOptionW("wmName", c.name), S_OK);
        Kwpf::CheckCurrentWatermark(&dm_, nullptr);
        const auto boxes = KwPlat::GetMessageBoxes();
        // This has to be a fatal check, because boxes[0] is read next and would not exist if no
        // message had appeared.
        ASSERT_EQ(boxes.size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(boxes[0].caption, Text(c.caption));
            EXPECT_EQ(boxes[0].style, unsigned(MB_OK | MB_ICONWARNING));
        }
        EXPECT_EQ(Name(), c.after);
        EXPECT_EQ(list_->IsUserDefined(c.name), c.stored);
    }
}

TEST_F(WatermarkChoiceTest, AChangedUserWatermarkIsStoredOrReloadedAsTheUserAnswers) {
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        list_->DeleteAllUser(&dm_);
        StoreUser(u"Memo");
        ASSERT_EQ(dm_.SetOptionW("wmText", u"CHANGED"), S_OK);
        ASSERT_TRUE(list_->IsCurrentChanged(&dm_));
        KwPlat::ClearMessageBoxes();
        // The answer must be queued before the call, since the box is opened and answered inside
        // it.
        KwPlat::QueueMessageBoxAnswer(answer);
        Kwpf::CheckCurrentWatermark(&dm_, nullptr);
        const auto boxes = KwPlat::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, Text(4061));
        // Both answers end with settings and store equal, but from opposite sides: OK puts CHANGED
        // into the store, Cancel brings DRAFT back from it.
        EXPECT_FALSE(list_->IsCurrentChanged(&dm_));
        std::u16string text;
        dm_.GetOptionW("wmText", text);
        EXPECT_EQ(text, answer == IDOK ? u"CHANGED" : u"DRAFT");
    }
}

TEST_F(WatermarkChoiceTest, TheListBindingOffersNoWatermarkThenEveryName) {
    list_->DeleteAllUser(&dm_);
    StoreUser(u"Memo");
    Kwpf::CDspInfo_WaterMarkList info(&dm_);
    ASSERT_TRUE(info.SetFeature("Watermark"));
    std::vector<std::u16string> names;
    ASSERT_EQ(list_->GetNames(names), S_OK);
    // The extra option is the entry for no watermark at position 0, so names[0] is option 1 and
    // the last name is option names.size().
    ASSERT_EQ(info.GetOptionCount(), names.size() + 1);
    std::u16string none;
    dm_.GetOptionDisplayNameW("Watermark", "None", none);
    EXPECT_EQ(info.GetOptionTitle(0), none);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(info.GetOptionTitle(static_cast<unsigned>(i + 1)), names[i]);
        // A watermark's option name is empty, so only its title or position can tell it from the
        // others.
        EXPECT_EQ(info.GetOptionName(static_cast<unsigned>(i + 1)), "");
    }
    EXPECT_EQ(names.back(), u"Memo");
    EXPECT_FALSE(info.UpdateOptionStates()) << "the options match the list";

    // Choosing by position selects the watermark of that title.
    const unsigned memo = info.GetOptionCount() - 1;
    // Memo is the last name in the list, as checked above, so the last position is its option.
    EXPECT_TRUE(info.ChangeOption(nullptr, memo));
    EXPECT_EQ(Name(), u"Memo");
    EXPECT_FALSE(info.ChangeOption(nullptr, memo)) << "the current one again changes nothing";

    // The index follows the setting; a name in neither list becomes no watermark.
    ASSERT_EQ(dm_.SetOptionW("wmName", u"Draft"), S_OK);
    EXPECT_TRUE(info.ReadValue());
    EXPECT_EQ(info.GetOptionTitle(info.GetCurrentIndex()), u"Draft");
    ASSERT_EQ(dm_.SetOptionW("wmName", u"Gone"), S_OK);
    // Reading also writes here: Gone matches no title, so the index falls to 0 and wmName itself
    // is emptied.
    EXPECT_TRUE(info.ReadValue());
    EXPECT_EQ(info.GetCurrentIndex(), 0u);
    EXPECT_EQ(Name(), u"");

    // A deleted watermark leaves the options.
    ASSERT_EQ(list_->DeleteUser(&dm_, u"Memo"), S_OK);
    EXPECT_TRUE(info.UpdateOptionStates());
    // The names vector still holds Memo from before the deletion. Its size therefore equals the
    // remaining names plus the entry for no watermark.
    EXPECT_EQ(info.GetOptionCount(), names.size());
}

}  // namespace
