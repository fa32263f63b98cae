// The registry stand-in: values, keys, size queries, order and persistence.
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

namespace fs = std::filesystem;

// Drives the Windows registry calls against a machine root whose registry folder holds one file
// per hive, and checks both the answers and the files left behind. The fixture adds helpers that
// create a key and write string or number values, returning a handle or status for the tests to
// judge. Each test builds its own keys through a handle, reads them back by other spellings, paths
// or handles, then closes them. Some tests also switch the machine root, which decides the folder
// that later registry calls work on, so the order of those switches matters.
class RegistryTest : public KwTest::MachineTest {
protected:
    // Creates the key with its missing parents, or opens it if it exists, and the caller must
    // close the handle. The check is an EXPECT because a fatal gtest assertion cannot be used in a
    // function that returns a value; on failure the test goes on, so callers that need the key
    // check for null.
    HKEY Create(HKEY root, const std::u16string& path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // The size is in bytes and counts the terminating null: "Kw Printer" has 10 characters, so (10
    // + 1) * 2 = 22 bytes are stored, the size the read test expects back.
    static LSTATUS SetSz(HKEY key, const std::u16string& name, const std::u16string& text) {
        return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * 2));
    }
    // Hands back the raw status instead of checking it, because some tests expect the write to be
    // refused, as on a read-only handle or a deleted key.
    static LSTATUS SetDword(HKEY key, const std::u16string& name, DWORD v) {
        return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    }
};

TEST_F(RegistryTest, ValuesKeepTypeAndBytesAndSurviveAFreshStart) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kw\\Print Driver Data");
    ASSERT_NE(key, nullptr);
    const BYTE binary[] = {0, 1, 2, 0xFF};
    // The length must be given, since the constructor would otherwise stop at the first null and
    // keep only "one". Nine units are 3 + 1 + 3 + 1 and the final null that ends the list, hence
    // the 18 bytes written below.
    const std::u16string multi(u"one\0two\0\0", 9);
    const std::u16string expand = u"%windir%\\x";
    ASSERT_EQ(SetSz(key, u"Name", u"Kw Printer"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Count", 42), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()), 18),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand.c_str()),
                             static_cast<DWORD>((expand.size() + 1) * 2)),
              ERROR_SUCCESS);
    // A null name addresses the key's default value. The 8 bytes are three letters and the null,
    // two bytes each.
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"def"), 8), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Another root and back: what is read comes from the files, as in a fresh process.
    {
        // While this object lives, its root is the current one, so the key just written must not
        // be found: data held for the first root may not leak into another.
        KwTest::ScopedMachine other;
        HKEY k;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kw", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    }
    // Must come before the reopen below, which would otherwise look in the wrong root.
    KwPlat::SetMachineRoot(machine_.Root());

    // The path differs in case from the one created, so this also checks that each part of a path
    // is matched without regard to case.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\kw\\print driver DATA", 0, KEY_READ, &key), ERROR_SUCCESS);
    struct Case {
        std::u16string name;
        DWORD type;
        // Expected data is kept as raw bytes with explicit lengths, because most rows contain
        // nulls that would cut a plain C string short. The number 42 is 2a 00 00 00, low byte
        // first.
        std::string bytes;
    } cases[] = {
        {u"name", REG_SZ, std::string(reinterpret_cast<const char*>(u"Kw Printer"), 22)},
        {u"COUNT", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {u"Blob", REG_BINARY, std::string("\0\1\2\xff", 4)},
        {u"list", REG_MULTI_SZ, std::string(reinterpret_cast<const char*>(multi.data()), 18)},
        {u"Path", REG_EXPAND_SZ, std::string(reinterpret_cast<const char*>(expand.c_str()), 22)},
        {u"", REG_SZ, std::string(reinterpret_cast<const char*>(u"def"), 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        DWORD type = 0, size = 0;
        // With no data buffer the call succeeds and reports only the type and the size needed,
        // which sizes the buffer for the next two reads.
        ASSERT_EQ(RegQueryValueExW(key, c.name.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.bytes.size());
        std::vector<BYTE> data(size + 4, 0xCC);
        // One byte short must fail and still report the full size. For "COUNT" the value goes in
        // as 3 and comes back as 4.
        DWORD small = size - 1;
        EXPECT_EQ(RegQueryValueExW(key, c.name.c_str(), nullptr, &type, data.data(), &small), ERROR_MORE_DATA);
        EXPECT_EQ(small, size);
        // The size parameter goes in as capacity and comes out as bytes used: for "COUNT" 8
        // becomes 4. The four spare bytes hold 0xCC so that an overrun shows.
        DWORD big = size + 4;
        ASSERT_EQ(RegQueryValueExW(key, c.name.c_str(), nullptr, &type, data.data(), &big), ERROR_SUCCESS);
        EXPECT_EQ(big, size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data()), size), c.bytes);
        EXPECT_EQ(data[size], 0xCC);  // nothing written past the value
    }
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    BYTE b;
    // A data buffer without a size pointer leaves the call no way to know its capacity, so it is
    // refused even though the value exists.
    EXPECT_EQ(RegQueryValueExW(key, u"Count", nullptr, nullptr, &b, nullptr), ERROR_INVALID_PARAMETER);
    // A key opened for reading refuses writes.
    EXPECT_EQ(SetDword(key, u"Count", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The first close ends the handle's life, so closing the same handle again must be reported
    // rather than accepted.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Every write lands whole: only the hive files (and their lock files) are left in the
    // registry folder.
    for (const auto& e : fs::directory_iterator(machine_.Root() + "/registry")) {
        EXPECT_TRUE(e.path().extension() == ".kwreg" || e.path().extension() == ".lock") << e.path();
    }
}

TEST_F(RegistryTest, NamesIgnoreCaseKeepSpellingAndEnumerateInCreationOrder) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
    // Each name is used for both a sub-key and a value: the two are separate lists, and neither
    // creation order is alphabetical, so a sorted enumeration would fail below.
    for (auto name : {u"Zeta", u"alpha", u"Mid"}) {
        HKEY sub = Create(key, name);
        RegCloseKey(sub);
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    }
    ASSERT_EQ(SetDword(key, u"ZETA", 2), ERROR_SUCCESS);  // same value, new data, same place
    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key, u"ALPHA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);

    std::vector<std::u16string> keys, values;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        // Reset on every pass, because the call overwrites it with the name's length without the
        // null. Left alone, "Zeta" would leave a capacity of 4 for the next name.
        DWORD cch = 64;
        LSTATUS s = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        // Any status other than success or the end of the list leaves the test here; the loop has
        // no other bound.
        ASSERT_EQ(s, ERROR_SUCCESS);
        EXPECT_EQ(cch, std::u16string(name).size());
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        DWORD cch = 64, type = 0, data = 0, cb = 4;
        LSTATUS s = RegEnumValueW(key, i, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &cb);
        if (s == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(s, ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_DWORD));
        // Turns the number into one digit, so this works only for data from 0 to 9: 2 gives
        // "Zeta=2".
        values.push_back(name + std::u16string(u"=") + char16_t(u'0' + data));
    }
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid"}));
    EXPECT_EQ(values, (std::vector<std::u16string>{u"Zeta=2", u"alpha=1", u"Mid=1"}));

    // Too small name buffers give ERROR_MORE_DATA (the name needs room for its null).
    WCHAR name[4];
    // "Zeta" needs 4 characters plus the null, so a capacity of 4 fails and 5 is the smallest that
    // succeeds.
    DWORD cch = 4;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = 5;
    WCHAR name5[5];
    EXPECT_EQ(RegEnumKeyExW(key, 0, name5, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // A value's data too small: ERROR_MORE_DATA with the size needed.
    WCHAR vname[16];
    DWORD vcch = 16, cb = 2;
    BYTE data[2];
    EXPECT_EQ(RegEnumValueW(key, 0, vname, &vcch, nullptr, nullptr, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 4u);

    DWORD subKeys = 0, maxSub = 0, nValues = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &nValues, &maxName, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // Longest names are counted in characters without the null, so "alpha" gives 5 and a caller
    // must add one for its buffer. The longest data is in bytes, 4 for a number.
    EXPECT_EQ(maxSub, 5u);
    EXPECT_EQ(nValues, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 4u);
    RegCloseKey(key);
}

// Names are found in either case in the letters Windows folds (Latin-1, Greek, Cyrillic), and
// only there: the division and multiplication signs stay two names.
TEST_F(RegistryTest, NamesFoldInEveryAlphabetAndNowhereElse) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Folding");
    const struct {
        const char16_t* stored;
        const char16_t* asked;
        bool same;
    } cases[] = {
        {u"Stra\u00dfe \u00e4\u00f6\u00fe", u"STRA\u00dfE \u00c4\u00d6\u00de", true},
        {u"\u03c3\u03bf\u03c6\u03af\u03b1", u"\u03a3\u039f\u03a6\u03af\u0391", true},
        {u"\u0434\u043e\u043c \u0451\u0436", u"\u0414\u041e\u041c \u0401\u0416", true},
        {u"a\u00f7b", u"A\u00d7B", false},
        {u"plain", u"plain ", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        ASSERT_EQ(SetDword(key, c.stored, 5), ERROR_SUCCESS);
        // The name is stored as a value and as a sub-key, so both lookups are held to the same
        // folding rule.
        HKEY sub = Create(key, c.stored);
        RegCloseKey(sub);
        DWORD value = 0, size = sizeof value;
        const LSTATUS read = RegQueryValueExW(key, c.asked, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        EXPECT_EQ(read == ERROR_SUCCESS, c.same) << "row " << row;
        HKEY opened = nullptr;
        const LSTATUS open = RegOpenKeyExW(key, c.asked, 0, KEY_READ, &opened);
        EXPECT_EQ(open == ERROR_SUCCESS, c.same) << "row " << row;
        if (open == ERROR_SUCCESS) RegCloseKey(opened);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
    // One call makes the whole chain, so the next Create opens an existing "Del" that already has
    // a child.
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Grandchild");
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, u"Software\\Del");
    ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_FILE_NOT_FOUND);

    // A key with sub-keys cannot be deleted on its own.
    EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_ACCESS_DENIED);
    // A path below the handle removes only its last part. "Child" stays, and can be deleted
    // afterwards because it is now empty.
    EXPECT_EQ(RegDeleteKeyW(key, u"child\\grandchild"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, u"Child\\Grandchild"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_SUCCESS);

    // A handle to a deleted key fails.
    HKEY tree = Create(key, u"Tree\\A\\B");
    ASSERT_EQ(SetDword(tree, u"x", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(key, u"TREE"), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(tree, u"x", 1), ERROR_KEY_DELETED);
    RegCloseKey(tree);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExW(key, u"Tree", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(key, u"Tree"), ERROR_FILE_NOT_FOUND);

    // RegDeleteTreeW without a sub-key empties the key but keeps it.
    HKEY c = Create(key, u"Sub");
    RegCloseKey(c);
    ASSERT_EQ(SetDword(key, u"w", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(key, nullptr), ERROR_SUCCESS);
    // Starts at 9 so that the zeros checked below can only come from the call.
    DWORD subKeys = 9, values = 9;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(key);

    // A path is relative to its root key and may not start with a backslash; that is a malformed
    // path, not a missing key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &gone), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, HivesAreSeparate) {
    HKEY a = Create(HKEY_CURRENT_USER, u"Software\\Same");
    RegCloseKey(a);
    HKEY b;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Same", 0, KEY_READ, &b), ERROR_FILE_NOT_FOUND);
    // The classes root is checked as a hive of its own, which does not show keys made under the
    // current user.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Software\\Same", 0, KEY_READ, &b), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\same", 0, KEY_READ, &b), ERROR_SUCCESS);
    RegCloseKey(b);
}

// Hives hold users' settings and scrambled secrets: every hive file, new or rewritten, and one
// left readable by others, is readable and writable by its owner only.
TEST_F(RegistryTest, HiveFilesAreReadableByTheOwnerOnly) {
    const fs::path folder = fs::path(machine_.Root()) / "registry";
    // Masks out everything but the permission bits, so the result can be compared for exact
    // equality with owner read and write.
    const auto mode = [](const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; };
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // Writing under each of the four roots makes each hive file exist, which the count of 4 below
    // relies on.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CLASSES_ROOT}) {
        HKEY key = Create(root, u"Software\\Kw");
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(SetSz(key, u"Password", u"scrambled"), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    size_t hives = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Beside each hive its lock file, which writers of other processes wait on.
        const bool hive = entry.path().extension() == ".kwreg";
        hives += hive ? 1 : 0;
        EXPECT_TRUE(hive || entry.path().extension() == ".lock") << entry.path() << ": no temporary file left";
        EXPECT_EQ(mode(entry.path()), ownerOnly) << entry.path();
    }
    EXPECT_EQ(hives, 4u) << "one file per hive";

    // A hive left readable by others (written before hives were kept private), found by a
    // process that has not read it yet: the same registry under a machine root of its own.
    KwTest::ScopedMachine older;
    fs::copy(folder, fs::path(older.Root()) / "registry");
    const fs::path user = fs::path(older.Root()) / "registry" / "HKEY_CURRENT_USER.kwreg";
    // Replaces the whole mode with 0644, and must come before the open, whose effect on the mode
    // is being tested.
    fs::permissions(user, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    HKEY key = nullptr;
    // Opening for reading is enough to tighten the file; no write is needed.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kw", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(mode(user), ownerOnly) << "a hive readable by others is closed when it is next opened";
}

}  // namespace
