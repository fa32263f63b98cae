// The saved-settings store of the sample printer, in the stand-in registry of a fresh machine.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "datamgrfixture.h"
#include "favorites/favoritestore.h"
#include "settings/userregistry.h"

namespace KwFavTest {

// Gives tests a view of the saved-settings store from below, reading and writing the printer's
// registry key directly, so that what a store object claims can be compared with what it left
// there. Names pass through the hexadecimal key encoding on their way in and are decoded on their
// way out. SaveUserEntry goes through the store object itself.
class FavoriteFixture : public KwMgrTest::DataMgrFixture {
protected:
    // The printer's "Favorite" key.
    std::u16string StorePath() {
        std::u16string path;
        EXPECT_TRUE(Kwpf::BuildFavoriteKeyPath(path, printer_));
        return path;
    }
    std::u16string EntryPath(const std::u16string& name) { return StorePath() + u"\\" + Kwpf::HexEncodeWide(name); }

    std::u16string ReadEntryValue(const std::u16string& name, const std::u16string& value) {
        std::u16string text;
        // A value that does not exist and an entry that does not exist both give this text.
        if (!Kwpf::CCurrentUserRegAccess(EntryPath(name)).ReadString(value, text)) return u"<absent>";
        return text;
    }
    void WriteEntryValue(const std::u16string& name, const std::u16string& value, const std::u16string& text) {
        ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(EntryPath(name)).WriteString(value, text));
    }

    // Every entry key's name (decoded) and its "Order" text.
    std::map<std::u16string, std::u16string> Orders() {
        std::vector<std::u16string> keys;
        Kwpf::CCurrentUserRegAccess(StorePath()).EnumSubKeys(keys);
        std::map<std::u16string, std::u16string> orders;
        // The decoded name is encoded again by ReadEntryValue; an entry without a position shows
        // as "<absent>".
        for (const std::u16string& key : keys) orders[Kwpf::HexDecodeWide(key)] = ReadEntryValue(Kwpf::HexDecodeWide(key), u"Order");
        return orders;
    }

    // A user's entry as the save dialog makes it.
    void SaveUserEntry(Kwpf::CUICmd_Favorite& store, const std::u16string& name, const std::u16string& comment) {
        // The position comes first because it creates the entry, and WriteComment refuses a name
        // that does not exist.
        ASSERT_TRUE(store.SetOrderLast(name));
        ASSERT_TRUE(store.WriteComment(name, comment));
    }

    static std::vector<std::u16string> ListNames(Kwpf::CUICmd_Favorite& store) {
        std::vector<std::u16string> names;
        store.EnumNames(names);
        return names;
    }

    static constexpr const char16_t* kStandard = u"Standard";
    static constexpr const char16_t* kPrevious = u"Previous Settings";
    static constexpr const char16_t* kCoolDraft = u"Cool Draft";
};

}  // namespace KwFavTest
