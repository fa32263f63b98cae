// The editor's working copy: the selection it starts with, values of stored and imported
// entries, deletions and the joined numbers.
#include <gtest/gtest.h>

#include "favoritefixture.h"
#include "favorites/favoritecache.h"

namespace KwFavTest {
namespace {

class FavoriteCache : public FavoriteFixture {
protected:
    void SetUp() override {
        FavoriteFixture::SetUp();
        if (HasFatalFailure()) return;
        Kwpf::CUICmd_Favorite store(&dm_);
        SaveUserEntry(store, u"Mine", u"line one\r\nline two");
        ASSERT_TRUE(store.WriteSetting(u"Mine", "ColorBalance", u"Warm"));
        SaveUserEntry(store, u"Theirs", u"");
    }

    static Kwpf::FavoriteCacheEntry* Imported(const std::u16string& name,
                                              std::map<std::string, std::u16string> values) {
        auto* entry = new Kwpf::FavoriteCacheEntry;
        entry->storedName = name;
        entry->displayName = name;
        entry->values = std::move(values);
        return entry;
    }
};

TEST_F(FavoriteCache, ListsTheStoredEntriesAndSelectsTheCurrentOne) {
    struct Case {
        const char* changed;
        const char16_t* current;
        size_t selection;
    };
    for (const Case& c : {Case{"False", u"Mine", 3}, Case{"True", u"Mine", 0}, Case{"False", u"Nobody", 0}}) {
        SCOPED_TRACE(c.changed);
        ASSERT_EQ(dm_.SetOptionString("IsFavoriteChanged", c.changed), S_OK);
        ASSERT_EQ(dm_.SetOptionW("FavoriteCurrentSelName", c.current), S_OK);
        Kwpf::CFavoriteDataCache cache(&dm_);
        EXPECT_EQ(cache.GetSelection(), c.selection);
    }
    Kwpf::CFavoriteDataCache cache(&dm_);
    std::vector<std::u16string> names;
    cache.CollectDisplayNames(names);
    EXPECT_EQ(names, (std::vector<std::u16string>{kStandard, kPrevious, kCoolDraft, u"Mine", u"Theirs"}));
    EXPECT_EQ(cache.GetEntries()[3]->comment, u"line one\r\nline two");
    EXPECT_EQ(cache.GetEntries()[2]->comment, u"Cool colours for drafts");
    EXPECT_TRUE(cache.GetEntries()[3]->values.empty());
}

// The selected entry's value of a feature, followed by " (default)" when it is the default.
std::u16string SelectedValue(Kwpf::CFavoriteDataCache& cache, const std::string& feature) {
    std::u16string value;
    bool usedDefault = false;
    if (!cache.ReadValue(feature, value, usedDefault)) return u"<none>";
    return usedDefault ? value + u" (default)" : value;
}

TEST_F(FavoriteCache, ValuesOfStoredAndImportedEntries) {
    Kwpf::CFavoriteDataCache cache(&dm_);
    cache.SetSelection(cache.IndexOf(u"Mine"));
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Warm");
    EXPECT_EQ(SelectedValue(cache, "HeaderText"), u"Header (default)");
    std::map<std::string, std::u16string> values;
    ASSERT_TRUE(cache.LoadEntryValues(values));
    EXPECT_EQ(values, (std::map<std::string, std::u16string>{{"ColorBalance", u"Warm"}}));

    // An imported entry of a name already listed becomes the selection.
    cache.AddEntry(Imported(u"Mine", {{"ColorBalance", u"Cool"}}));
    EXPECT_EQ(cache.GetSelection(), 5u);
    // Looked up by display name, the stored entry answers first.
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Warm");

    cache.AddEntry(Imported(u"From file", {{"ColorBalance", u"Cool"}, {"JobComment", u"x"}, {"EMailAddress", u"file@example.com"}}));
    cache.SetSelection(6);
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Cool");
    EXPECT_EQ(SelectedValue(cache, "HeaderText"), u"Header (default)");
    // A feature kept outside the settings always answers the printer's current value.
    std::u16string address;
    ASSERT_EQ(dm_.SetOptionW("EMailAddress", u"me@example.com"), S_OK);
    ASSERT_EQ(dm_.GetOptionW("EMailAddress", address), S_OK);
    EXPECT_EQ(SelectedValue(cache, "EMailAddress").substr(0, address.size()), address);
    values.clear();
    ASSERT_TRUE(cache.LoadEntryValues(values));
    EXPECT_EQ(values.size(), 3u);
    bool usedDefault = true;
    std::string narrow;
    ASSERT_TRUE(cache.ReadValueA("JobComment", narrow, usedDefault));
    EXPECT_EQ(narrow, "x");

    cache.SetSelection(99);
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"<none>");
    EXPECT_FALSE(cache.LoadEntryValues(values));
}

// While the editor is open another window or program may change the store: the selected entry
// answers what the store holds at the time of the question.
TEST_F(FavoriteCache, SelectedEntryAnswersWhatTheStoreHoldsNow) {
    Kwpf::CFavoriteDataCache cache(&dm_);
    cache.SetSelection(cache.IndexOf(u"Mine"));
    ASSERT_EQ(SelectedValue(cache, "ColorBalance"), u"Warm");
    ASSERT_TRUE(Kwpf::CUICmd_Favorite(&dm_).WriteSetting(u"Mine", "ColorBalance", u"Cool"));
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Cool");
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(EntryPath(u"Mine")).DeleteValue(u"ColorBalance"));
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Neutral (default)");
    std::map<std::string, std::u16string> values;
    ASSERT_TRUE(cache.LoadEntryValues(values));
    EXPECT_TRUE(values.empty());

    // An imported entry of a name that another window has since stored answers from the store.
    cache.AddEntry(Imported(u"Later", {{"ColorBalance", u"Cool"}}));
    cache.SetSelection(cache.GetEntries().size() - 1);
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Cool");
    Kwpf::CUICmd_Favorite other(&dm_);
    ASSERT_TRUE(other.SetOrderLast(u"Later"));
    ASSERT_TRUE(other.WriteComment(u"Later", u""));
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Neutral (default)");
    ASSERT_TRUE(other.WriteSetting(u"Later", "ColorBalance", u"Warm"));
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Warm");
    // Deleted by the other window, it answers from its own values again.
    ASSERT_TRUE(other.Delete(u"Later"));
    EXPECT_EQ(SelectedValue(cache, "ColorBalance"), u"Cool");
}

TEST_F(FavoriteCache, NumbersAreJoinedWithoutZeros) {
    Kwpf::CFavoriteDataCache cache(&dm_);
    cache.AddEntry(Imported(u"Numbers", {{"StartPage", u"0"}, {"PassCount", u"3"}, {"JobSerial", u"0xC"}}));
    cache.SetSelection(5);
    EXPECT_EQ(cache.JoinNonZeroValues({"StartPage", "PassCount", "JobSerial"}), u"3,12");
    int number = 0;
    bool usedDefault = false;
    ASSERT_TRUE(cache.ReadValueInt("JobSerial", number, usedDefault));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(cache.JoinNonZeroValues({"StartPage"}), u"");
}

TEST_F(FavoriteCache, DeletingTheCurrentEntryMovesSettingAndSelectionToTheDefault) {
    ASSERT_EQ(dm_.SetOptionW("FavoriteCurrentSelName", u"Mine"), S_OK);
    Kwpf::CFavoriteDataCache cache(&dm_);
    cache.SetSelection(cache.IndexOf(u"Mine"));
    ASSERT_TRUE(cache.DeleteSelected());
    EXPECT_FALSE(cache.Contains(u"Mine"));
    EXPECT_FALSE(cache.GetStore().Exists(u"Mine"));
    std::u16string current;
    ASSERT_EQ(dm_.GetOptionW("FavoriteCurrentSelName", current), S_OK);
    EXPECT_EQ(current, kStandard);
    EXPECT_EQ(cache.GetSelection(), 0u);

    // A predefined entry is not deleted, and that is no failure.
    cache.SetSelection(cache.IndexOf(kCoolDraft));
    EXPECT_TRUE(cache.DeleteSelected());
    EXPECT_TRUE(cache.Contains(kCoolDraft));

    // An imported entry leaves the store alone.
    cache.AddEntry(Imported(u"Theirs", {{"ColorBalance", u"Cool"}}));
    cache.SetSelection(cache.GetEntries().size() - 1);
    cache.GetEntries().back()->displayName = u"Imported";
    EXPECT_TRUE(cache.DeleteSelected());
    EXPECT_TRUE(cache.GetStore().Exists(u"Theirs"));
}

TEST_F(FavoriteCache, RenamedEntryIsDeletedUnderItsStoredName) {
    ASSERT_EQ(dm_.SetOptionW("FavoriteCurrentSelName", u"Theirs"), S_OK);
    Kwpf::CFavoriteDataCache cache(&dm_);
    const size_t index = cache.IndexOf(u"Theirs");
    cache.GetEntries()[index]->displayName = u"Renamed";
    cache.SetSelection(index);
    ASSERT_TRUE(cache.DeleteSelected());
    EXPECT_FALSE(cache.GetStore().Exists(u"Theirs"));
    std::u16string current;
    ASSERT_EQ(dm_.GetOptionW("FavoriteCurrentSelName", current), S_OK);
    EXPECT_EQ(current, kStandard);
    // The remaining stored names can be put in order again.
    std::vector<std::u16string> names;
    cache.CollectDisplayNames(names);
    EXPECT_TRUE(cache.GetStore().Reorder(names));
}

}  // namespace
}  // namespace KwFavTest
