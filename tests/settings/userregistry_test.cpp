/*
 * Checks the per-user settings in the registry from the bottom up: first the access class, then
 * the key each printer gets below the driver's root, then clean-up, shared keys and favorites. The
 * tests write or read values with PutRaw and GetRaw, which call the Windows registry functions
 * directly, so the access class is not checked against itself there. The fixture installs a sample
 * printer and opens it, and the Kwpf functions find the printer's key through that handle. Several
 * tests depend on the order of their steps, because the first write for a printer stores its
 * attributes and also runs the clean-up of old keys.
 */
#include "settings/userregistry.h"

#include "base/printerdata.h"
#include "description/dxdloader.h"
#include "sampleprinter.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using Kwpf::CCurrentUserRegAccess;

// Printer keys lie directly below this path, next to the shared WaterMark and CustomForms keys.
// GetUserRegistryRoot has to return exactly this text.
const char16_t kRoot[] = u"Software\\Kawa Print\\KW-MF4500";
// Remembered answers are values of this one key, named by the printer id and by the id followed by
// "IsInitialized".
const char16_t kAnswers[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

// Raw registry access below HKEY_CURRENT_USER, bypassing the code under test.
void PutRaw(const std::u16string& path, const std::u16string& name, DWORD type, const void* data, DWORD size) {
    // RegCreateKeyExW opens an existing key or creates it with its missing parents, so one call is
    // enough for a path such as Enum\Branch\Twig. The size is in bytes and is stored as given,
    // which lets a test write a string without its terminator. A failed ASSERT leaves this helper
    // but not the test that called it.
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Asks twice: the first query, without a buffer, gives type and size, the second fetches the
// bytes. A missing key or value gives false.
bool GetRaw(const std::u16string& path, const std::u16string& name, DWORD& type, std::vector<BYTE>& bytes) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    bytes.assign(size, 0);
    // A value of zero bytes is complete after the first query and counts as found, with an empty
    // vector.
    if (ok && size) ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// Goes through the access class, unlike PutRaw and GetRaw.
bool KeyExists(const std::u16string& path) { return CCurrentUserRegAccess(path).KeyExists(); }

// Gives each test one installed and opened printer and keeps a list of the handles to close. Tests
// that need a second printer install it themselves and open it with Open, so that TearDown closes
// it too.
class UserRegistryTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // The printer must exist before it can be opened by name.
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW MF4500 A", "KW-MF4500"));
        printer_ = Open(u"KW MF4500 A");
        ASSERT_NE(printer_, nullptr);
    }
    void TearDown() override {
        for (HANDLE h : handles_) ClosePrinter(h);
    }
    // The name is taken by value because OpenPrinterW wants a pointer to writable characters. A
    // failed open returns null and is not put in the list.
    HANDLE Open(std::u16string name) {
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr)) return nullptr;
        handles_.push_back(h);
        return h;
    }
    // Uses EXPECT because a function that returns a value cannot use ASSERT; after a failure the
    // test goes on with whatever path it got. Asking for the path does not create the key.
    std::u16string KeyOf(HANDLE printer) {
        std::u16string path;
        EXPECT_TRUE(Kwpf::GetPrinterUserKeyPath(printer, path));
        return path;
    }
    // A printer key as another printer or a network connection would have left it.
    void PutPrinterKey(const std::u16string& name, DWORD attributes) {
        // The key's default value, the one with the empty name, holds the printer's attributes as
        // four bytes. The clean-up tells local printers from connections by it.
        PutRaw(std::u16string(kRoot) + u"\\" + name, u"", REG_BINARY, &attributes, sizeof(attributes));
        // 18 bytes are the eight letters of "LongEdge" and the terminator, two bytes each.
        PutRaw(std::u16string(kRoot) + u"\\" + name + u"\\NonDev", u"Duplex", REG_SZ, u"LongEdge", 18);
    }

    HANDLE printer_ = nullptr;
    // Holds the handles from Open until TearDown, so tests do not close them.
    std::vector<HANDLE> handles_;
};

// ---- The access class ---------------------------------------------------------------------------

TEST_F(UserRegistryTest, WritesStoreTheExactTypesAndSizes) {
    const std::u16string path = u"Software\\KwTest\\Values";
    CCurrentUserRegAccess access(path);
    const BYTE blob[] = {1, 2, 3};
    ASSERT_TRUE(access.WriteString(u"S", u"abc"));
    ASSERT_TRUE(access.WriteDword(u"D", 0x12345678));
    ASSERT_TRUE(access.WriteBinary(u"B", blob, 3));
    ASSERT_TRUE(access.WriteMultiString(u"M", {u"x", u"yz"}));
    ASSERT_TRUE(access.WriteMultiString(u"E", {}));
    // Sizes count two bytes per character and include the terminators: "abc" takes 4 * 2 = 8. The
    // list x, yz is stored as x, 0, y, z, 0, 0, which is 6 * 2 = 12. The empty list is a lone
    // terminator of 2 bytes.
    struct Case {
        const char16_t* name;
        DWORD type;
        DWORD size;
    } cases[] = {{u"S", REG_SZ, 8}, {u"D", REG_DWORD, 4}, {u"B", REG_BINARY, 3}, {u"M", REG_MULTI_SZ, 12},
                 {u"E", REG_MULTI_SZ, 2}};
    for (const auto& c : cases) {
        DWORD type = 0;
        std::vector<BYTE> bytes;
        // Narrows the name for the message by copying one character, which is enough as the names
        // here have one letter.
        ASSERT_TRUE(GetRaw(path, c.name, type, bytes)) << std::string(c.name, c.name + 1);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(bytes.size(), c.size);
    }

    std::u16string s;
    DWORD d = 0;
    std::vector<std::u16string> m;
    BYTE buffer[8] = {};
    // Goes in as the room in the buffer, 8, and comes back as the size of the value, 3.
    DWORD size = sizeof(buffer);
    EXPECT_TRUE(access.ReadString(u"S", s));
    EXPECT_EQ(s, u"abc");
    EXPECT_TRUE(access.ReadDword(u"D", d));
    EXPECT_EQ(d, 0x12345678u);
    EXPECT_TRUE(access.ReadBinary(u"B", buffer, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(buffer, blob, 3), 0);
    EXPECT_TRUE(access.ReadMultiString(u"M", m));
    EXPECT_EQ(m, (std::vector<std::u16string>{u"x", u"yz"}));
    // The old entry shows that reading an empty list clears the vector instead of leaving it as it
    // was.
    m = {u"stale"};
    EXPECT_TRUE(access.ReadMultiString(u"E", m));
    EXPECT_TRUE(m.empty());
}

TEST_F(UserRegistryTest, ReadsCheckTypesAndNeverOverrunTheCallersBuffer) {
    const std::u16string path = u"Software\\KwTest\\Types";
    const DWORD four = 0xA1B2C3D4;
    PutRaw(path, u"Expand", REG_EXPAND_SZ, u"%TEMP%", 14);
    PutRaw(path, u"Bin4", REG_BINARY, &four, 4);
    // A list without even its terminator is refused, while the two-byte empty list of the test
    // above is accepted.
    PutRaw(path, u"EmptyMulti", REG_MULTI_SZ, nullptr, 0);
    PutRaw(path, u"NoNul", REG_SZ, u"abcd", 4);  // two characters, no terminator
    CCurrentUserRegAccess access(path);

    // The text must survive both refused reads below, so a caller can put a default in the
    // variable first.
    std::u16string s = u"kept";
    EXPECT_FALSE(access.ReadString(u"Expand", s));
    EXPECT_FALSE(access.ReadString(u"Bin4", s));
    EXPECT_EQ(s, u"kept");
    DWORD d = 0;
    // Four bytes of REG_BINARY are accepted as a DWORD, though ReadString refuses the same value.
    EXPECT_TRUE(access.ReadDword(u"Bin4", d));
    EXPECT_EQ(d, four);
    std::vector<std::u16string> m;
    EXPECT_FALSE(access.ReadMultiString(u"EmptyMulti", m));
    EXPECT_TRUE(access.ReadString(u"NoNul", s));
    EXPECT_EQ(s, u"ab");

    // The filler shows whether a refused read wrote part of the value. The buffer has room for 2
    // bytes and the value has 4, so the call fails, reports 4 and leaves the bytes alone.
    BYTE small[2] = {0xEE, 0xEE};
    DWORD size = sizeof(small);
    EXPECT_FALSE(access.ReadBinary(u"Bin4", small, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 0xEE);
    // A null buffer with size 0 asks for the size alone, and that succeeds.
    size = 0;
    EXPECT_TRUE(access.ReadBinary(u"Bin4", nullptr, size));
    EXPECT_EQ(size, 4u);
}

TEST_F(UserRegistryTest, ReadsNeverCreateKeys) {
    // Two levels are missing here. The check at the end looks at the upper one, so creating either
    // level would be noticed.
    const std::u16string path = u"Software\\KwTest\\Missing\\Deep";
    CCurrentUserRegAccess access(path);
    std::u16string s;
    DWORD d = 0, size = 0;
    std::vector<std::u16string> names;
    std::map<std::u16string, std::u16string> values;
    EXPECT_FALSE(access.ReadString(u"x", s));
    EXPECT_FALSE(access.ReadDword(u"x", d));
    EXPECT_FALSE(access.ReadBinary(u"x", nullptr, size));
    EXPECT_FALSE(access.EnumSubKeys(names));
    EXPECT_FALSE(access.EnumValues(values));
    EXPECT_FALSE(KeyExists(u"Software\\KwTest\\Missing"));
}

TEST_F(UserRegistryTest, EnumerationsAndDeletes) {
    const std::u16string path = u"Software\\KwTest\\Enum";
    // Written to the default value, which EnumValues leaves out and EnumValueNames counts.
    PutRaw(path, u"", REG_SZ, u"default", 16);
    PutRaw(path, u"A", REG_SZ, u"one", 8);
    PutRaw(path, u"B", REG_BINARY, nullptr, 0);
    PutRaw(path + u"\\Leaf", u"v", REG_SZ, u"", 2);
    PutRaw(path + u"\\Branch\\Twig", u"v", REG_SZ, u"", 2);
    CCurrentUserRegAccess access(path);

    std::map<std::u16string, std::u16string> values;
    ASSERT_TRUE(access.EnumValues(values));
    // The empty binary value is listed as well, with an empty string as its text.
    EXPECT_EQ(values, (std::map<std::u16string, std::u16string>{{u"A", u"one"}, {u"B", u""}}));
    std::vector<std::u16string> names;
    ASSERT_TRUE(access.EnumValueNames(names));
    EXPECT_EQ(names.size(), 3u);  // the default value is listed by name enumeration
    // The vector still holds three names from the call above. Two afterwards means that the
    // enumeration replaces its content and does not append.
    ASSERT_TRUE(access.EnumSubKeys(names));
    EXPECT_EQ(names.size(), 2u);

    EXPECT_FALSE(access.DeleteSubKey(u"Branch"));  // has a sub-key of its own
    EXPECT_TRUE(access.DeleteSubKey(u"Leaf"));
    EXPECT_TRUE(access.DeleteValue(u"A"));
    // The first call removed the value, so deleting it again reports failure.
    EXPECT_FALSE(access.DeleteValue(u"A"));
    ASSERT_TRUE(access.EnumSubKeys(names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"Branch"});
}

// ---- The printer key --------------------------------------------------------------------------

TEST_F(UserRegistryTest, PrinterKeyIsNamedByThePrinterIdBelowTheDriversRoot) {
    EXPECT_EQ(Kwpf::GetUserRegistryRoot(printer_), kRoot);
    const std::u16string key = KeyOf(printer_);
    std::u16string id;
    // The id is kept in the printer's own data, not in the user's registry. A newly installed
    // printer has none, so one of the calls above must have stored it.
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"PRNID", id));
    EXPECT_EQ(key, std::u16string(kRoot) + u"\\" + id);
    const std::string narrow(id.begin(), id.end());
    // The id is the model name, " PS:" and a GUID in lower-case hex with groups of 8, 4, 4, 4 and
    // 12 digits.
    EXPECT_TRUE(std::regex_match(narrow, std::regex("KW-MF4500 PS:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                                    "[0-9a-f]{12}")))
        << narrow;

    // A second printer of the same driver gets a key of its own.
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW MF4500 B", "KW-MF4500"));
    HANDLE other = Open(u"KW MF4500 B");
    EXPECT_NE(KeyOf(other), key);
}

TEST_F(UserRegistryTest, FirstWriteStoresTheAttributesOnceAndReadsCreateNothing) {
    std::u16string s;
    EXPECT_FALSE(Kwpf::ReadPrinterUserString(printer_, u"NonDev", u"Duplex", s));
    const std::u16string key = KeyOf(printer_);
    // Neither the failed read nor working out the path may leave a key behind.
    EXPECT_FALSE(KeyExists(key));

    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, u"NonDev", u"Duplex", u"LongEdge"));
    DWORD type = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(GetRaw(key, u"", type, bytes));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    ASSERT_EQ(bytes.size(), 4u);
    DWORD attributes = 0;
    std::memcpy(&attributes, bytes.data(), 4);
    EXPECT_EQ(attributes, DWORD(PRINTER_ATTRIBUTE_LOCAL));

    // Takes the place of the stored attributes. If the second write stored them again, the marker
    // would be gone.
    const DWORD marker = 0x1234;
    PutRaw(key, u"", REG_BINARY, &marker, 4);
    // An empty sub-key name means the printer key itself.
    ASSERT_TRUE(Kwpf::WritePrinterUserDword(printer_, u"", u"Other", 7));
    ASSERT_TRUE(GetRaw(key, u"", type, bytes));
    std::memcpy(&attributes, bytes.data(), 4);
    EXPECT_EQ(attributes, marker);

    EXPECT_TRUE(Kwpf::ReadPrinterUserString(printer_, u"NonDev", u"Duplex", s));
    EXPECT_EQ(s, u"LongEdge");
}

TEST_F(UserRegistryTest, BinaryAndListHelpers) {
    std::vector<BYTE> data = {9, 8, 7};
    ASSERT_TRUE(Kwpf::WritePrinterUserBinaryVector(printer_, u"QRZInfo", u"Blob", data));
    // The vector version takes the data over and leaves the caller's vector empty after a
    // successful write.
    EXPECT_TRUE(data.empty());
    std::vector<BYTE> read;
    ASSERT_TRUE(Kwpf::ReadPrinterUserBinary(printer_, u"QRZInfo", u"Blob", read));
    EXPECT_EQ(read, (std::vector<BYTE>{9, 8, 7}));
    DWORD size = 0;
    auto buffer = Kwpf::ReadPrinterUserBinaryAlloc(printer_, u"QRZInfo", u"Blob", size);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(size, 3u);

    // An empty value can be written, but both ways of reading it report failure, so a caller
    // cannot tell it from a missing one.
    ASSERT_TRUE(Kwpf::WritePrinterUserBinary(printer_, u"QRZInfo", u"Empty", nullptr, 0));
    EXPECT_FALSE(Kwpf::ReadPrinterUserBinary(printer_, u"QRZInfo", u"Empty", read));
    EXPECT_FALSE(Kwpf::ReadPrinterUserBinaryAlloc(printer_, u"QRZInfo", u"Empty", size));

    ASSERT_TRUE(Kwpf::WritePrinterUserMultiString(printer_, u"Caps", u"List", {u"a", u"b"}));
    std::vector<std::u16string> list;
    ASSERT_TRUE(Kwpf::ReadPrinterUserMultiString(printer_, u"Caps", u"List", list));
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_TRUE(Kwpf::DeletePrinterUserValue(printer_, u"Caps", u"List"));
    EXPECT_FALSE(Kwpf::ReadPrinterUserMultiString(printer_, u"Caps", u"List", list));
}

TEST_F(UserRegistryTest, FirstWriteRemovesKeysOfDeletedLocalPrintersOnly) {
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW MF4500 Gone", "KW-MF4500"));
    HANDLE gone = Open(u"KW MF4500 Gone");
    // This write creates the key with its local attribute, and the path is asked for while the
    // printer still exists. Deleting the printer afterwards leaves the key behind for the clean-up
    // to find.
    ASSERT_TRUE(Kwpf::WritePrinterUserString(gone, u"NonDev", u"Duplex", u"LongEdge"));
    const std::u16string goneKey = KeyOf(gone);
    ASSERT_TRUE(KwPlat::DeletePrinter(u"KW MF4500 Gone"));
    PutPrinterKey(u"Connection:1234", 0x10);                       // a network connection's key
    PutRaw(std::u16string(kRoot) + u"\\WaterMark\\0041", u"Text", REG_SZ, u"A", 4);  // shared keys
    PutRaw(std::u16string(kRoot) + u"\\CustomForms", u"Form", REG_SZ, u"B", 4);

    // printer_ has no key yet, so this is its first write and sets off the clean-up. The keys kept
    // below either have attributes without the local bit or have no attributes at all.
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, u"NonDev", u"Duplex", u"None"));
    EXPECT_FALSE(KeyExists(goneKey));
    EXPECT_TRUE(KeyExists(std::u16string(kRoot) + u"\\Connection:1234\\NonDev"));
    EXPECT_TRUE(KeyExists(std::u16string(kRoot) + u"\\WaterMark\\0041"));
    EXPECT_TRUE(KeyExists(std::u16string(kRoot) + u"\\CustomForms"));
    EXPECT_TRUE(KeyExists(KeyOf(printer_)));
}

// When it is not certain which printers exist, a key of a living printer must not be lost.
TEST_F(UserRegistryTest, CleanUpDeletesNothingWhenThePrinterListIsUncertain) {
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW MF4500 Live", "KW-MF4500"));
    HANDLE live = Open(u"KW MF4500 Live");
    ASSERT_TRUE(Kwpf::WritePrinterUserString(live, u"NonDev", u"Duplex", u"LongEdge"));
    const std::u16string liveKey = KeyOf(live);
    // Looks like the key of a deleted local printer. It has to come after the first write for the
    // live printer, because that write runs the clean-up and would remove it.
    PutPrinterKey(u"Stale:1", PRINTER_ATTRIBUTE_LOCAL);
    const std::u16string staleKey = std::u16string(kRoot) + u"\\Stale:1";

    // Error 0 and an empty printer name switch the respective fault off, so each row tries one
    // fault alone.
    struct Fault {
        const char* what;
        unsigned long error;
        const char16_t* unopenable;
    } faults[] = {{"enumeration fails", ERROR_ACCESS_DENIED, u""},
                  {"a listed printer cannot be opened", 0, u"KW Hidden Printer"}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        KwPlat::SetEnumPrintersError(f.error);
        KwPlat::SetEnumPrintersUnopenable(f.unopenable);
        EXPECT_FALSE(Kwpf::CleanUpRemovedPrinterKeys(printer_));
        EXPECT_TRUE(KeyExists(liveKey + u"\\NonDev"));
        // The stale key has to stay too: with an uncertain list nobody can tell it from the key of
        // a living printer.
        EXPECT_TRUE(KeyExists(staleKey));
    }
    KwPlat::SetEnumPrintersError(0);
    KwPlat::SetEnumPrintersUnopenable(u"");
    // Same keys and same call, now without faults. The stale key goes, which shows that it was the
    // faults that held the deletion back.
    EXPECT_TRUE(Kwpf::CleanUpRemovedPrinterKeys(printer_));
    EXPECT_TRUE(KeyExists(liveKey + u"\\NonDev"));
    EXPECT_FALSE(KeyExists(staleKey));
}

TEST_F(UserRegistryTest, DeletingAPrinterRemovesItsKeyAndRememberedAnswers) {
    std::u16string id;
    // Without an id nothing is touched.
    EXPECT_FALSE(Kwpf::RemovePrinterUserEntries(printer_));
    EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"", u"PRNID", id));

    // The write creates the printer key, and the id with it. GetOrCreatePrinterId then hands that
    // id out for the names of the answers.
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, u"NonDev", u"Duplex", u"LongEdge"));
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &id));
    const std::u16string key = KeyOf(printer_);
    auto putAnswers = [&]() {
        PutRaw(kAnswers, id, REG_SZ, u"YES", 8);
        PutRaw(kAnswers, id + u"IsInitialized", REG_SZ, u"1", 4);
    };
    std::u16string text;

    // A network connection's key (attributes without the local bit) stays with its answers.
    putAnswers();
    const DWORD network = 0x10;
    // Changing the stored attributes alone turns the key into that of a connection. The removal
    // still returns true but deletes nothing.
    PutRaw(key, u"", REG_BINARY, &network, 4);
    EXPECT_TRUE(Kwpf::RemovePrinterUserEntries(printer_));
    EXPECT_TRUE(KeyExists(key + u"\\NonDev"));
    EXPECT_TRUE(CCurrentUserRegAccess(kAnswers).ReadString(id, text));

    const DWORD local = PRINTER_ATTRIBUTE_LOCAL;
    PutRaw(key, u"", REG_BINARY, &local, 4);
    EXPECT_TRUE(Kwpf::RemovePrinterUserEntries(printer_));
    EXPECT_FALSE(KeyExists(key));
    EXPECT_FALSE(CCurrentUserRegAccess(kAnswers).ReadString(id, text));
    EXPECT_FALSE(CCurrentUserRegAccess(kAnswers).ReadString(id + u"IsInitialized", text));
}

TEST_F(UserRegistryTest, SharedKeysAreDeletedWithTheirSubtrees) {
    PutRaw(std::u16string(kRoot) + u"\\WaterMark\\0041", u"Text", REG_SZ, u"A", 4);
    // The form lies one level deeper. DeleteSubKey refuses a key with sub-keys, so these functions
    // have to remove the whole tree.
    PutRaw(std::u16string(kRoot) + u"\\CustomForms\\F1", u"Size", REG_SZ, u"B", 4);
    EXPECT_TRUE(Kwpf::DeleteUserWaterMarkKey(printer_));
    EXPECT_TRUE(Kwpf::DeleteUserCustomFormsKey(printer_));
    EXPECT_FALSE(KeyExists(std::u16string(kRoot) + u"\\WaterMark"));
    EXPECT_FALSE(KeyExists(std::u16string(kRoot) + u"\\CustomForms"));
    // With the key gone, a second deletion reports failure.
    EXPECT_FALSE(Kwpf::DeleteUserWaterMarkKey(printer_));
}

TEST_F(UserRegistryTest, FavoritesAreOneKeyPerHexEncodedName) {
    std::u16string sub;
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(sub, u"A\\B"));
    // Each character becomes four hex digits: A is 0041, the backslash 005c, B 0042. Without this
    // the backslash would split the name into two registry keys.
    EXPECT_EQ(sub, u"Favorite\\0041005c0042");
    // The path from GetFavoriteKeyPath is relative to the printer key and is passed on as the
    // sub-key.
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, sub, u"Duplex", u"LongEdge"));
    std::u16string other;
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(other, u"Draft \u00e9"));
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, other, u"Duplex", u"None"));

    std::u16string favorites;
    ASSERT_TRUE(Kwpf::BuildFavoriteKeyPath(favorites, printer_));
    EXPECT_EQ(favorites, KeyOf(printer_) + u"\\Favorite");
    std::vector<std::u16string> names;
    ASSERT_TRUE(Kwpf::CFavoriteRegInfo(favorites).LoadList(names));
    // Sorted because the test does not depend on the order in which the registry lists keys.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A\\B", u"Draft \u00e9"}));
    EXPECT_FALSE(KeyExists(favorites + u"\\0041"));  // not split at the backslash
}

}  // namespace
