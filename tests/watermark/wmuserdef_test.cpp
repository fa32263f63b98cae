// The user watermark store: its registry tree, its order, its limits, loading with the
// PostScript transparency rule, and stores kept per description.
#include <gtest/gtest.h>

#include <kwplat/control.h>

#include <set>

#include "sampleprinter.h"
#include "settings/userregistry.h"
#include "testmachine.h"
#include "watermark/wmuserdef.h"
#include "wmfakedatamgr.h"

namespace {

using namespace Kwpf;

// Runs a store that keeps each watermark as a subkey of this key under HKEY_CURRENT_USER, named by
// the hex form of the watermark's name and holding its settings and an Order value.
// SaveFromSettings carries values from the fake manager to the registry and LoadIntoSettings
// carries them back, so tests change one side and look at the other. Several helpers read or write
// the registry directly, past the store, which pins the stored layout as well as the behaviour.
// The manager's Watermark options must be in place before a new name is saved, because they decide
// how many fit.
constexpr char16_t kStore[] = u"Software\\Kawa Print\\KW-MF4500\\WaterMark";

class UserDefTest : public KwTest::MachineTest {
protected:
    // "None" takes no place, so these four options leave room for three watermarks.
    void SetUp() override { dm.options["Watermark"] = {"None", "User1", "User2", "User3"}; }

    // Asks for the type alone, passing no buffer for the data. A key that can't be opened gives
    // REG_NONE, which differs from every type the tests expect.
    DWORD ValueType(const std::u16string& key, const std::u16string& value) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(kStore) + u"\\" + key).c_str(), 0, KEY_READ,
                          &handle) != ERROR_SUCCESS) {
            return REG_NONE;
        }
        DWORD type = REG_NONE;
        RegQueryValueExW(handle, value.c_str(), nullptr, &type, nullptr, nullptr);
        RegCloseKey(handle);
        return type;
    }
    DWORD Order(const std::u16string& name) {
        // Starts at 99, which no test expects; a start of 0 would pass for the first place.
        DWORD order = 99;
        CCurrentUserRegAccess(std::u16string(kStore) + u"\\" + HexEncodeWide(name)).ReadDword(u"Order", order);
        return order;
    }
    std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        EXPECT_EQ(store.GetNames(names), S_OK);
        return names;
    }
    // Sets only the text; the other settings are saved as the test left them in dm. A failed
    // ASSERT leaves this helper but not the calling test.
    void Save(const std::u16string& name, const std::string& text) {
        dm.mgr.values["wmText"] = text;
        ASSERT_EQ(store.SaveFromSettings(&dm, name), S_OK) << WStringToUtf8(name);
    }

    KwWmTest::FakeWmDataMgr dm;
    // Built straight from the path, so most tests need no installed printer; GetInstance is
    // covered by the last test.
    CWaterMarkUserDef store{kStore};
};

TEST_F(UserDefTest, SavesOneKeyPerNameWithItsOrderAndFourteenValues) {
    dm.mgr.values["wmHorizontal"] = "-30";
    Save(u"Logo", "first");
    CCurrentUserRegAccess storeKey(kStore);
    std::vector<std::u16string> keys;
    ASSERT_TRUE(storeKey.EnumSubKeys(keys));
    // Each UTF-16 unit becomes four lower-case hex digits: L is 004c, o is 006f, g is 0067.
    EXPECT_EQ(keys, std::vector<std::u16string>{u"004c006f0067006f"});
    std::vector<std::u16string> values;
    CCurrentUserRegAccess(std::u16string(kStore) + u"\\004c006f0067006f").EnumValueNames(values);
    // Fourteen settings plus Order.
    EXPECT_EQ(values.size(), 15u);
    EXPECT_EQ(Order(u"Logo"), 0u);
    const std::pair<const char16_t*, DWORD> types[] = {
        {u"wmType", REG_SZ},        {u"wmText", REG_SZ},     {u"wmLogfont", REG_BINARY},
        {u"wmColor", REG_DWORD},    {u"wmHorizontal", REG_DWORD}, {u"wmRepeatOnWholePage", REG_SZ}};
    for (const auto& [value, type] : types) EXPECT_EQ(ValueType(u"004c006f0067006f", value), type);
    DWORD horizontal = 0;
    CCurrentUserRegAccess(std::u16string(kStore) + u"\\004c006f0067006f").ReadDword(u"wmHorizontal", horizontal);
    // 4294967296 - 30 is 4294967266, or 0xFFFFFFE2. The load at the end of this test turns it back
    // into "-30".
    EXPECT_EQ(horizontal, 0xFFFFFFE2u);  // two's complement

    // Saving under a stored name overwrites the values and keeps the place.
    Save(u"Other", "second");
    Save(u"Logo", "changed");
    EXPECT_EQ(Order(u"Logo"), 0u);
    EXPECT_EQ(Order(u"Other"), 1u);
    // Cleared so that the text checked below can only come from the load.
    dm.mgr.values["wmText"] = "";
    ASSERT_EQ(store.LoadIntoSettings(&dm, u"Logo"), S_OK);
    EXPECT_EQ(dm.mgr.values["wmText"], "changed");
    EXPECT_EQ(dm.mgr.values["wmName"], "Logo");
    EXPECT_EQ(dm.mgr.values["wmHorizontal"], "-30");
}

TEST_F(UserDefTest, DeletingClosesTheGapAndTheStoreHasRoomForItsCapacity) {
    EXPECT_EQ(store.GetCapacity(&dm), 3u);
    Save(u"A", "a");
    Save(u"B", "b");
    Save(u"C", "c");
    // Set directly because Save insists on success. The limit applies to new names only:
    // overwriting B below needs no further place.
    dm.mgr.values["wmText"] = "d";
    EXPECT_EQ(store.SaveFromSettings(&dm, u"D"), E_FAIL);  // full
    EXPECT_EQ(store.GetCount(), 3u);
    EXPECT_FALSE(store.Contains(u"D"));
    EXPECT_EQ(store.SaveFromSettings(&dm, u"B"), S_OK);  // a stored name still saves

    EXPECT_EQ(store.Delete(u"B"), S_OK);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"C"}));
    EXPECT_EQ(Order(u"A"), 0u);
    // C moves from 2 to 1 when B goes. D, saved next, takes 2, the number of watermarks before it;
    // with the gap left open it would share that place with C.
    EXPECT_EQ(Order(u"C"), 1u);
    EXPECT_EQ(store.Delete(u"B"), E_FAIL);
    EXPECT_EQ(store.DeleteKey(u"B"), E_FAIL);
    Save(u"D", "d");
    EXPECT_EQ(Order(u"D"), 2u);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"C", u"D"}));
}

TEST_F(UserDefTest, CapacityFollowsTheWatermarkOptions) {
    // The same store object answers differently after each change, so the capacity must be worked
    // out from the options at every call and not remembered.
    dm.options["Watermark"] = {"None"};
    EXPECT_EQ(store.GetCapacity(&dm), 0u);
    dm.options["Watermark"] = {};
    EXPECT_EQ(store.GetCapacity(&dm), 0u);  // no options at all: no room, not a wrap-around
    EXPECT_EQ(store.SaveFromSettings(&dm, u"A"), E_FAIL);
    dm.options.erase("Watermark");
    EXPECT_EQ(store.GetCapacity(&dm), 0u);
    EXPECT_EQ(store.GetCount(), 0u);
}

TEST_F(UserDefTest, RefusedNamesAndHalfWrittenWatermarksLeaveNothingBehind) {
    EXPECT_EQ(store.SaveFromSettings(&dm, u""), E_FAIL);
    // Four digits per unit make 256 characters, one more than the registry allows in a key name;
    // 63 units make 252 and fit.
    EXPECT_EQ(store.SaveFromSettings(&dm, std::u16string(64, u'n')), E_FAIL);  // too long for a key name
    EXPECT_EQ(store.SaveFromSettings(&dm, std::u16string(63, u'n')), S_OK);
    EXPECT_EQ(store.Delete(std::u16string(63, u'n')), S_OK);

    // The save fails after it has begun, and the key of a new watermark must not remain, or it
    // would be listed and use up a place.
    dm.mgr.values.erase("wmBorder");  // a setting that cannot be read
    EXPECT_EQ(store.SaveFromSettings(&dm, u"Half"), E_FAIL);
    EXPECT_EQ(store.GetCount(), 0u);
    dm.mgr.values["wmBorder"] = "Off";
    Save(u"Whole", "w");
    dm.mgr.values.erase("wmBorder");
    EXPECT_EQ(store.SaveFromSettings(&dm, u"Whole"), S_OK);  // a stored one is not removed
    EXPECT_TRUE(store.Contains(u"Whole"));

    dm.mgr.values["wmText"] = "kept";
    // A failed load must leave the current settings alone, so the name has to be looked up before
    // anything is written.
    EXPECT_EQ(store.LoadIntoSettings(&dm, u"Absent"), E_FAIL);
    EXPECT_EQ(dm.mgr.values["wmText"], "kept");
}

TEST_F(UserDefTest, OrderOutsideTheListOrRepeatedGoesAfterTheOthers) {
    // Six options leave room for five, so the four entries fit and Far's order of 7 lies outside
    // the list.
    dm.options["Watermark"] = {"None", "User1", "User2", "User3", "User4", "User5"};
    const std::pair<const char16_t*, DWORD> entries[] = {
        {u"Far", 7}, {u"First", 0}, {u"Twin", 0}, {u"Second", 1}};
    for (const auto& [name, order] : entries) {
        Save(name, "x");
        // Save has just given the entry the next free order; this overwrites it with the one under
        // test.
        CCurrentUserRegAccess(std::u16string(kStore) + u"\\" + HexEncodeWide(name)).WriteDword(u"Order", order);
    }
    const std::vector<std::u16string> names = Names();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], u"First");
    EXPECT_EQ(names[1], u"Second");
    // First keeps place 0 and Twin, with the same order, goes behind Second. Compared as a set
    // because either order of Far and Twin is accepted.
    EXPECT_EQ(std::set<std::u16string>(names.begin() + 2, names.end()), (std::set<std::u16string>{u"Far", u"Twin"}));
    // A deletion gives the others the places 0 to n-1.
    ASSERT_EQ(store.Delete(u"First"), S_OK);
    const std::vector<std::u16string> after = Names();
    ASSERT_EQ(after.size(), 3u);
    for (DWORD i = 0; i < after.size(); ++i) EXPECT_EQ(Order(after[i]), i);

    // Names read back accept upper-case digits; a length that is no multiple of four is no name.
    CCurrentUserRegAccess(std::u16string(kStore) + u"\\004C006F").WriteDword(u"Order", 3);
    // The key holds nothing but Order, and still counts as a watermark: its name alone decides.
    EXPECT_TRUE(store.Contains(u"Lo"));
}

TEST_F(UserDefTest, RemovingAllRemovesEveryWatermarkAndTheStoreKey) {
    EXPECT_EQ(store.DeleteAll(), S_OK);  // nothing stored
    Save(u"A", "a");
    Save(u"B", "b");
    // Three digits decode to no name, so the store does not list this key. DeleteAll must remove
    // it all the same, or the store key would remain with it.
    CCurrentUserRegAccess(std::u16string(kStore) + u"\\abc").WriteDword(u"Order", 2);  // no watermark name
    ASSERT_EQ(store.DeleteAll(), S_OK);
    EXPECT_FALSE(CCurrentUserRegAccess(kStore).KeyExists());
    EXPECT_TRUE(CCurrentUserRegAccess(u"Software\\Kawa Print\\KW-MF4500").KeyExists());
    // With the store key gone, listing still succeeds and gives an empty list.
    EXPECT_EQ(store.GetCount(), 0u);
    EXPECT_TRUE(Names().empty());
}

// One load: previousType is the kind set in the manager beforehand, storedType the kind in the
// saved watermark, and expected is WatermarkOptions afterwards.
struct TransparencyCase {
    const char* name;
    const char* pdl;
    const char* previousType;
    const char* storedType;
    const char* expected;
};
// Google Test finds this by argument type and prints the case's name instead of the struct's
// bytes.
void PrintTo(const TransparencyCase& c, std::ostream* out) { *out << c.name; }

class TransparencyRule : public UserDefTest, public ::testing::WithParamInterface<TransparencyCase> {};

TEST_P(TransparencyRule, ABitmapReplacingAnotherKindGoesToTheBackgroundOnPostScript) {
    const TransparencyCase& c = GetParam();
    dm.mgr.values["wmType"] = c.storedType;
    Save(u"W", "w");
    // The previous kind must be set after the save, which reads the same wmType, and before the
    // load, which compares it with the stored kind.
    dm.mgr.values["wmType"] = c.previousType;
    dm.mgr.values["PDLKind"] = c.pdl;
    dm.mgr.values["WatermarkOptions"] = "Transparency";
    ASSERT_EQ(store.LoadIntoSettings(&dm, u"W"), S_OK);
    EXPECT_EQ(dm.mgr.values["WatermarkOptions"], c.expected);
}

// Only the first case meets all three conditions: PostScript, a stored bitmap, and another kind
// before it. The others each miss at least one and keep Transparency.
INSTANTIATE_TEST_SUITE_P(Cases, TransparencyRule,
                         ::testing::Values(TransparencyCase{"ps_text_to_bitmap", "PS", "Text", "Bitmap", "Background"},
                                           TransparencyCase{"ps_bitmap_to_bitmap", "PS", "Bitmap", "Bitmap",
                                                            "Transparency"},
                                           TransparencyCase{"ps_bitmap_to_text", "PS", "Bitmap", "Text",
                                                            "Transparency"},
                                           TransparencyCase{"pcl_text_to_bitmap", "PCL", "Text", "Bitmap",
                                                            "Transparency"}),
                         [](const ::testing::TestParamInfo<TransparencyCase>& info) {
                             // This becomes part of the test's name, so a case name may hold only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(UserDefTest, ComparesTheCurrentWatermarkWithItsStoredForm) {
    Save(u"Cmp", "text");
    // The comparison and SyncCurrent are given no name, so the load comes first: it sets wmName to
    // the stored watermark.
    ASSERT_EQ(store.LoadIntoSettings(&dm, u"Cmp"), S_OK);
    EXPECT_FALSE(store.DiffersFromSettings(&dm));
    dm.mgr.values["wmAngle"] = "46";
    EXPECT_TRUE(store.DiffersFromSettings(&dm));
    EXPECT_EQ(store.SyncCurrent(&dm, true), S_OK);  // reload
    EXPECT_EQ(dm.mgr.values["wmAngle"], "45");
    // The font is compared by its bytes, so one changed byte is enough.
    dm.mgr.bytes["wmLogfont"][3] = 1;
    EXPECT_TRUE(store.DiffersFromSettings(&dm));
    EXPECT_EQ(store.SyncCurrent(&dm, false), S_OK);  // store
    EXPECT_FALSE(store.DiffersFromSettings(&dm));
    // A value missing from the store counts as a difference.
    CCurrentUserRegAccess(std::u16string(kStore) + u"\\" + HexEncodeWide(u"Cmp")).DeleteValue(u"wmBorder");
    EXPECT_TRUE(store.DiffersFromSettings(&dm));
}

// The store of a description is shared by its printers and by nobody else.
TEST_F(UserDefTest, StoresAreKeptPerDescription) {
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"First", "KW-MF4500"));
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"Second", "KW-MF4500", u"KW-MF4500 Second"));
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"Other", "KW-P2000"));
    HANDLE printers[3] = {};
    const char16_t* names[3] = {u"First", u"Second", u"Other"};
    CWaterMarkUserDef* stores[3] = {};
    for (int i = 0; i < 3; ++i) {
        // OpenPrinterW takes a pointer to non-const text, hence the copy.
        std::u16string name = names[i];
        ASSERT_TRUE(OpenPrinterW(name.data(), &printers[i], nullptr));
        // This manager ends with each pass while the store pointers are used after the loop, so a
        // store must not depend on the manager it was obtained through.
        KwWmTest::FakeWmDataMgr printerDm;
        printerDm.printer = printers[i];
        stores[i] = CWaterMarkUserDef::GetInstance(&printerDm);
    }
    EXPECT_EQ(stores[0], stores[1]);
    EXPECT_EQ(stores[0]->GetStoreKeyPath(), kStore);
    EXPECT_NE(stores[2], stores[0]);
    EXPECT_EQ(stores[2]->GetStoreKeyPath(), u"Software\\Undefined\\Print Driver Data\\WaterMark");
    // Saved through the fixture's own store object; stores[1] sees it because both read the same
    // registry key and keep no private list.
    Save(u"Shared", "s");
    std::vector<std::u16string> seen;
    EXPECT_EQ(stores[1]->GetNames(seen), S_OK);
    EXPECT_EQ(seen, std::vector<std::u16string>{u"Shared"});
    EXPECT_EQ(stores[2]->GetNames(seen), S_OK);
    // The vector still held "Shared" from the call before, so GetNames must empty it first.
    EXPECT_TRUE(seen.empty());
    for (HANDLE printer : printers) ClosePrinter(printer);
}

}  // namespace
