// Writing a per-user value that the key already holds leaves the user's hive file as it is;
// every real change (other bytes, other length, other type, a new name) is still written.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/userregistry.h"
#include "testmachine.h"

namespace {

using Kwpf::CCurrentUserRegAccess;

const char16_t kKey[] = u"Software\\KW Rewrite Test";

// Tells a skipped write from a real one by looking at the hive file on disk, since the write
// methods return true in both cases.
class UserRegistryRewriteTest : public KwTest::MachineTest {
protected:
    // Identity of the hive file: a write replaces the file, so a new inode or time shows it.
    static std::string HiveIdentity() {
        struct stat st {};
        const std::string path = KwPlat::GetMachineRoot() + "/registry/HKEY_CURRENT_USER.kwreg";
        // Before the first write there may be no file; the fixed text then differs from any later
        // identity.
        if (stat(path.c_str(), &st) != 0) return "(none)";
        // Joins inode, size and modification time down to the nanosecond, so two writes within one
        // second can still be told apart.
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
};

TEST_F(UserRegistryRewriteTest, UnchangedValuesAreNotWrittenAgain) {
    CCurrentUserRegAccess access(kKey);
    const std::vector<BYTE> bytes{1, 2, 3, 0};
    ASSERT_TRUE(access.WriteBinary(u"Bin", bytes.data(), static_cast<DWORD>(bytes.size())));
    // A zero-length value is covered too: writing it again must be recognised as no change,
    // although there are no bytes to compare.
    ASSERT_TRUE(access.WriteBinary(u"Empty", nullptr, 0));
    ASSERT_TRUE(access.WriteDword(u"Dword", 7));
    ASSERT_TRUE(access.WriteString(u"Text", u"abc"));
    ASSERT_TRUE(access.WriteMultiString(u"Multi", {u"a", u"b"}));
    // Taken after the first round, which creates the values, so only the repeated writes below can
    // alter it.
    const std::string before = HiveIdentity();

    EXPECT_TRUE(access.WriteBinary(u"Bin", bytes.data(), static_cast<DWORD>(bytes.size())));
    EXPECT_TRUE(access.WriteBinary(u"Empty", nullptr, 0));
    EXPECT_TRUE(access.WriteDword(u"Dword", 7));
    EXPECT_TRUE(access.WriteString(u"Text", u"abc"));
    EXPECT_TRUE(access.WriteMultiString(u"Multi", {u"a", u"b"}));
    EXPECT_EQ(before, HiveIdentity());
}

TEST_F(UserRegistryRewriteTest, EveryRealChangeIsWrittenAndReadBack) {
    // One step of the table: write makes the change, and check reads it back through the same
    // access object.
    struct Change {
        const char* name;
        std::function<bool(CCurrentUserRegAccess&)> write;
        std::function<bool(CCurrentUserRegAccess&)> check;
    };
    // Same length as the stored value and different only in the third byte, 4 instead of 3.
    const std::vector<BYTE> other{1, 2, 4, 0};
    // The steps share one key, so this one meets the {1, 2, 4, 0} left by the step before it, not
    // the first value.
    const std::vector<BYTE> longer{1, 2, 3, 0, 0};
    const Change changes[] = {
        {"other bytes", [&](auto& a) { return a.WriteBinary(u"Bin", other.data(), 4); },
         [&](auto& a) {
             std::vector<BYTE> read(8);
             DWORD size = 8;
             // The size goes in as the buffer's 8 bytes and comes back as the 4 that are stored.
             return a.ReadBinary(u"Bin", read.data(), size) && size == 4 && read[2] == 4;
         }},
        {"longer", [&](auto& a) { return a.WriteBinary(u"Bin", longer.data(), 5); },
         [&](auto& a) {
             std::vector<BYTE> read(8);
             DWORD size = 8;
             return a.ReadBinary(u"Bin", read.data(), size) && size == 5;
         }},
        {"other type, same bytes", [&](auto& a) { return a.WriteDword(u"Text", 0x00620061); },
         [&](auto& a) {
             // In little-endian order 0x00620061 is 61 00 62 00, the UTF-16 letters "ab". The
             // stored string starts with the same four bytes, so the type has to count as well.
             DWORD value = 0;
             return a.ReadDword(u"Text", value) && value == 0x00620061;
         }},
        {"other dword", [&](auto& a) { return a.WriteDword(u"Dword", 8); },
         [&](auto& a) {
             DWORD value = 0;
             return a.ReadDword(u"Dword", value) && value == 8;
         }},
        {"new name", [&](auto& a) { return a.WriteString(u"New", u"abc"); },
         [&](auto& a) {
             // No earlier step uses this name, so the write has no old value to compare with.
             std::u16string value;
             return a.ReadString(u"New", value) && value == u"abc";
         }},
    };
    CCurrentUserRegAccess access(kKey);
    const std::vector<BYTE> bytes{1, 2, 3, 0};
    // Sets the starting values that the steps then change.
    ASSERT_TRUE(access.WriteBinary(u"Bin", bytes.data(), 4));
    ASSERT_TRUE(access.WriteDword(u"Dword", 7));
    ASSERT_TRUE(access.WriteString(u"Text", u"ab"));  // "a", "b", NUL: 6 bytes
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Taken anew for each step; one identity from before the loop would let the first change
        // hide a later write that never happened.
        const std::string before = HiveIdentity();
        ASSERT_TRUE(change.write(access));
        EXPECT_NE(before, HiveIdentity());
        // A changed file alone does not prove the right content, so the value is read back too.
        EXPECT_TRUE(change.check(access));
    }
}

}  // namespace
