// The DEVMODE, non-DEVMODE, user-information, temporary and PostScript printer-data stores over
// the sample description, the stand-in registry and spooler, and a reload in a fresh process.
#include "settings/dmstores.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <kwplat/control.h>

#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "settings/drvsettings.h"
#include "settings/privatedm.h"
#include "settings/userregistry.h"
#include "storefixture.h"

namespace {

// The size of the sample's special-pages slot: a whole list of covers, inserts and exceptions.
constexpr size_t kSpecialPagesBytes = 8283;

using Kwpf::CPreservation;

// Fixture for the single-store tests. They follow one order: bind a store to its area, load it
// with a code that names the place to read, get or set values, then save with a code that names
// the place to write. In these tests 0 goes with printer data, 1 with the per-user values and 2
// with a named saved setting.
class StoreKindTest : public KwStoreTest::SamplePrinterTest {
protected:
    // A failed read comes back as a marker text, so it cannot be taken for a stored empty value
    // and shows up in the failed comparison.
    std::string Get(CPreservation& store, const char* name) {
        std::string text;
        if (store.GetValue(nullptr, name, text) != S_OK) return "<fails>";
        return text;
    }
    // One value saved through a PostScript printer-data store of its own, as another program would.
    bool SaveInOwnPostScriptStore(const char* name, const char* text) {
        // Store and area end with this function, so the registry is the one way the value can
        // reach a store of the calling test.
        Kwpf::CPreservation_PrinterData_PS writer;
        std::vector<BYTE> area;
        if (!BindStore(writer, Kwpf::kStoreKindPrinterData, area)) return false;
        writer.Load(printer_, 0, 1);
        return writer.SetValue(nullptr, name, text) == S_OK && writer.Save(printer_, 0);
    }
    bool UserString(const std::u16string& subKey, const std::u16string& name, std::u16string& text) {
        return Kwpf::ReadPrinterUserString(printer_, subKey, name, text);
    }
};

// With code 1 the value is looked for per user, then in printer data, then in the description's
// default. The test fills these places from the last to the first, so "Owner", "FromPrinter" and
// "Me" show in turn which one answered.
TEST_F(StoreKindTest, UserOnlyValuesAreReadPerUserWithFallbacks) {
    {
        Kwpf::CPreservation_UserInfo_UserOnly store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindUserInfoPrnProp, area));
        store.Load(printer_, 1, 1);
        EXPECT_EQ(Get(store, "JobOwnerName"), "Owner");  // nothing stored: the default
    }
    PutPrinterString(u"UserInfo", u"JobOwnerName", u"FromPrinter");
    {
        Kwpf::CPreservation_UserInfo_UserOnly store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindUserInfoPrnProp, area));
        store.Load(printer_, 1, 1);
        EXPECT_EQ(Get(store, "JobOwnerName"), "FromPrinter");
        ASSERT_EQ(store.SetValue(nullptr, "JobOwnerName", "Me"), S_OK);
        EXPECT_TRUE(store.Save(printer_, 1));
    }
    std::u16string stored;
    // Read past the store, straight from the per-user key, to show where code 1 wrote the value.
    ASSERT_TRUE(UserString(u"UserInfo", u"JobOwnerName", stored));
    EXPECT_EQ(stored, u"Me");
    // The printer still holds "FromPrinter" here, so "Me" for code 1 also proves that the per-user
    // value comes before printer data.
    for (int code : {1, 0}) {
        Kwpf::CPreservation_UserInfo_UserOnly store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindUserInfoPrnProp, area));
        store.Load(printer_, code, 1);
        // Code 0 reads nothing: the value is what the (empty) area holds.
        EXPECT_EQ(Get(store, "JobOwnerName"), code == 1 ? "Me" : "") << "code " << code;
    }
}

// One store is saved twice with different codes, and the two places are then read directly. The
// second save must not depend on a new SetValue, since the value is already in the store's area.
TEST_F(StoreKindTest, DocumentUserInfoGoesToPrinterDataAndPerUser) {
    Kwpf::CPreservation_UserInfo_DocProp store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindUserInfoDocProp, area));
    EXPECT_NE(store.FindFeatureValue("MailNotify"), nullptr);  // no *Featuretype: is DOC_PROPERTY
    store.Load(printer_, 0, 1);
    ASSERT_EQ(store.SetValue(nullptr, "EMailAddress", "a@example.com"), S_OK);
    EXPECT_TRUE(store.Save(printer_, 0));
    EXPECT_TRUE(store.Save(printer_, 1));
    std::u16string text;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"UserInfo", u"EMailAddress", text));
    EXPECT_EQ(text, u"a@example.com");
    ASSERT_TRUE(UserString(u"UserInfo", u"EMailAddress", text));
    EXPECT_EQ(text, u"a@example.com");
}

TEST_F(StoreKindTest, MailNotifyFallsBackToNonDevOnTheModelFamilies) {
    // 0x7C3 is 1987 while the family is 1984, or 0x7C0, so the family is not simply the model
    // number. It is asserted first because the fallback to "NonDev" below is tied to the model
    // family.
    ASSERT_EQ(Kwpf::GetStoreModelFamilyID(description_), 1984u);  // *ModelID: 0x7C3
    struct Case {
        const char16_t* printerUserInfo;
        const char16_t* printerNonDev;
        const char16_t* userNonDev;
        int code;
        const char* expected;
    };
    // The rows walk down the order of lookup. For code 0 the printer's "UserInfo" value beats its
    // "NonDev" value, and with neither the default "Off" is left. For code 1 a per-user "NonDev"
    // value is enough, and without it the printer's "NonDev" value still counts.
    const Case cases[] = {
        {nullptr, u"On", nullptr, 0, "On"},
        {u"Off", u"On", nullptr, 0, "Off"},
        {nullptr, nullptr, nullptr, 0, "Off"},
        {nullptr, nullptr, u"On", 1, "On"},
        {nullptr, u"On", nullptr, 1, "On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " expects " << c.expected);
        // The rows share one printer, so the places they write are emptied first. Without this the
        // "On" of the first row would still be in "NonDev" at the third row, which expects the
        // default.
        Kwpf::DeletePrinterDataValue(printer_, u"UserInfo", u"MailNotify");
        Kwpf::DeletePrinterDataValue(printer_, u"NonDev", u"MailNotify");
        Kwpf::DeletePrinterUserValue(printer_, u"NonDev", u"MailNotify");
        if (c.printerUserInfo) PutPrinterString(u"UserInfo", u"MailNotify", c.printerUserInfo);
        if (c.printerNonDev) PutPrinterString(u"NonDev", u"MailNotify", c.printerNonDev);
        if (c.userNonDev) {
            ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, u"NonDev", u"MailNotify", c.userNonDev));
        }
        Kwpf::CPreservation_UserInfo_DocProp store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindUserInfoDocProp, area));
        store.Load(printer_, c.code, 1);
        EXPECT_EQ(Get(store, "MailNotify"), c.expected);
    }
}

// "HeaderText" is stored in both places with different texts and "HeaderPosition" in printer data
// alone, so one load shows both the choice between the places and the fallback for a single value
// that has no per-user copy.
TEST_F(StoreKindTest, PerUserNonDevValuesCountOnlyForPrintingPreferences) {
    PutPrinterString(u"NonDev", u"HeaderText", u"PrinterText");
    PutPrinterString(u"NonDev", u"HeaderPosition", u"Bottom");
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, u"NonDev", u"HeaderText", u"UserText"));
    struct Case {
        const char16_t* preference;  // null: no property
        const char* headerText;
    };
    const Case cases[] = {{u"True", "UserText"}, {u"False", "PrinterText"}, {nullptr, "PrinterText"}};
    for (const Case& c : cases) {
        Kwpf::CPreservation_NonDev store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
        // Set before the load, which needs to know whether per-user values count. A null leaves
        // the property unset, a different input from "False" that must give the same result.
        if (c.preference) store.SetProperty(u"PrinterPreference", c.preference);
        store.Load(printer_, 1, 1);
        EXPECT_EQ(Get(store, "HeaderText"), c.headerText);
        EXPECT_EQ(Get(store, "HeaderPosition"), "Bottom");  // no per-user value: printer data
    }
}

// The non-DEVMODE store reads the printer's "NonDev" values as the registry holds them: by
// name without case, a text only from a non-empty REG_SZ (up to its NUL), the description's
// default for anything else.
TEST_F(StoreKindTest, NonDevPrinterDataValueOrItsDefault) {
    // Binds and loads a new store for each read, so nothing an earlier case left in a store can
    // answer for the registry. LoadValue is asked directly, with code 0 for printer data, and the
    // two marker texts tell a failed bind from a failed read.
    auto read = [&](const char* name) {
        Kwpf::CPreservation_NonDev store;
        std::vector<BYTE> area;
        if (!BindStore(store, Kwpf::kStoreKindNonDev, area)) return std::string("<unbound>");
        store.Load(printer_, 0, 1);
        std::string text;
        return store.LoadValue(0, name, text) ? text : std::string("<fails>");
    };
    EXPECT_EQ(read("HeaderText"), "Header");  // nothing stored for the store yet

    // 12 bytes with a NUL in the middle. The text has to end at "Ab", although the value's size
    // also covers "Cd".
    const char16_t kNul[] = {u'A', u'b', 0, u'C', u'd', 0};
    // Three bytes make one whole UTF-16 unit, "A", and half of another. The lone last byte still
    // counts as a character with a zero high byte, so the text is "Ab".
    const BYTE kOdd[] = {'A', 0, 'b'};
    const DWORD kNumber = 5;
    struct Case {
        const char* what;
        const char16_t* name;  // null: nothing stored
        DWORD type;
        const void* data;
        DWORD size;
        const char* expected;
    };
    // Sizes are in bytes and include the final NUL: "Mine" is five units, so 10. The rows for
    // empty texts differ in just this: two bytes holding a NUL are a stored empty text and give
    // "", while zero bytes count as nothing stored and give the default.
    const Case cases[] = {
        {"nothing", nullptr, REG_NONE, nullptr, 0, "Header"},
        {"a text", u"HeaderText", REG_SZ, u"Mine", 10, "Mine"},
        {"another case", u"HEADERTEXT", REG_SZ, u"Loud", 10, "Loud"},
        {"an empty text", u"HeaderText", REG_SZ, u"", 2, ""},
        {"no bytes at all", u"HeaderText", REG_SZ, nullptr, 0, "Header"},
        {"text up to its NUL", u"HeaderText", REG_SZ, kNul, sizeof kNul, "Ab"},
        {"an odd last byte", u"HeaderText", REG_SZ, kOdd, sizeof kOdd, "Ab"},
        {"not a text", u"HeaderText", REG_DWORD, &kNumber, sizeof kNumber, "Header"},
        {"only a name beyond ASCII", u"HeaderT\u00e9xt", REG_SZ, u"Accent", 14, "Header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows write under either of two names, the plain one in varying case or the accented one,
        // so both are removed before the next row is stored.
        Kwpf::DeletePrinterDataValue(printer_, u"NonDev", u"HeaderText");
        Kwpf::DeletePrinterDataValue(printer_, u"NonDev", u"HeaderT\u00e9xt");
        if (c.name) PutPrinterData(u"NonDev", c.name, c.type, c.data, c.size);
        EXPECT_EQ(read("HeaderText"), c.expected);
        // Asked in each row to show that a neighbouring value, odd or not, does not disturb the
        // default of one that is absent.
        EXPECT_EQ(read("HeaderPosition"), "Top");  // a value the key does not hold
    }
}

// What the store writes to printer data is what it reads back while it is in use; what another
// program writes meanwhile is what its next load reads.
TEST_F(StoreKindTest, NonDevValueWrittenThroughTheStoreIsReadBack) {
    // Stored before the store is loaded, so the first read has something other than the default
    // "Header" to find.
    PutPrinterString(u"NonDev", u"HeaderText", u"Before");
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.Load(printer_, 0, 1);
    // Reads through the one long-lived store, so it shows what that store believes the registry
    // holds.
    auto load = [&](const char* name) {
        std::string text;
        return store.LoadValue(0, name, text) ? text : std::string("<fails>");
    };
    // Reads the same value through a store made on the spot, with an area of its own. It is the
    // yardstick for the long-lived store: after a write both have to agree.
    auto loadFresh = [&](const char* name) {
        Kwpf::CPreservation_NonDev fresh;
        std::vector<BYTE> freshArea;
        if (!BindStore(fresh, Kwpf::kStoreKindNonDev, freshArea)) return std::string("<unbound>");
        fresh.Load(printer_, 0, 1);
        std::string text;
        return fresh.LoadValue(0, name, text) ? text : std::string("<fails>");
    };
    EXPECT_EQ(load("HeaderText"), "Before");
    // The text for "no special pages" is taken from the store itself before anything is written,
    // so the test need not assume how an absent list reads.
    const std::string noPages = load("SpecialPagesSummary");

    ASSERT_TRUE(store.SaveValue(0, "HeaderText", "After"));
    ASSERT_TRUE(store.SaveValue(0, "HeaderPosition", "Bottom"));
    EXPECT_EQ(load("HeaderText"), "After");
    EXPECT_EQ(load("HeaderPosition"), "Bottom");
    // The special pages are bytes of their own: written, then removed by an empty list.
    ASSERT_TRUE(store.SaveValue(0, "SpecialPagesSummary", "0a0b"));
    // LoadValue gives back the two bytes as they were saved. It is GetValue that gives the text of
    // the whole slot, padded with zeros.
    EXPECT_EQ(load("SpecialPagesSummary"), "0a0b");
    ASSERT_TRUE(store.SaveValue(0, "SpecialPagesSummary", ""));
    EXPECT_EQ(load("SpecialPagesSummary"), noPages);
    // The removal is checked against a new store as well, because the long-lived one could answer
    // from what it remembers of its own writes.
    EXPECT_EQ(load("SpecialPagesSummary"), loadFresh("SpecialPagesSummary"));

    // These two changes go round the store: one value is replaced and the other removed. The load
    // that follows is what makes the store notice them, so it must come before the two reads.
    PutPrinterString(u"NonDev", u"HeaderText", u"Elsewhere");
    Kwpf::DeletePrinterDataValue(printer_, u"NonDev", u"HeaderPosition");
    store.Load(printer_, 0, 1);
    EXPECT_EQ(load("HeaderText"), "Elsewhere");
    EXPECT_EQ(load("HeaderPosition"), "Top");
}

// A byte array read as bytes gives what its text says, also where a private part made for a
// shorter layout ends within or before its slot: the part's bytes, then zeros.
TEST_F(StoreKindTest, BinarySettingOfAPrivatePartReadsAsItsText) {
    DWORD offset = 0, dataSize = 0;
    {
        // A settings object without a private part serves just to learn the layout. The offset,
        // the slot's size and the data size come from the description rather than being written
        // into the test, and only these numbers leave the block.
        Kwpf::CPrinterDriverSettings probe(description_, printer_, nullptr);
        Kwpf::CPreservation* devmodeStore = probe.GetStore(Kwpf::kStoreKindDevmode);
        ASSERT_NE(devmodeStore, nullptr);
        Kwpf::CFeatureOnDevmode* tag = devmodeStore->FindFeatureValue("JobTag");
        ASSERT_NE(tag, nullptr);
        ASSERT_EQ(tag->GetSize(), 4u);
        offset = tag->GetOffset();
        dataSize = devmodeStore->GetDataSize();
    }
    struct Case {
        const char* what;
        DWORD dataEnd;  // where the part's data ends
        DWORD kept;     // bytes of the slot the part holds
    };
    // dataEnd counts from the start of the data, without the header. An end at offset + 2 cuts the
    // four-byte slot in half, and an end at offset leaves none of it.
    const Case cases[] = {
        {"the whole layout", dataSize, 4},
        {"half of the slot", offset + 2, 2},
        {"none of the slot", offset, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer has the full length in all three cases; just the size field below says that
        // the part is shorter. The bytes past the stated end therefore exist and carry the
        // pattern, and a reader that overlooked the size would return them in place of zeros.
        std::vector<BYTE> part(Kwpf::kPrivateDevmodeHeaderSize + dataSize, 0);
        // The pattern runs 1, 8, 15 and so on, cut to a byte, so neighbouring bytes differ and a
        // read from a wrong offset shows.
        for (DWORD i = 0; i < dataSize; ++i) part[Kwpf::kPrivateDevmodeHeaderSize + i] = BYTE(i * 7 + 1);
        // The size field counts the header too, hence the sum. Writing dataEnd alone would make
        // the part end earlier than the case says.
        Kwpf::WritePartDword(part.data(), Kwpf::kPartSizeOffset, Kwpf::kPrivateDevmodeHeaderSize + c.dataEnd);
        Kwpf::WritePartDword(part.data(), Kwpf::kPartSignatureOffset, Kwpf::kPrivateDevmodeSignature);
        // The slot is four bytes whatever a case says it keeps.
        BYTE slot[4] = {};
        // Repeats the pattern for the bytes the part keeps and leaves the rest zero. For half of
        // the slot that is two pattern bytes, then 0, 0.
        for (DWORD i = 0; i < c.kept && i < sizeof(slot); ++i) slot[i] = BYTE((offset + i) * 7 + 1);
        const std::vector<BYTE> expected(slot, slot + sizeof(slot));

        Kwpf::CPrinterDriverSettings settings(description_, printer_, part.data());
        // Two bytes longer than the slot and filled with 0xEE, so a write past the slot's four
        // bytes would change the filler.
        BYTE out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        DWORD size = sizeof(out);
        ASSERT_EQ(settings.GetBinarySetting("JobTag", out, &size), S_OK);
        EXPECT_EQ(std::vector<BYTE>(out, out + 4), expected);
        EXPECT_EQ(out[4], 0xEE);  // nothing beyond the slot's bytes
        const char* text = nullptr;
        ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "JobTag", &text), S_OK);
        // The same setting is now taken as text and turned back into bytes. Both ways of reading
        // have to agree, also on the zeros that stand for the missing end of the slot.
        std::vector<BYTE> decoded(4, 0);
        DWORD decodedSize = 4;
        ASSERT_EQ(Kwpf::HexToBytesA(text, decoded.data(), &decodedSize), S_OK);
        EXPECT_EQ(decoded, expected);
    }
}

// Code 2 works on a saved setting whose name comes from the "SettingName" property. Without the
// name a save still reports success but writes nothing, so the test looks in the registry and not
// just at the result.
TEST_F(StoreKindTest, NonDevSavedSettingAndPrinterData) {
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.Load(printer_, 0, 1);
    ASSERT_EQ(store.SetValue(nullptr, "HeaderText", "Fav"), S_OK);
    EXPECT_TRUE(store.Save(printer_, 2));  // no "SettingName": nothing
    std::u16string favorite;
    // The name contains a backslash, so the path function rather than the test decides what key it
    // becomes.
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(favorite, u"My\\Set"));
    std::u16string text;
    EXPECT_FALSE(UserString(favorite, u"HeaderText", text));
    // The value set earlier is still in the store, so giving the name and saving again is enough
    // to write it.
    store.SetProperty(u"SettingName", u"My\\Set");
    EXPECT_TRUE(store.Save(printer_, 2));
    ASSERT_TRUE(UserString(favorite, u"HeaderText", text));
    EXPECT_EQ(text, u"Fav");

    Kwpf::CPreservation_NonDev other;
    ASSERT_TRUE(BindStore(other, Kwpf::kStoreKindNonDev, area));
    // A reader needs the name as well, and before Load, or code 2 has no saved setting to read
    // from.
    other.SetProperty(u"SettingName", u"My\\Set");
    other.Load(printer_, 2, 5);
    EXPECT_EQ(Get(other, "HeaderText"), "Fav");
}

// Binding a store converts the older text form of the special pages, hexadecimal digits under
// "SpecialPagesSummary", into bytes under "SpecialPagesSummary_Ex". The first block only binds,
// without a load or a save, to show that the bind alone does it.
TEST_F(StoreKindTest, SpecialPagesAreBytesInPrinterData) {
    PutPrinterString(u"NonDev", u"SpecialPagesSummary", u"0a0bff");
    {
        Kwpf::CPreservation_NonDev store;  // "FeatureDataCache_ID" is not the description's yet
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    }
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_TRUE(RawPrinterData(u"NonDev", u"SpecialPagesSummary_Ex", type, raw));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(raw, (std::vector<BYTE>{0x0a, 0x0b, 0xff}));
    // The text must be gone after the move, or two values would describe the same pages.
    EXPECT_FALSE(RawPrinterData(u"NonDev", u"SpecialPagesSummary", type, raw));

    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.Load(printer_, 0, 1);
    std::string text = Get(store, "SpecialPagesSummary");
    // Two digits stand for one byte, so the first eight are the three stored bytes and the first
    // byte of the zero padding. The rest of the slot is more padding.
    EXPECT_EQ(text.substr(0, 8), "0a0bff00");
    // One byte is set but the save writes the full slot: 8283 bytes, the first of them 1. The
    // earlier bytes 0b and ff must not survive behind it, since the slot is replaced as a whole.
    ASSERT_EQ(store.SetValue(nullptr, "SpecialPagesSummary", "01"), S_OK);
    EXPECT_TRUE(store.Save(printer_, 0));
    ASSERT_TRUE(RawPrinterData(u"NonDev", u"SpecialPagesSummary_Ex", type, raw));
    ASSERT_EQ(raw.size(), kSpecialPagesBytes);  // the whole slot
    EXPECT_EQ(raw[0], 1);
}

// Text that cannot be converted stops the move completely: no "_Ex" value appears and the old
// value stays under its name. Removing it at this point would lose the one copy of what was
// stored.
TEST_F(StoreKindTest, SpecialPagesTextThatIsNotHexIsNeitherMovedNorLost) {
    PutPrinterString(u"NonDev", u"SpecialPagesSummary", u"zz");
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    DWORD type = 0;
    std::vector<BYTE> raw;
    EXPECT_FALSE(RawPrinterData(u"NonDev", u"SpecialPagesSummary_Ex", type, raw));
    EXPECT_TRUE(RawPrinterData(u"NonDev", u"SpecialPagesSummary", type, raw));
}

// The temporary store takes saves without passing them on. Its values outlive a reload of the same
// store object, and the last argument of Load decides whether they are kept, as with 1, or go back
// to the defaults, as with 8.
TEST_F(StoreKindTest, TemporaryValuesLiveInMemoryOnly) {
    Kwpf::CPreservation_Temp store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindTemp, area));
    EXPECT_EQ(store.FindFeatureValue("CoreKeptCopies"), nullptr);  // the core keeps it
    store.Load(printer_, 7, 1);
    EXPECT_EQ(Get(store, "IsOpenStoreTest"), "False");
    ASSERT_EQ(store.SetValue(nullptr, "IsOpenStoreTest", "True"), S_OK);
    ASSERT_EQ(store.SetValue(nullptr, "SettingName", "Weekly"), S_OK);
    EXPECT_TRUE(store.Save(printer_, 0));
    // Code 0 is accepted though nothing is written, while code 1 is refused, so a true result here
    // does not mean that a value reached the registry.
    EXPECT_TRUE(store.SaveValue(0, "SettingName", "Weekly"));
    EXPECT_FALSE(store.SaveValue(1, "SettingName", "Weekly"));
    std::u16string text;
    // Both the printer data and the per-user values are searched, to show that neither the save
    // nor the accepted SaveValue left anything behind.
    EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"", u"SettingName", text));
    EXPECT_FALSE(UserString(u"", u"SettingName", text));
    // Twice, because the first reload must not use the kept values up.
    for (int i = 0; i < 2; ++i) {
        store.Load(printer_, 7, 1);
        EXPECT_EQ(Get(store, "IsOpenStoreTest"), "True");
    }
    store.Load(printer_, 7, 8);
    EXPECT_EQ(Get(store, "IsOpenStoreTest"), "False");
    EXPECT_EQ(Get(store, "SettingName"), "");
}

// A named saved setting takes the job's values but leaves out two that describe the DEVMODE
// itself: the property file's name and the printing preference flag. The same two are left alone
// when the setting is read back.
TEST_F(StoreKindTest, DevmodeStoreWritesSavedSettingsButNotItsOwnDescription) {
    Kwpf::CPreservation_Devmode store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindDevmode, area));
    store.Load(printer_, 7, 1);
    ASSERT_EQ(store.SetValue(nullptr, "JobComment", "Saved"), S_OK);
    // Set to recognizable values although they are not to be saved, so that their absence from the
    // key is the store's choice and not a lack of something to write.
    ASSERT_EQ(store.SetValue(nullptr, "DocPropFileName", "C:\\Windows\\Temp\\kw1.tmp"), S_OK);
    ASSERT_EQ(store.SetValue(nullptr, "PrinterPreference", "True"), S_OK);
    // Code 2 finds its key through this property, so it has to be set before the save, and it
    // stays in force for the load further down.
    store.SetProperty(u"SettingName", u"Weekly");
    EXPECT_TRUE(store.Save(printer_, 2));
    std::u16string favorite;
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(favorite, u"Weekly"));
    std::u16string text;
    ASSERT_TRUE(UserString(favorite, u"JobComment", text));
    EXPECT_EQ(text, u"Saved");
    EXPECT_FALSE(UserString(favorite, u"DocPropFileName", text));
    EXPECT_FALSE(UserString(favorite, u"PrinterPreference", text));

    // Reading the saved setting: a value it lacks reads as the default; the two left out keep
    // what the DEVMODE holds.
    ASSERT_TRUE(Kwpf::DeletePrinterUserValue(printer_, favorite, u"JobNote"));
    // JobNote was just removed from the saved setting. Setting it to "other" makes sure that the
    // "memo" read below is the default put in by the load, not a value that happened to be there
    // already.
    ASSERT_EQ(store.SetValue(nullptr, "JobNote", "other"), S_OK);
    // Differs from the saved text, so reading "Saved" afterwards proves that the load replaced it.
    ASSERT_EQ(store.SetValue(nullptr, "JobComment", "Changed"), S_OK);
    store.Load(printer_, 2, 5);
    EXPECT_EQ(Get(store, "JobComment"), "Saved");
    EXPECT_EQ(Get(store, "JobNote"), "memo");
    EXPECT_EQ(Get(store, "PrinterPreference"), "True");
}

// Covers both directions of the PostScript store. A save writes the data area as one masked
// package and also publishes the accounting settings as separate values; a later load takes the
// package but lets the published accounting settings win.
TEST_F(StoreKindTest, PostScriptStoreKeepsAPackageAndPublishesAccounting) {
    std::vector<BYTE> saved;
    {
        Kwpf::CPreservation_PrinterData_PS store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindPrinterData, area));
        store.Load(printer_, 0, 1);
        ASSERT_EQ(store.SetValue(nullptr, "AccountMode", "User"), S_OK);
        ASSERT_EQ(store.SetValue(nullptr, "AccountID_Admin", "A100"), S_OK);
        ASSERT_EQ(store.SetValue(nullptr, "JobOwnerNamePassword_Admin", "pw"), S_OK);
        ASSERT_EQ(store.SetValue(nullptr, "UsedPSMemory", "1024"), S_OK);
        EXPECT_TRUE(store.Save(printer_, 0));
        // A copy of the area as the save left it, kept because store and area end with this block
        // and the stored package is compared with it below.
        saved = area;
    }
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_TRUE(RawPrinterData(u"DriverSettings", u"PackageData_DriverSettings_Ex", type, raw));
    ASSERT_EQ(raw.size(), saved.size());
    // The package is the area with every byte XORed with one mask. XOR with the same mask undoes
    // itself, so reading needs no other step, and the package has the same length as the area.
    for (size_t i = 0; i < raw.size(); ++i) {
        ASSERT_EQ(raw[i], BYTE(saved[i] ^ Kwpf::kPackageMask)) << i;
    }
    // Starts at 9, which is neither the 1 expected for "User" nor the 0 written later for
    // "Administrator".
    DWORD mode = 9;
    ASSERT_TRUE(Kwpf::GetPrinterDataDword(printer_, u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, 1u);
    std::vector<std::u16string> info;
    ASSERT_TRUE(Kwpf::GetPrinterDataMultiString(printer_, u"", u"OEMJobAccountInfo", info));
    // The account id is published as it stands, the password in scrambled Base64 form, so the
    // expected entry is built with the same function. Entries are searched for by content, which
    // leaves their order in the list open.
    std::u16string password = u"Password=" + Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("pw"));
    EXPECT_NE(std::find(info.begin(), info.end(), u"AccountId=A100"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), password), info.end());

    // The published mode wins over the package: with "PDLKind" "PS" the accounting settings
    // are read one by one from the portal.
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"", u"OEMJobAccountMode", 0));
    Kwpf::CPreservation_PrinterData_PS store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindPrinterData, area));
    store.Load(printer_, 0, 1);
    // Not an accounting setting, so it comes from the package and its state is kValueStored.
    EXPECT_EQ(Get(store, "UsedPSMemory"), "1024");
    EXPECT_EQ(store.GetValueState("UsedPSMemory"), Kwpf::kValueStored);
    // Has to be checked before the Get below, because that call is what fetches the value. Up to
    // then the load has left the accounting setting unread.
    EXPECT_EQ(store.GetValueState("AccountMode"), Kwpf::kValueNotLoaded);
    // The package still holds "User" from the first block. "Administrator" can come only from the
    // published mode, which was changed to 0 behind the package's back.
    EXPECT_EQ(Get(store, "AccountMode"), "Administrator");
    EXPECT_EQ(Get(store, "JobOwnerNamePassword_Admin"), "pw");
}

// A store that found no package reads its values one by one; a package saved afterwards, by
// another program or by the store itself, is read at the store's next load or next value.
TEST_F(StoreKindTest, PostScriptPackageSavedAfterAFailedReadIsSeen) {
    // Loaded while no package exists, so this store has already failed to find one when the other
    // store writes it.
    Kwpf::CPreservation_PrinterData_PS reader;
    std::vector<BYTE> readerArea;
    ASSERT_TRUE(BindStore(reader, Kwpf::kStoreKindPrinterData, readerArea));
    reader.Load(printer_, 0, 1);
    // The value without a package must not be "1024" already, or the read after the other store's
    // save would prove nothing.
    const std::string before = Get(reader, "UsedPSMemory");
    ASSERT_NE(before, "1024");
    EXPECT_NE(reader.GetValueState("UsedPSMemory"), Kwpf::kValueStored);
    ASSERT_TRUE(SaveInOwnPostScriptStore("UsedPSMemory", "1024"));
    // The new load is needed: it makes the store look for the package again instead of staying
    // with its earlier failure.
    reader.Load(printer_, 0, 1);
    EXPECT_EQ(Get(reader, "UsedPSMemory"), "1024");
    EXPECT_EQ(reader.GetValueState("UsedPSMemory"), Kwpf::kValueStored);

    // The store's own save: its next value comes from the package it wrote.
    Kwpf::CPreservation_PrinterData_PS own;
    std::vector<BYTE> ownArea;
    ASSERT_TRUE(BindStore(own, Kwpf::kStoreKindPrinterData, ownArea));
    // Removes the package written a few lines above, so this store's load also starts from a
    // failed read.
    ASSERT_TRUE(Kwpf::DeletePrinterDataValue(printer_, u"DriverSettings", u"PackageData_DriverSettings_Ex"));
    own.Load(printer_, 0, 1);
    EXPECT_NE(Get(own, "UsedPSMemory"), "1024");
    ASSERT_EQ(own.SetValue(nullptr, "UsedPSMemory", "2048"), S_OK);
    ASSERT_TRUE(own.Save(printer_, 0));
    // No load comes between the save and this read. The store has to drop its finding that there
    // is no package on its own once it has written one.
    EXPECT_EQ(Get(own, "UsedPSMemory"), "2048");
    EXPECT_EQ(own.GetValueState("UsedPSMemory"), Kwpf::kValueStored);
}

// Builds by hand what an older description left in the registry: a layout, a list of keywords, a
// masked package and an id. Binding reads them into pending values, and FlushPendingValues writes
// these in the new form and then removes the old entries. The values are found by keyword, so a
// changed layout does not matter.
TEST_F(StoreKindTest, PostScriptPackageOfAnOlderDescriptionIsMigrated) {
    // An older description stored a package with one WORD value and its keyword cache.
    std::vector<BYTE> layout(8 + 12, 0);
    layout[4] = 1;
    layout[6] = 8;
    // One WORD at offset 0: this layout describes a package of exactly two bytes, the size of the
    // one stored below.
    Kwpf::LayoutEntry entry;
    entry.count = 1;
    entry.offset = 0;
    entry.unitSize = 2;
    entry.flags = Kwpf::kTypeWord;
    std::memcpy(layout.data() + 8, &entry, 12);
    PutPrinterData(u"", u"FeatureDataCache_PrinterData", REG_BINARY, layout.data(), DWORD(layout.size()));
    // The cached keywords are stored scrambled, so the name goes through the same function. A
    // plain name would not be recognized.
    std::u16string name = Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("UsedPSMemory"));
    std::vector<char16_t> multi(name.begin(), name.end());
    // The first NUL ends the keyword and the second ends the REG_MULTI_SZ list.
    multi.push_back(0);
    multi.push_back(0);
    PutPrinterData(u"", u"DriverSettingsFeatureKeywordCache", REG_MULTI_SZ, multi.data(), DWORD(multi.size() * 2));
    // Low byte first: 00 08 is 0x0800, or 2048. The bytes are masked one by one, as in a package
    // the store writes.
    BYTE package[2] = {BYTE(0x00 ^ Kwpf::kPackageMask), BYTE(0x08 ^ Kwpf::kPackageMask)};  // 2048
    PutPrinterData(u"DriverSettings", u"PackageData_DriverSettings", REG_BINARY, package, 2);
    // The same id goes into both values, and it is not that of the sample description. That
    // mismatch is what tells the bind that the stored package belongs to another layout.
    DWORD oldId = 12345;
    PutPrinterData(u"", u"FeatureDataCache_ID", REG_BINARY, &oldId, 4);
    PutPrinterData(u"", u"FeatureDataCache_ID_Check", REG_BINARY, &oldId, 4);

    Kwpf::CPreservation_PrinterData_PS store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindPrinterData, area));
    // The bind alone has decoded the old package: the bytes 00 08 are now the text "2048", held
    // under the keyword's plain name.
    EXPECT_EQ(store.GetPendingValues().at(u"UsedPSMemory"), u"2048");
    DWORD type = 0;
    std::vector<BYTE> raw;
    // The older values stay until the carried-over ones are written.
    EXPECT_TRUE(RawPrinterData(u"DriverSettings", u"PackageData_DriverSettings", type, raw));
    // The new keyword cache is written by the bind already, under its own "_Ex" name, so for now
    // it stands beside the old one without replacing it.
    EXPECT_TRUE(RawPrinterData(u"", u"DriverSettingsFeatureKeywordCache_Ex", type, raw));

    // This is the step that makes the move final. The old entries may go only now that their
    // values have been written elsewhere.
    store.FlushPendingValues();
    EXPECT_TRUE(store.GetPendingValues().empty());
    EXPECT_FALSE(RawPrinterData(u"DriverSettings", u"PackageData_DriverSettings", type, raw));
    EXPECT_FALSE(RawPrinterData(u"", u"FeatureDataCache_PrinterData", type, raw));
    EXPECT_FALSE(RawPrinterData(u"", u"DriverSettingsFeatureKeywordCache", type, raw));
    // A new store, so the value has to come from the package in the registry and not from what the
    // first store still holds in memory.
    Kwpf::CPreservation_PrinterData_PS reread;
    ASSERT_TRUE(BindStore(reread, Kwpf::kStoreKindPrinterData, area));
    reread.Load(printer_, 0, 1);
    EXPECT_EQ(Get(reread, "UsedPSMemory"), "2048");
    EXPECT_EQ(Get(reread, "PDLKind"), "PS");  // a feature new to the package takes its default
}

// The same old description as in the test before, but with a package whose length does not fit it.
// Nothing can be carried over, and the old package then has to outlast even the flush.
TEST_F(StoreKindTest, PostScriptPackageThatCannotBeReadIsKept) {
    std::vector<BYTE> layout(8 + 12, 0);
    layout[4] = 1;
    layout[6] = 8;
    Kwpf::LayoutEntry entry;
    entry.count = 1;
    entry.unitSize = 2;
    entry.flags = Kwpf::kTypeWord;
    std::memcpy(layout.data() + 8, &entry, 12);
    PutPrinterData(u"", u"FeatureDataCache_PrinterData", REG_BINARY, layout.data(), DWORD(layout.size()));
    std::u16string name = Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("UsedPSMemory"));
    std::vector<char16_t> multi(name.begin(), name.end());
    multi.insert(multi.end(), {0, 0});
    PutPrinterData(u"", u"DriverSettingsFeatureKeywordCache", REG_MULTI_SZ, multi.data(), DWORD(multi.size() * 2));
    // The layout describes one WORD, two bytes, so a third byte is enough to make the package
    // unreadable.
    BYTE package[3] = {1, 2, 3};  // not the size the old layout describes
    PutPrinterData(u"DriverSettings", u"PackageData_DriverSettings", REG_BINARY, package, 3);
    DWORD oldId = 12345;
    PutPrinterData(u"", u"FeatureDataCache_ID", REG_BINARY, &oldId, 4);
    PutPrinterData(u"", u"FeatureDataCache_ID_Check", REG_BINARY, &oldId, 4);

    Kwpf::CPreservation_PrinterData_PS store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindPrinterData, area));
    // Called with nothing pending, to show that a flush does not clean up old entries whose values
    // were not carried over.
    store.FlushPendingValues();
    EXPECT_TRUE(store.GetPendingValues().empty());
    DWORD type = 0;
    std::vector<BYTE> raw;
    EXPECT_TRUE(RawPrinterData(u"DriverSettings", u"PackageData_DriverSettings", type, raw));
    // The size tells that it is the untouched old package.
    EXPECT_EQ(raw.size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Every store of this kind family saved in one process and read back in a fresh one.

struct StoreRun {
    // The child process finds its run by this number, so a kind may stand in the table just once.
    int kind;
    int saveCode;
    // Kept apart from saveCode because the two can differ: the temporary store is saved with 0 and
    // loaded with 7.
    int loadCode;
    // The first text of a pair is the setting's name. The second is written and also expected back
    // unchanged, so it must already have the form the store returns, such as "0.500000" for a
    // ratio.
    std::vector<std::pair<std::string, std::string>> values;  // written text, text read back
};

const std::vector<StoreRun>& Runs() {
    // The child runs the same executable, so both processes work from this one table. The special
    // pages are spelled out to the full slot, because that is what a read returns: "0c" and 16564
    // zeros make 16566 digits, or 8283 bytes. The temporary store has no values, as it keeps
    // nothing beyond its own process.
    static const std::vector<StoreRun> runs = {
        {Kwpf::kStoreKindDevmode, 2, 2, {{"JobComment", "Fresh"}, {"ColorBalance", "Warm"}, {"ZoomRatio", "0.500000"}}},
        {Kwpf::kStoreKindPrinterData, 0, 0, {{"AccountMode", "User"}, {"BillingIDPassword_Admin", "b!"}}},
        {Kwpf::kStoreKindUserInfoDocProp, 1, 1, {{"EMailAddress", "x@y.z"}, {"MailNotify", "On"}}},
        {Kwpf::kStoreKindUserInfoPrnProp, 1, 1, {{"JobOwnerName", "Ann"}}},
        {Kwpf::kStoreKindUserInfoPopUp, 1, 1, {{"AccountPopupShown", "Yes"}}},
        {Kwpf::kStoreKindNonDev, 4, 4, {{"HeaderText", "Doc"}, {"SecurePrintPasscode", "9"}, {"SpecialPagesSummary", "0c" + std::string(2 * kSpecialPagesBytes - 2, '0')}}},
        {Kwpf::kStoreKindTemp, 0, 7, {}},
    };
    return runs;
}

// Gives the store class for a kind. Two kinds in the table, the printer-property and the pop-up
// user information, share the class of the default branch. A kind without a case lands there too,
// so one with a class of its own needs a line here.
std::unique_ptr<CPreservation> MakeStore(int kind) {
    switch (kind) {
    case Kwpf::kStoreKindDevmode: return std::make_unique<Kwpf::CPreservation_Devmode>();
    case Kwpf::kStoreKindPrinterData: return std::make_unique<Kwpf::CPreservation_PrinterData_PS>();
    case Kwpf::kStoreKindUserInfoDocProp: return std::make_unique<Kwpf::CPreservation_UserInfo_DocProp>();
    case Kwpf::kStoreKindNonDev: return std::make_unique<Kwpf::CPreservation_NonDev>();
    case Kwpf::kStoreKindTemp: return std::make_unique<Kwpf::CPreservation_Temp>();
    default: return std::make_unique<Kwpf::CPreservation_UserInfo_UserOnly>();
    }
}

// Loads every value of the store and gives its data area as hexadecimal text.
std::string LoadedArea(CPreservation& store, std::vector<BYTE>& area) {
    // A load can leave values unread until they are asked for, so each one is fetched once to fill
    // the area. The texts themselves are dropped; what counts is the bytes they leave behind.
    for (const auto& entry : store.GetFeatureValues()) {
        std::string text;
        store.GetValue(nullptr, std::string(entry.first).c_str(), text);
    }
    return Kwpf::BytesToHexA(area.data(), area.size());
}

// A save of values that are stored as they stand writes nothing: the registry's file is not
// replaced. A changed value is written, once per save.
TEST_F(StoreKindTest, ASaveWritesOnlyChangedValues) {
    // Printer data lives in the machine hive and per-user values in the user hive, so each code
    // has its own file to watch.
    struct Case {
        int code;
        const char* hive;
    } cases[] = {{0, "HKEY_LOCAL_MACHINE"}, {1, "HKEY_CURRENT_USER"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hive);
        const std::string hive = KwPlat::GetMachineRoot() + "/registry/" + c.hive + ".kwreg";
        // Identifies the hive's file by inode and by modification time in nanoseconds. A file that
        // is replaced gets another inode, and one that is rewritten in place gets another time, so
        // an unchanged pair means that nothing was written.
        auto fileOf = [&hive] {
            struct stat st {};
            EXPECT_EQ(stat(hive.c_str(), &st), 0);
            return std::make_pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
        };
        Kwpf::CPreservation_UserInfo_DocProp store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindUserInfoDocProp, area));
        store.Load(printer_, c.code, 1);
        ASSERT_EQ(store.SetValue(nullptr, "EMailAddress", "a@example.com"), S_OK);
        ASSERT_TRUE(store.Save(printer_, c.code));
        // Taken after the first save, which does write. The next save has the same values to store
        // and must leave the file as it is.
        const auto saved = fileOf();
        EXPECT_TRUE(store.Save(printer_, c.code));
        EXPECT_EQ(fileOf(), saved);
        ASSERT_EQ(store.SetValue(nullptr, "EMailAddress", "b@example.com"), S_OK);
        EXPECT_TRUE(store.Save(printer_, c.code));
        // After a changed value the inode is enough to look at, since a write replaces the file.
        EXPECT_NE(fileOf().first, saved.first);
        std::u16string text;
        // Reads from the place the code stands for, so a replaced file with the wrong content
        // would not pass.
        ASSERT_TRUE(c.code == 0 ? Kwpf::GetPrinterDataString(printer_, u"UserInfo", u"EMailAddress", text)
                                : UserString(u"UserInfo", u"EMailAddress", text));
        EXPECT_EQ(text, u"b@example.com");
    }
}

// Adds nothing to the fixture, but gives the parent test a suite name of its own, which the filter
// for the child does not match.
class FreshProcessTest : public StoreKindTest {};

// Saves the seven kinds in this process, notes the bytes a second store reads back, and then
// starts the test program again to compare them there. What passes has to come from the files
// under the machine's root, since the child shares no memory with this process.
TEST_F(FreshProcessTest, StoredBytesSurviveANewProcess) {
    std::u16string docProp = Kwpf::CreateDriverDocPropFile();
    ASSERT_FALSE(docProp.empty());
    // One line per kind: its number, a space and the area as hexadecimal digits. The child reads
    // the two parts with >>, which works because the digits contain no spaces.
    std::ostringstream expected;
    for (const StoreRun& run : Runs()) {
        auto store = MakeStore(run.kind);
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(*store, run.kind, area));
        // Both properties are set for all kinds, so the loop need not know which code uses which.
        // They must be in place before the load.
        store->SetProperty(u"SettingName", u"Fresh");
        store->SetProperty(u"DocPropFileName", docProp);
        store->Load(printer_, run.loadCode, 1);
        for (const auto& [name, text] : run.values) {
            ASSERT_EQ(store->SetValue(nullptr, name.c_str(), text.c_str()), S_OK) << name;
        }
        ASSERT_TRUE(store->Save(printer_, run.saveCode)) << "kind " << run.kind;
        // What a reader sees: the values as stored, the rest as loaded from the same places.
        auto reader = MakeStore(run.kind);
        std::vector<BYTE> readerArea;
        ASSERT_TRUE(BindStore(*reader, run.kind, readerArea));
        reader->SetProperty(u"SettingName", u"Fresh");
        reader->SetProperty(u"DocPropFileName", docProp);
        reader->Load(printer_, run.loadCode, 1);
        // Loads all values, not just those in the table, so that defaults and fallbacks are
        // compared in the child as well.
        std::string bytes = LoadedArea(*reader, readerArea);
        // Checked here first, so a value that is already wrong in this process is not reported as
        // a fault of the reload.
        for (const auto& [name, text] : run.values) {
            std::string read;
            ASSERT_EQ(reader->GetValue(nullptr, name.c_str(), read), S_OK);
            EXPECT_EQ(read, text) << name;
        }
        expected << run.kind << ' ' << bytes << '\n';
    }
    std::string dataFile = machine_.Root() + "/h9-expected.txt";
    {
        // The inner block closes the file, and so writes it out completely, before the child is
        // started.
        std::ofstream out(dataFile);
        out << expected.str();
    }
    // The child inherits these variables through the shell. They hand over the three things it
    // cannot work out: the machine's root, the file of expected bytes and the property file.
    setenv("KWPF_STORES_CHILD_ROOT", machine_.Root().c_str(), 1);
    setenv("KWPF_STORES_CHILD_DATA", dataFile.c_str(), 1);
    setenv("KWPF_STORES_CHILD_DOCPROP", Kwpf::WStringToUtf8(docProp).c_str(), 1);
    // readlink adds no NUL. The buffer is zeroed and one byte is held back, and the returned
    // length is used to build the string.
    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    // The quotes keep a path with spaces in one piece. The filter picks the child test alone, so
    // this test does not start itself again, and both output streams go into a log that is shown
    // on failure.
    std::string command = "'" + std::string(self, size_t(length)) + "' --gtest_filter=FreshProcessChild.* > " +
                          machine_.Root() + "/h9-child.log 2>&1";
    int rc = std::system(command.c_str());
    // Removed at once, so that the child test skips itself if it is run later in this process.
    unsetenv("KWPF_STORES_CHILD_ROOT");
    unsetenv("KWPF_STORES_CHILD_DATA");
    unsetenv("KWPF_STORES_CHILD_DOCPROP");
    std::string log = KwTest::ReadHostFile(machine_.Root() + "/h9-child.log");
    EXPECT_EQ(rc, 0) << log;
    // An exit code of 0 is not enough: a skipped test or a filter that matches nothing gives it
    // too. The OK line proves that the child test really ran.
    EXPECT_NE(log.find("[       OK ] FreshProcessChild.ReloadsTheStoredBytes"), std::string::npos) << log;
}

// Runs only as the child of the test above, in a process that has seen nothing before.
TEST(FreshProcessChild, ReloadsTheStoredBytes) {
    const char* root = std::getenv("KWPF_STORES_CHILD_ROOT");
    const char* data = std::getenv("KWPF_STORES_CHILD_DATA");
    const char* docPropText = std::getenv("KWPF_STORES_CHILD_DOCPROP");
    // In an ordinary run of the program the variables are not set, and the test has nothing to
    // compare with.
    if (!root || !data || !docPropText) GTEST_SKIP() << "runs as a child of FreshProcessTest";
    // Comes before the printer is opened, so that the registry and spooler files the parent wrote
    // are the ones in use.
    KwPlat::SetMachineRoot(root);
    // A copy, because OpenPrinterW takes a pointer to non-const characters.
    std::u16string name = KwStoreTest::kPrinterName;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer);
    ASSERT_NE(description, nullptr);
    std::u16string docProp = Kwpf::Utf8ToWString(docPropText);

    std::ifstream in(data);
    int kind = 0;
    std::string bytes;
    int checked = 0;
    while (in >> kind >> bytes) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        // The file carries only the number and the bytes; the load code comes from the table.
        // Runs() returns a static list, so the pointer stays valid after the search.
        const StoreRun* run = nullptr;
        for (const StoreRun& r : Runs()) {
            if (r.kind == kind) run = &r;
        }
        ASSERT_NE(run, nullptr);
        auto store = MakeStore(kind);
        // Without the fixture the store is bound by hand, with the words that belong to its kind.
        const Kwpf::StoreKindWords& words = Kwpf::GetStoreKindWords(kind);
        ASSERT_TRUE(store->Bind(description, printer, words.oemDataType, words.featureType, words.featureProperty,
                                true));
        // At least one byte, so a store without data still gets a real buffer to attach and the
        // text of its area is not empty.
        std::vector<BYTE> area(store->GetDataSize() ? store->GetDataSize() : 1, 0);
        ASSERT_TRUE(store->AttachBuffer(area.data(), DWORD(area.size())));
        // The same name and property file as in the parent, again before the load. Otherwise the
        // codes that depend on them would read from other places.
        store->SetProperty(u"SettingName", u"Fresh");
        store->SetProperty(u"DocPropFileName", docProp);
        store->Load(printer, run->loadCode, 1);
        // Compares the whole area, so a difference in a value the table does not list fails as
        // well.
        EXPECT_EQ(LoadedArea(*store, area), bytes);
        ++checked;
    }
    // If the file were empty or broke off early, the loop would end without a failure; the count
    // catches that.
    EXPECT_EQ(checked, int(Runs().size()));
    ClosePrinter(printer);
}

}  // namespace
