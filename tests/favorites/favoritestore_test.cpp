// The saved-settings store in the stand-in registry: its key layout, the predefined entries and
// "Previous", the upgrade of an older store, the repair of damaged positions, delete, rename,
// reorder, values equal to the default, secret values and the header and footer check.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/scramble.h"
#include "favoritefixture.h"
#include "model/cstresult.h"

namespace KwFavTest {
namespace {

using Names = std::vector<std::u16string>;

// Drives the saved-settings store through its public calls and checks the outcome twice, in the
// store's own answers and in the registry values below them. Tests about an older, current or
// damaged store write the registry first and make the store object afterwards, because the stored
// "DriverVersion" decides whether the entries are upgraded or taken as they are. On a fresh key
// the three predefined names hold positions 0 to 2, so the first user entry gets 3. The last tests
// leave the list of entries and look at single entries through the interface that the header and
// footer check uses.
class FavoriteStore : public FavoriteFixture {};

// The registry is not prepared here, so everything found under the key was put there by the store
// object itself.
TEST_F(FavoriteStore, NewStoreHoldsThePredefinedEntriesInDescriptionOrder) {
    Kwpf::CUICmd_Favorite store(&dm_);
    std::u16string printerKey;
    ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(printer_, printerKey));
    EXPECT_EQ(store.GetFavoritesKeyPath(printer_), printerKey + u"\\Favorite");
    std::u16string version;
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(StorePath()).ReadString(u"DriverVersion", version));
    EXPECT_EQ(version, u"6.9.1.1");
    // Four lower-case hex digits per UTF-16 unit name the key.
    std::vector<std::u16string> keys;
    Kwpf::CCurrentUserRegAccess(StorePath()).EnumSubKeys(keys);
    // "Standard" has 8 letters, so its key name has 32 digits, beginning 0053 for "S" and 0074 for
    // "t". The "n", 006e, is the one letter here whose code shows that the digits are lower case.
    EXPECT_NE(std::find(keys.begin(), keys.end(), u"005300740061006e0064006100720064"), keys.end());
    // The map sorts by name, so this compares the stored positions; the sequence of the listing is
    // checked by ListNames below.
    EXPECT_EQ(Orders(), (std::map<std::u16string, std::u16string>{
                            {kStandard, u"0"}, {kPrevious, u"1"}, {kCoolDraft, u"2"}}));
    EXPECT_EQ(ListNames(store), (Names{kStandard, kPrevious, kCoolDraft}));
    EXPECT_EQ(store.GetCount(), 3u);
    EXPECT_EQ(store.GetPreviousName(), kPrevious);
    EXPECT_TRUE(store.IsDefaultName(kCoolDraft));
    Names saved;
    // Predefined entries and "Previous" are listed by EnumNames but do not count as saved names.
    store.EnumSavedNames(saved);
    EXPECT_TRUE(saved.empty());
}

TEST_F(FavoriteStore, CustomisedDriverOffersOnlyStandardAndPrevious) {
    HANDLE customised = InstallCustomizedPrinter(u"KW Custom1");
    ASSERT_NE(customised, nullptr);
    // The customised printer needs its own model manager and data manager, because dm_ works for
    // the fixture's plain printer.
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, customised), S_OK);
    ASSERT_TRUE(manager.IsCustomizedDriver());
    Kwpf::CDataMgr dm;
    dm.SetDeviceModelMgr(&manager);
    Kwpf::CUICmd_Favorite store(&dm);
    EXPECT_EQ(ListNames(store), (Names{kStandard, kPrevious}));
    // The third option is no predefined entry here: no refusal, no value from the description.
    EXPECT_FALSE(store.IsDefaultName(kCoolDraft));
    std::string option;
    EXPECT_FALSE(store.FindDefaultListOption(kCoolDraft, option));
    // The lookup goes from the shown name to the option's name in the description: "Previous
    // Settings" gives "Previous".
    EXPECT_TRUE(store.FindDefaultListOption(kPrevious, option));
    EXPECT_EQ(option, "Previous");
}

TEST_F(FavoriteStore, UserEntryKeepsOnlyValuesThatDifferFromTheDefault) {
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Mine", u"my comment");
    // Standard, Previous Settings and Cool Draft hold 0, 1 and 2, so the new entry goes to 3.
    EXPECT_EQ(ReadEntryValue(u"Mine", u"Order"), u"3");
    // A name already in the store is refused, so a second call cannot move an entry to the end.
    EXPECT_FALSE(store.SetOrderLast(u"Mine"));
    ASSERT_TRUE(store.WriteSetting(u"Mine", "ColorBalance", u"Warm"));
    EXPECT_EQ(ReadEntryValue(u"Mine", u"ColorBalance"), u"Warm");
    std::u16string value;
    bool usedDefault = true;
    EXPECT_TRUE(store.ReadSetting(u"Mine", "ColorBalance", value, usedDefault));
    EXPECT_EQ(value, u"Warm");
    EXPECT_FALSE(usedDefault);
    // The default removes the value; reading it gives the default, flagged.
    ASSERT_TRUE(store.WriteSetting(u"Mine", "ColorBalance", u"Neutral"));
    EXPECT_EQ(ReadEntryValue(u"Mine", u"ColorBalance"), u"<absent>");
    // The result tells whether the entry holds a value of its own. False still fills in the
    // default as long as the entry exists, so callers must not take it as "no value".
    EXPECT_FALSE(store.ReadSetting(u"Mine", "ColorBalance", value, usedDefault));
    EXPECT_EQ(value, u"Neutral");
    EXPECT_TRUE(usedDefault);
    // A byte-array feature's default is the hex text of its bytes, the form its value is read in.
    EXPECT_EQ(store.GetDefaultValue("JobTag"), u"3061306230633064");
    EXPECT_TRUE(store.IsDefaultValue("JobTag", u"3061306230633064"));
    // Names differing in letter case are different entries.
    EXPECT_FALSE(store.Exists(u"mine"));
    EXPECT_TRUE(store.SetOrderLast(u"mine"));
    Names saved;
    store.EnumSavedNames(saved);
    // "mine" has been given a position but no comment, and it is not listed as saved. A user entry
    // needs both, which is why SaveUserEntry writes a comment even when it is empty.
    EXPECT_EQ(saved, (Names{u"Mine"}));
    std::u16string comment;
    EXPECT_TRUE(store.ReadComment(u"Mine", comment));
    EXPECT_EQ(comment, u"my comment");
    // A missing entry leaves the outputs alone.
    value = u"kept";
    usedDefault = false;
    EXPECT_FALSE(store.ReadSetting(u"Nobody", "ColorBalance", value, usedDefault));
    EXPECT_EQ(value, u"kept");
    EXPECT_FALSE(usedDefault);
}

// The watermark font's default is a binary record; it is given in the hexadecimal form in which
// the font is read, so a font left at its default matches it and is not kept in an entry.
TEST_F(FavoriteStore, BinaryDefaultHasTheFormOfTheCurrentValue) {
    Kwpf::CUICmd_Favorite store(&dm_);
    std::u16string current;
    ASSERT_EQ(dm_.GetOptionW("wmLogfont", current), S_OK);
    // 184 hexadecimal digits, two to a byte, are a record of 92 bytes. Checking the length first
    // keeps the comparison below from passing on two empty texts.
    EXPECT_EQ(current.size(), 184u);
    EXPECT_EQ(store.GetDefaultValue("wmLogfont"), current);
    EXPECT_TRUE(store.IsDefaultValue("wmLogfont", current));
    SaveUserEntry(store, u"Mine", u"my comment");
    ASSERT_TRUE(store.WriteSetting(u"Mine", "wmLogfont", current));
    EXPECT_EQ(ReadEntryValue(u"Mine", u"wmLogfont"), u"<absent>");
}

TEST_F(FavoriteStore, PaperSizeIsWrittenWithTheSelectedForm) {
    // Set before the write because WritePaperSize takes the form's type from the current settings,
    // while the paper is passed in by the caller. One call leaves three values in the entry.
    ASSERT_EQ(dm_.SetOptionW("SelectedFormType", u"User"), S_OK);
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Paper", u"");
    ASSERT_TRUE(store.WritePaperSize(u"Paper", "PaperSize", u"A4"));
    EXPECT_EQ(ReadEntryValue(u"Paper", u"PaperSize"), u"A4");
    EXPECT_EQ(ReadEntryValue(u"Paper", u"SelectedFormName"), u"A4");
    EXPECT_EQ(ReadEntryValue(u"Paper", u"SelectedFormType"), u"User");
    EXPECT_FALSE(store.WritePaperSize(kStandard, "PaperSize", u"A4"));
}

TEST_F(FavoriteStore, PredefinedEntriesAnswerFromTheDescriptionAndRefuseWrites) {
    Kwpf::CUICmd_Favorite store(&dm_);
    std::u16string value;
    bool usedDefault = true;
    EXPECT_TRUE(store.ReadSetting(kCoolDraft, "ColorBalance", value, usedDefault));
    EXPECT_EQ(value, u"Cool");
    EXPECT_FALSE(usedDefault);
    // Cool Draft sets no header text in the description, so the answer is the feature's default
    // with the flag set, just as for a user entry that stores nothing.
    EXPECT_FALSE(store.ReadSetting(kCoolDraft, "HeaderText", value, usedDefault));
    EXPECT_EQ(value, u"Header");
    EXPECT_TRUE(usedDefault);
    std::u16string comment;
    EXPECT_TRUE(store.ReadComment(kCoolDraft, comment));
    EXPECT_EQ(comment, u"Cool colours for drafts");
    EXPECT_FALSE(store.ReadComment(kPrevious, comment));
    std::vector<std::string> features;
    ASSERT_TRUE(store.EnumStoredFeatures(kCoolDraft, features));
    // The comparison includes the sequence, which is not alphabetical.
    EXPECT_EQ(features, (std::vector<std::string>{"JobComment", "ColorBalance"}));

    // "Nobody" is in the list to show that writing to an unknown name fails and does not create an
    // entry; the listing at the end of the test would show one.
    for (const char16_t* name : {kStandard, kCoolDraft, u"Nobody"}) {
        // Copies each UTF-16 unit into one char, which keeps the names readable because they are
        // plain ASCII.
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
        EXPECT_FALSE(store.WriteSetting(name, "ColorBalance", u"Warm"));
        EXPECT_FALSE(store.ClearSettings(name));
        EXPECT_FALSE(store.WriteComment(name, u"x"));
        EXPECT_FALSE(store.Delete(name));
        EXPECT_FALSE(store.Rename(name, u"Other"));
    }
    // "Previous" holds registry values like a user entry, but takes no comment, rename or delete.
    EXPECT_TRUE(store.WriteSetting(kPrevious, "ColorBalance", u"Warm"));
    EXPECT_TRUE(store.ReadSetting(kPrevious, "ColorBalance", value, usedDefault));
    EXPECT_EQ(value, u"Warm");
    EXPECT_FALSE(store.WriteComment(kPrevious, u"x"));
    EXPECT_FALSE(store.Rename(kPrevious, u"Other"));
    EXPECT_FALSE(store.Delete(kPrevious));
    // Clearing is allowed for "Previous" although deleting is not: its values go, while the entry
    // keeps its place in the list.
    EXPECT_TRUE(store.ClearSettings(kPrevious));
    EXPECT_EQ(ReadEntryValue(kPrevious, u"ColorBalance"), u"<absent>");
    EXPECT_EQ(ListNames(store), (Names{kStandard, kPrevious, kCoolDraft}));
}

TEST_F(FavoriteStore, StoredFeaturesAreTheSavableOnesInRegistryOrder) {
    Kwpf::CUICmd_Favorite store(&dm_);
    const std::vector<std::string>& savable = store.GetSharedState();
    ASSERT_NE(std::find(savable.begin(), savable.end(), "ColorBalance"), savable.end());
    ASSERT_EQ(std::find(savable.begin(), savable.end(), "SettingName"), savable.end());  // temporary
    SaveUserEntry(store, u"Mine", u"c");
    // The header text is written before the colour balance, and the listing below returns them in
    // that sequence.
    ASSERT_TRUE(store.WriteSetting(u"Mine", "HeaderText", u"Top secret"));
    ASSERT_TRUE(store.WriteSetting(u"Mine", "ColorBalance", u"Warm"));
    // Written past the store, as a value whose name is no savable feature. EnumStoredFeatures
    // skips it and ClearSettings leaves it in place.
    WriteEntryValue(u"Mine", u"NotAFeature", u"1");
    std::vector<std::string> features;
    ASSERT_TRUE(store.EnumStoredFeatures(u"Mine", features));
    EXPECT_EQ(features, (std::vector<std::string>{"HeaderText", "ColorBalance"}));
    ASSERT_TRUE(store.ClearSettings(u"Mine"));
    EXPECT_EQ(ReadEntryValue(u"Mine", u"ColorBalance"), u"<absent>");
    EXPECT_EQ(ReadEntryValue(u"Mine", u"NotAFeature"), u"1");
    // The comment survives clearing, because ClearSettings removes the savable features and not
    // the whole content of the key. Without its comment the entry would no longer pass for a
    // user's own.
    EXPECT_EQ(ReadEntryValue(u"Mine", u"Comment"), u"c");
    EXPECT_FALSE(store.EnumStoredFeatures(u"Nobody", features));
}

TEST_F(FavoriteStore, FeaturesToSaveFollowThePageLanguage) {
    Kwpf::CUICmd_Favorite store(&dm_);
    auto has = [&store](const char* feature) {
        // Fetched again on each call, so that the answer reflects the latest collection.
        const std::vector<std::string>& list = store.GetSharedState();
        return std::find(list.begin(), list.end(), feature) != list.end();
    };
    ASSERT_EQ(dm_.SetOptionString("PDLKind", "ZRN"), S_OK);
    // The list depends on the page language at the time of collecting, so it is collected again
    // after each change of "PDLKind". A store object kept over such a change needs this call
    // before its list is used.
    store.CollectFeaturesToSave();
    EXPECT_TRUE(has("WarningDisplaying"));
    ASSERT_EQ(dm_.SetOptionString("PDLKind", "PS"), S_OK);
    store.CollectFeaturesToSave();
    EXPECT_FALSE(has("WarningDisplaying"));
    EXPECT_FALSE(has("Velmora"));
}

TEST_F(FavoriteStore, SecretValuesAreKeptScrambled) {
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Secure", u"");
    ASSERT_TRUE(store.WriteSetting(u"Secure", "SecurePrintPasscode", u"4711"));
    const std::u16string stored = ReadEntryValue(u"Secure", u"SecurePrintPasscode");
    // Comparing with a second scrambling works because the same text gives the same result each
    // time.
    EXPECT_EQ(stored, Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("4711")));
    EXPECT_EQ(stored.find(u"4711"), std::u16string::npos);
    std::u16string value;
    bool usedDefault = true;
    ASSERT_TRUE(store.ReadSetting(u"Secure", "SecurePrintPasscode", value, usedDefault));
    // ReadSetting undoes the scrambling, so callers of the store handle plain text while the
    // registry holds the scrambled form.
    EXPECT_EQ(value, u"4711");
}

TEST_F(FavoriteStore, OlderStoreIsUpgradedKeepingUserEntriesInOrder) {
    const std::u16string path = StorePath();
    // The older version must be in place before the store object is made, as it is what starts the
    // upgrade.
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(path).WriteString(u"DriverVersion", u"5.2.0.0"));
    // This entry gets a position but no comment, and that marks it as predefined. "Theirs" below
    // has an empty comment and is kept, so it is the presence of the value that counts, not its
    // text.
    WriteEntryValue(u"Old Default", u"Order", u"0");  // predefined in an older list
    WriteEntryValue(u"Mine", u"Order", u"1");
    WriteEntryValue(u"Mine", u"Comment", u"kept");
    WriteEntryValue(kPrevious, u"Order", u"2");
    WriteEntryValue(u"Theirs", u"Order", u"3");
    WriteEntryValue(u"Theirs", u"Comment", u"");
    Kwpf::CUICmd_Favorite store(&dm_);
    // "Old Default" drops out of position 0, and "Mine", "Previous Settings" and "Theirs" close up
    // without changing their sequence. The predefined names that were not yet stored, Standard and
    // Cool Draft, follow in description order. "Previous Settings" stays without a comment because
    // it is still in the current list.
    EXPECT_EQ(ListNames(store), (Names{u"Mine", kPrevious, u"Theirs", kStandard, kCoolDraft}));
    EXPECT_FALSE(store.Exists(u"Old Default"));
    EXPECT_EQ(ReadEntryValue(u"Mine", u"Comment"), u"kept");
    std::u16string version;
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(path).ReadString(u"DriverVersion", version));
    EXPECT_EQ(version, u"6.9.1.1");
}

TEST_F(FavoriteStore, CurrentStoreIsLeftAsItIs) {
    // With the current version already stored, no predefined entry is added and none is removed,
    // not even "Lonely", which has no comment.
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(StorePath()).WriteString(u"DriverVersion", u"6.9.1.1"));
    WriteEntryValue(u"Lonely", u"Order", u"0");
    Kwpf::CUICmd_Favorite store(&dm_);
    EXPECT_EQ(ListNames(store), (Names{u"Lonely"}));
}

// Positions that do not fit: too large, repeated or missing. Every entry stays, those with a
// position of their own first.
TEST_F(FavoriteStore, DamagedPositionsAreRenumberedWithoutLosingEntries) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, std::u16string>> orders;  // in key creation order
        Names expected;
    };
    // Three entries can hold positions 0 to 2. In the first case 7 is out of range, so B goes
    // behind A and C. In the second A and B both ask for 1; A is listed first and keeps it, and B
    // goes last. In the third B and C both read as 0 and B keeps it, while A has 2 to itself. C
    // then goes behind A instead of into the free position 1, giving B, A, C numbered 0, 1, 2.
    const Case cases[] = {
        {"too large", {{u"A", u"0"}, {u"B", u"7"}, {u"C", u"1"}}, {u"A", u"C", u"B"}},
        {"repeated", {{u"A", u"1"}, {u"B", u"1"}, {u"C", u"0"}}, {u"C", u"A", u"B"}},
        // A missing position reads as 0, as does "0x0": the first listed of them keeps it.
        {"missing", {{u"A", u"2"}, {u"B", u""}, {u"C", u"0x0"}}, {u"B", u"A", u"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> keys;
        // The names are collected before the first deletion, so removing keys does not disturb the
        // enumeration. Without this the entries of the previous case would still be counted.
        Kwpf::CCurrentUserRegAccess(StorePath()).EnumSubKeys(keys);
        for (const std::u16string& key : keys) Kwpf::CCurrentUserRegAccess(StorePath()).DeleteSubKey(key);
        // Marks the store as current; an older version would start the upgrade, which changes the
        // set of entries before the repair could be seen.
        ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(StorePath()).WriteString(u"DriverVersion", u"6.9.1.1"));
        for (const auto& [name, order] : c.orders) {
            if (order.empty()) {
                // The entry's key has to exist even though it has no position, and writing the
                // comment creates it.
                WriteEntryValue(name, u"Comment", u"");
            } else {
                WriteEntryValue(name, u"Order", order);
                WriteEntryValue(name, u"Comment", u"");
            }
        }
        Kwpf::CUICmd_Favorite store(&dm_);
        EXPECT_EQ(ListNames(store), c.expected);
        // Written back: the next listing reads the same without repair.
        EXPECT_EQ(Orders(), (std::map<std::u16string, std::u16string>{
                                {c.expected[0], u"0"}, {c.expected[1], u"1"}, {c.expected[2], u"2"}}));
    }
}

TEST_F(FavoriteStore, DeleteClosesTheGap) {
    // The current version on an empty store keeps the predefined entries out, so the four names
    // get positions 0 to 3. Deleting "Two" at 1 moves "Three" from 2 to 1 and "Four" from 3 to 2.
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(StorePath()).WriteString(u"DriverVersion", u"6.9.1.1"));
    Kwpf::CUICmd_Favorite store(&dm_);
    for (const char16_t* name : {u"One", u"Two", u"Three", u"Four"}) SaveUserEntry(store, name, u"");
    ASSERT_TRUE(store.Delete(u"Two"));
    EXPECT_EQ(Orders(), (std::map<std::u16string, std::u16string>{{u"One", u"0"}, {u"Three", u"1"}, {u"Four", u"2"}}));
    // The name is gone by now, and deleting an unknown name is reported as a failure.
    EXPECT_FALSE(store.Delete(u"Two"));
}

TEST_F(FavoriteStore, RenameMovesTheWholeEntry) {
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Old", u"note");
    SaveUserEntry(store, u"Other", u"");
    ASSERT_TRUE(store.WriteSetting(u"Old", "ColorBalance", u"Warm"));
    // A name in use is refused as the target, whether it belongs to a user's entry or, as in the
    // next call, to a predefined one. Otherwise the rename would write over that entry.
    EXPECT_FALSE(store.Rename(u"Old", u"Other"));
    EXPECT_FALSE(store.Rename(u"Old", kStandard));
    ASSERT_TRUE(store.Rename(u"Old", u"New"));
    EXPECT_FALSE(store.Exists(u"Old"));
    // "New" takes over position 3 from "Old" and so stays ahead of "Other" at 4, although its key
    // was created later.
    EXPECT_EQ(ListNames(store), (Names{kStandard, kPrevious, kCoolDraft, u"New", u"Other"}));
    EXPECT_EQ(ReadEntryValue(u"New", u"Comment"), u"note");
    EXPECT_EQ(ReadEntryValue(u"New", u"ColorBalance"), u"Warm");
}

TEST_F(FavoriteStore, RenameThatCannotCopyEveryValueLeavesTheOldEntryWhole) {
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Old", u"note");
    // A value that is not text cannot be carried over.
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(EntryPath(u"Old")).WriteDword(u"Odd", 5));
    EXPECT_FALSE(store.Rename(u"Old", u"New"));
    EXPECT_FALSE(store.Exists(u"New"));
    EXPECT_EQ(ReadEntryValue(u"Old", u"Comment"), u"note");
    // Three predefined entries and "Old" make four; a half-copied "New" would make five.
    EXPECT_EQ(ListNames(store).size(), 4u);
}

TEST_F(FavoriteStore, ReorderNeedsEveryStoredNameOnce) {
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Mine", u"");
    EXPECT_FALSE(store.Reorder({u"Mine", kStandard, kPrevious}));
    // Four names, the right number, but one is not stored and Cool Draft is left out. A check of
    // the count alone would accept this list.
    EXPECT_FALSE(store.Reorder({u"Mine", kStandard, kPrevious, u"Nobody"}));
    // Both refused calls must leave the positions untouched.
    EXPECT_EQ(ListNames(store), (Names{kStandard, kPrevious, kCoolDraft, u"Mine"}));
    ASSERT_TRUE(store.Reorder({u"Mine", kCoolDraft, kStandard, kPrevious}));
    EXPECT_EQ(ListNames(store), (Names{u"Mine", kCoolDraft, kStandard, kPrevious}));
}

TEST_F(FavoriteStore, RegistryListKeepsRegistryOrderAndDeletes) {
    Kwpf::CUICmd_Favorite store(&dm_);
    SaveUserEntry(store, u"Mine", u"");
    // Made after the entry is saved, so that its list includes "Mine" next to the three predefined
    // names.
    Kwpf::CFavoriteRegInfo info(printer_);
    ASSERT_EQ(info.GetCount(), 4u);
    // Starts out of range, so a lookup that reports success without setting the index would fail
    // at GetName. The test expects no particular index, since the list follows the registry and
    // not the positions.
    DWORD index = 99;
    ASSERT_TRUE(info.FindIndex(u"Mine", index));
    EXPECT_EQ(info.GetName(index), u"Mine");
    // The four entries have indexes 0 to 3; an index past the end gives an empty name.
    EXPECT_EQ(info.GetName(4), u"");
    ASSERT_TRUE(info.Delete(u"Mine"));
    // Delete must update the object's own list as well as the registry, which the last line checks
    // through the store.
    EXPECT_EQ(info.GetCount(), 3u);
    EXPECT_FALSE(info.FindIndex(u"Mine", index));
    EXPECT_FALSE(store.Exists(u"Mine"));
}

// The editor keeps one store object while it is open; another window, another process or a
// program writing the registry may change the store meanwhile. After each change the kept object
// answers as a fresh one would: which entries exist and what they hold.
TEST_F(FavoriteStore, KeptStoreSeesEveryChangeWhoeverMadeIt) {
    Kwpf::CUICmd_Favorite kept(&dm_);
    Kwpf::CUICmd_Favorite other(&dm_);
    SaveUserEntry(kept, u"Mine", u"");
    ASSERT_TRUE(kept.WriteSetting(u"Mine", "ColorBalance", u"Warm"));
    // What the kept object answers for each name: "-" when the entry does not exist, else its
    // colour balance ("default" when it stores none). "mine" differs from "Mine" in letter case
    // only, and is another entry.
    auto seen = [&] {
        std::u16string all;
        for (const char16_t* name : {u"Mine", u"mine", u"Added", u"Theirs", u"Renamed", u"Outside"}) {
            std::u16string value;
            bool usedDefault = false;
            all += std::u16string(name) + u"=";
            if (!kept.Exists(name)) {
                all += u"- ";
            } else {
                // False means the entry exists but stores no colour balance; the default that
                // ReadSetting supplies in that case is replaced by a fixed word.
                all += kept.ReadSetting(name, "ColorBalance", value, usedDefault) ? value + u" " : u"default ";
            }
        }
        return all;
    };
    struct Step {
        const char* change;
        std::function<bool()> make;
        const char16_t* seen;
    };
    // The steps build on one another: "Renamed" exists because an earlier step renamed "Mine", and
    // a later one removes its key. A step that is moved or inserted changes the expected text of
    // those after it.
    const Step steps[] = {
        {"added by the kept object", [&] { return kept.SetOrderLast(u"Added"); },
         u"Mine=Warm mine=- Added=default Theirs=- Renamed=- Outside=- "},
        {"added by another object", [&] {
             return other.SetOrderLast(u"Theirs") && other.WriteComment(u"Theirs", u"") &&
                    other.WriteSetting(u"Theirs", "ColorBalance", u"Cool");
         }, u"Mine=Warm mine=- Added=default Theirs=Cool Renamed=- Outside=- "},
        {"renamed by another object", [&] { return other.Rename(u"Mine", u"Renamed"); },
         u"Mine=- mine=- Added=default Theirs=Cool Renamed=Warm Outside=- "},
        {"changed by another object", [&] { return other.WriteSetting(u"Renamed", "ColorBalance", u"Cool"); },
         u"Mine=- mine=- Added=default Theirs=Cool Renamed=Cool Outside=- "},
        {"deleted by the kept object", [&] { return kept.Delete(u"Theirs"); },
         u"Mine=- mine=- Added=default Theirs=- Renamed=Cool Outside=- "},
        {"deleted by another object", [&] { return other.Delete(u"Added"); },
         u"Mine=- mine=- Added=- Theirs=- Renamed=Cool Outside=- "},
        {"written into the registry", [&] {
             // "Outside" gets neither a position nor a comment here. Its key comes into being with
             // this one value, and that is enough for Exists to find it.
             return Kwpf::CCurrentUserRegAccess(EntryPath(u"Outside")).WriteString(u"ColorBalance", u"Warm") &&
                    Kwpf::CCurrentUserRegAccess(EntryPath(u"Renamed")).WriteString(u"ColorBalance", u"Warm");
         }, u"Mine=- mine=- Added=- Theirs=- Renamed=Warm Outside=Warm "},
        {"removed from the registry", [&] {
             return Kwpf::CCurrentUserRegAccess(StorePath()).DeleteSubKey(Kwpf::HexEncodeWide(u"Renamed"));
         }, u"Mine=- mine=- Added=- Theirs=- Renamed=- Outside=Warm "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // Stops at a failed change, because the following steps start from the state it should
        // have left.
        ASSERT_TRUE(step.make());
        EXPECT_EQ(Kwpf::WStringToUtf8(seen()), Kwpf::WStringToUtf8(step.seen));
    }
}

// An entry of the test: the values it stores.
class StoredEntry : public Kwpf::IFavoriteInterfaceForCstMsg {
public:
    std::map<std::string, std::u16string> values;
    // Leaves the output alone when the feature is not stored, so the caller must go by the result.
    bool ReadValue(const std::string& feature, std::u16string& value) override {
        auto it = values.find(feature);
        if (it == values.end()) return false;
        value = it->second;
        return true;
    }
    // Removes one feature's value, not the whole entry, and reports false when there was nothing
    // to remove.
    bool DeleteEntry(const std::string& feature) override { return values.erase(feature) == 1; }
};

TEST_F(FavoriteStore, HeaderFooterCheckListsWhatTheLoadCouldNotKeep) {
    Kwpf::CUICmd_Favorite store(&dm_);
    StoredEntry entry;
    entry.values = {{"HFUserNameToPrint", u"On"},   {"HFUserNamePosition", u"LeftTop"},  // switch differs
                    {"HFDateToPrint", u"Off"},      {"HFDatePosition", u"RightTop"},     // position differs
                    {"HFTimeToPrint", u"Off"},                                           // position not stored
                    {"HFDocNameToPrint", u"Off"},   {"HFDocNamePosition", u"RightBottom"},  // all equal
                    {"HFFontSize", u"12"},          {"HFFontBold", u"Off"}};
    // The entry stores no time position, so the current one is set to a known value that can be
    // recognised in the solutions below.
    ASSERT_EQ(dm_.SetOptionString("HFTimePosition", "LeftTop"), S_OK);
    Kwpf::CFinalSolutionsInfo solutions;
    std::vector<std::string> removed;
    bool changed = false;
    store.ApplyHeaderFooterValues(&entry, solutions, removed, changed);
    EXPECT_FALSE(changed) << "the check runs only while header and footer may change";

    // With the switch on, the same entry and lists now give a result, so the earlier refusal was
    // due to the switch and not to the values.
    ASSERT_EQ(dm_.SetOptionString("IsEnableChangeHF", "True"), S_OK);
    store.ApplyHeaderFooterValues(&entry, solutions, removed, changed);
    EXPECT_TRUE(changed);
    // One difference takes a whole pair out: the date switch is equal, but its position is not, so
    // both names are listed. For the time the switch alone is listed, as no position was stored.
    // The document name's pair and the bold setting are equal and do not appear.
    EXPECT_EQ(removed, (std::vector<std::string>{"HFUserNameToPrint", "HFUserNamePosition", "HFDateToPrint",
                                                 "HFDatePosition", "HFTimeToPrint", "HFFontSize"}));
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& record : solutions.GetSolutions()) got.emplace_back(record.feature, record.value);
    // The solutions carry the current setting that stays in force, such as "LeftTop" for the time
    // and size 10 against the stored 12. The user name differs in its switch, and its position is
    // recorded with an empty value instead.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"HFUserNamePosition", ""},
                                                                      {"HFDatePosition", "RightBottom"},
                                                                      {"HFTimePosition", "LeftTop"},
                                                                      {"HFFontSize", "10"}}));
}

TEST_F(FavoriteStore, EntryOverTheRegistryReadsAndDeletesValues) {
    {
        Kwpf::CUICmd_Favorite store(&dm_);
        SaveUserEntry(store, u"Mine", u"");
        ASSERT_TRUE(store.WriteSetting(u"Mine", "ColorBalance", u"Cool"));
    }
    // The entry is opened by name after the store object is gone, so it must find its values in
    // the registry.
    Kwpf::CFavoriteFromReg entry(u"Mine", &dm_);
    std::u16string value = u"x";
    ASSERT_TRUE(entry.ReadValue("ColorBalance", value));
    EXPECT_EQ(value, u"Cool");
    EXPECT_TRUE(entry.DeleteEntry("ColorBalance"));
    EXPECT_FALSE(entry.ReadValue("ColorBalance", value));
    // After the deletion the old text "Cool" is cleared, and the feature's default does not take
    // its place. CUICmd_Favorite::ReadSetting would answer "Neutral" here, so the two ways of
    // reading are not interchangeable.
    EXPECT_EQ(value, u"");
}

}  // namespace
}  // namespace KwFavTest
