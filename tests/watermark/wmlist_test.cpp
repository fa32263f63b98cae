// The watermark list over the sample printer: names, counts, refusals, selection and the
// editor settings it starts from.
#include <gtest/gtest.h>

#include "../manager/datamgrfixture.h"
#include "base/strutil.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"
#include "watermarktab/wmlist.h"

namespace {

using namespace Kwpf;

// Puts a list together from the sample's predefined watermarks and a user store under a registry
// key, and works on the fixture's settings in dm_. Selecting copies a watermark into those
// settings; saving copies them into the store.
class WatermarkListTest : public KwMgrTest::DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only, so without this
        // check the set-up would go on with an unusable dm_.
        if (HasFatalFailure()) return;
        predefined_ = std::make_unique<CWaterMarkPreDef>(&dm_);
        // The same key the description's own store uses; the last test compares the two paths.
        store_ = std::make_unique<CWaterMarkUserDef>(u"Software\\Kawa Print\\KW-MF4500\\WaterMark");
        list_ = std::make_unique<CWaterMarkList>(predefined_.get(), store_.get());
        // As the watermark page does before anything is stored: the editor settings start at
        // their defaults (the sample's first font value is no font record).
        ASSERT_EQ(list_->Select(&dm_, u""), S_OK);
    }
    // Drops the result code, so a failed read shows up only as an unexpected value.
    std::string Value(const std::string& feature) {
        std::string value;
        dm_.GetOptionString(feature, value);
        return value;
    }
    std::u16string Name() {
        std::u16string value;
        dm_.GetOptionW("wmName", value);
        return value;
    }
    // A user watermark of the given text.
    void AddUser(const std::u16string& name, const std::string& text) {
        // Only the text is given; the other settings are saved as they stand in the editor at that
        // moment. The text also stays in the editor after saving.
        ASSERT_EQ(dm_.SetOptionString("wmText", text), S_OK);
        ASSERT_EQ(list_->SaveAsUser(&dm_, name), S_OK);
    }

    // The list gets plain pointers to the other two. Members are destroyed in reverse order, so
    // declaring it last makes it go first.
    std::unique_ptr<CWaterMarkPreDef> predefined_;
    std::unique_ptr<CWaterMarkUserDef> store_;
    std::unique_ptr<CWaterMarkList> list_;
};

// Selecting the empty name puts the editor settings back to their defaults and clears the name,
// but leaves settings outside the editor, such as WatermarkOptions, as they are.
TEST_F(WatermarkListTest, SelectingNoWatermarkResetsTheEditorSettings) {
    ASSERT_EQ(list_->Select(&dm_, u"Draft"), S_OK);
    EXPECT_EQ(Name(), u"Draft");
    EXPECT_EQ(Value("wmAngle"), "30");
    ASSERT_EQ(dm_.SetOptionString("wmPosition", "LeftTop"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("WatermarkOptions", "Background"), S_OK);  // not shown in the editor

    EXPECT_EQ(list_->Select(&dm_, u""), S_OK);
    EXPECT_EQ(Name(), u"");
    EXPECT_EQ(Value("wmAngle"), "45");
    EXPECT_EQ(Value("wmText"), "DRAFT");
    EXPECT_EQ(Value("wmPosition"), "Center");
    EXPECT_EQ(Value("wmBorder"), "Off");
    EXPECT_EQ(Value("WatermarkOptions"), "Background");
    DWORD type = 0, size = 0;
    const BYTE* record = nullptr;
    // The expected font comes from the feature's own default attribute, in bytes, while the
    // setting holds it as hex text; hence the conversion before comparing.
    ASSERT_EQ(dm_.GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &record, &size), S_OK);
    EXPECT_EQ(Value("wmLogfont"), BytesToHexA(record, size));  // the whole default font record

    ASSERT_EQ(dm_.SetOptionString("wmAngle", "10"), S_OK);
    // The reset comes before the look-up, so a name that is not found still costs the editor its
    // values: the 10 just set becomes 45 again.
    EXPECT_EQ(list_->Select(&dm_, u"Nowhere"), E_FAIL);
    EXPECT_EQ(Value("wmAngle"), "45");  // reset before the failed load
}

TEST_F(WatermarkListTest, PredefinedNamesComeFirstAndCountWithTheUserOnes) {
    // Three places for user watermarks and the five predefined ones make the capacity of 8 below.
    EXPECT_EQ(list_->GetUserCapacity(&dm_), 3u);
    EXPECT_EQ(list_->GetCapacity(&dm_), 8u);
    AddUser(u"U1", "one");
    AddUser(u"U2", "two");
    std::vector<std::u16string> names;
    ASSERT_EQ(list_->GetNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Confidential", u"Draft", u"Printed on", u"Logo", u"Plain", u"U1",
                                                 u"U2"}));
    EXPECT_EQ(list_->GetCount(), 7u);
    EXPECT_TRUE(list_->Contains(u"U2"));
    EXPECT_TRUE(list_->Contains(u"Logo"));
    // Names are compared with regard to case: "U2" is in the list, "u2" is not.
    EXPECT_FALSE(list_->Contains(u"u2"));
    EXPECT_TRUE(list_->IsUserDefined(u"U1"));
    EXPECT_FALSE(list_->IsPredefined(u"U1"));
    EXPECT_EQ(Name(), u"");  // saving does not select
}

TEST_F(WatermarkListTest, RefusesPredefinedAndEmptyNamesAndFullStores) {
    EXPECT_EQ(list_->SaveAsUser(&dm_, u"Draft"), E_FAIL);
    EXPECT_EQ(list_->SaveAsUser(&dm_, u""), E_FAIL);
    EXPECT_EQ(list_->DeleteUser(&dm_, u""), E_FAIL);
    EXPECT_EQ(list_->DeleteUser(&dm_, u"Draft"), E_FAIL);
    // None of the refused calls above may have left an entry behind.
    EXPECT_EQ(store_->GetCount(), 0u);
    AddUser(u"A", "a");
    AddUser(u"B", "b");
    AddUser(u"C", "c");
    // The three user watermarks fill the store: 5 + 3 = 8, so the next save has to fail.
    EXPECT_EQ(list_->GetCount(), list_->GetCapacity(&dm_));
    EXPECT_EQ(list_->SaveAsUser(&dm_, u"D"), E_FAIL);
    EXPECT_FALSE(list_->Contains(u"D"));
}

TEST_F(WatermarkListTest, ChangesAndCommitsConcernOnlyUserWatermarks) {
    ASSERT_EQ(list_->Select(&dm_, u"Draft"), S_OK);
    // This 90 is neither reported as a change nor committed, since Draft is predefined. It stays
    // in the editor and is saved with "Mine" below, which is why reverting later gives 90 and not
    // 30.
    ASSERT_EQ(dm_.SetOptionString("wmAngle", "90"), S_OK);
    EXPECT_FALSE(list_->IsCurrentChanged(&dm_));
    EXPECT_EQ(list_->CommitCurrent(&dm_, false), E_FAIL);
    EXPECT_EQ(Value("wmAngle"), "90");

    AddUser(u"Mine", "mine");
    ASSERT_EQ(list_->Select(&dm_, u"Mine"), S_OK);
    EXPECT_EQ(Value("wmText"), "mine");
    EXPECT_FALSE(list_->IsCurrentChanged(&dm_));  // the model keeps every value as it was set
    ASSERT_EQ(dm_.SetOptionString("wmAngle", "10"), S_OK);
    EXPECT_TRUE(list_->IsCurrentChanged(&dm_));
    // The flag chooses the direction: true loads the stored values back into the editor, false
    // writes the editor's values to the store.
    EXPECT_EQ(list_->CommitCurrent(&dm_, true), S_OK);  // revert
    EXPECT_EQ(Value("wmAngle"), "90");
    ASSERT_EQ(dm_.SetOptionString("wmAngle", "10"), S_OK);
    EXPECT_EQ(list_->CommitCurrent(&dm_, false), S_OK);  // store
    EXPECT_FALSE(list_->IsCurrentChanged(&dm_));
}

TEST_F(WatermarkListTest, DeletingTheCurrentWatermarkSelectsNone) {
    AddUser(u"Gone", "g");
    AddUser(u"Kept", "k");
    ASSERT_EQ(list_->Select(&dm_, u"Gone"), S_OK);
    // "Gone" is the selected watermark, so deleting it also has to clear the name in the settings.
    EXPECT_EQ(list_->DeleteUser(&dm_, u"Gone"), S_OK);
    EXPECT_EQ(Name(), u"");
    EXPECT_FALSE(list_->Contains(u"Gone"));
    // A name both predefined and stored loads the predefined watermark.
    ASSERT_EQ(dm_.SetOptionString("wmText", "stored"), S_OK);
    // Goes straight to the store, because the list refuses to save under a predefined name. This
    // is how such a double can be made for the test.
    ASSERT_EQ(store_->SaveFromSettings(&dm_, u"Draft"), S_OK);
    ASSERT_EQ(list_->Select(&dm_, u"Draft"), S_OK);
    EXPECT_EQ(Value("wmText"), "DRAFT");

    // Draft is selected and is now also in the store; removing all user watermarks deselects it
    // too.
    EXPECT_EQ(list_->DeleteAllUser(&dm_), S_OK);
    EXPECT_EQ(Name(), u"");
    EXPECT_EQ(list_->GetCount(), predefined_->GetCount());
    // An empty store is no error.
    EXPECT_EQ(list_->DeleteAllUser(&dm_), S_OK);
}

// Asking twice for the same description gives the same list, so callers share it. With no user
// watermarks stored it holds the five predefined ones.
TEST_F(WatermarkListTest, TheProcessListOfADescriptionIsMadeOnce) {
    CWaterMarkList* list = CWaterMarkList::GetInstance(&dm_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CWaterMarkList::GetInstance(&dm_), list);
    EXPECT_EQ(CWaterMarkUserDef::GetInstance(&dm_)->GetStoreKeyPath(), store_->GetStoreKeyPath());
    EXPECT_EQ(list->GetCount(), 5u);
}

}  // namespace
