// Environment expansion, Windows and shell folders, folder creation and command-line splitting.
#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "testmachine.h"

namespace {

// Each test starts and ends with the default environment and ends with the initial command line,
// which an empty string brings back. Both settings outlive a test, so without this a removed TMP
// would reach the next one.
class ShellTest : public KwTest::MachineTest {
protected:
    void SetUp() override { KwPlat::ResetEnvironment(); }
    void TearDown() override {
        KwPlat::ResetEnvironment();
        KwPlat::SetCommandLine(u"");
    }

    // The API's count includes the NUL, so the text is n - 1 units long: C:\Windows comes back as
    // 11 for 10 characters. A count of 0, or one above MAX_PATH, means the buffer holds no result;
    // the marker text then makes the caller's comparison fail.
    static std::u16string Expand(const std::u16string& text) {
        WCHAR buf[MAX_PATH];
        DWORD n = ExpandEnvironmentStringsW(text.c_str(), buf, MAX_PATH);
        EXPECT_GT(n, 0u);
        return n > 0 && n <= MAX_PATH ? std::u16string(buf, n - 1) : u"<failed>";
    }
    // Asks the host's file system through the mapped path, so the answer does not rest on the file
    // calls under test.
    static bool IsFolder(const std::u16string& path) {
        struct stat st {};
        return stat(KwPlat::MapPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // Gives an empty list when the API returns null. The array must end with a null pointer after
    // the last argument. One LocalFree releases the array and its strings together, so the
    // arguments are copied out before it.
    static std::vector<std::u16string> Split(const std::u16string& line) {
        int argc = -1;
        LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
        std::vector<std::u16string> out;
        if (!argv) return out;
        for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
        EXPECT_EQ(argv[argc], nullptr);
        EXPECT_EQ(LocalFree(argv), nullptr);
        return out;
    }
};

// Names match in any case. A name that is not set keeps its percent signs, and a lone percent sign
// or a pair with nothing between is plain text.
TEST_F(ShellTest, ExpandsKnownVariablesAndKeepsUnknownOnes) {
    struct Case {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"%TMP%\\", u"C:\\Windows\\Temp\\"},
        {u"%TEMP%\\", u"C:\\Windows\\Temp\\"},
        {u"%windir%\\", u"C:\\Windows\\"},
        {u"%WINDIR%|%SystemRoot%", u"C:\\Windows|C:\\Windows"},
        {u"%NOSUCH%\\x", u"%NOSUCH%\\x"},
        {u"100%", u"100%"},
        {u"%%", u"%%"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(Expand(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

TEST_F(ShellTest, ExpansionSizeRules) {
    // The result counts the NUL; a short buffer gets nothing and learns the size.
    WCHAR buf[8] = u"xxxxxxx";
    // C:\Windows needs 11 units with its NUL and the buffer has 8, so the first x must survive.
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", buf, 8), 11u);
    EXPECT_EQ(buf[0], u'x');
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", nullptr, 0), 11u);

    WCHAR path[MAX_PATH];
    EXPECT_TRUE(ExpandEnvironmentStringsForUserW(nullptr, u"%TMP%\\", path, MAX_PATH));
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\Temp\\");
    SetLastError(0);
    // This form does not answer with the size: 17 units do not fit into 5, so it fails and sets an
    // error code.
    EXPECT_FALSE(ExpandEnvironmentStringsForUserW(nullptr, u"%TMP%\\", path, 5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(ShellTest, EnvironmentVariablesCanBeChanged) {
    // A null value removes the variable, so Expand leaves the name as written and the lookup finds
    // nothing.
    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", nullptr));
    EXPECT_EQ(Expand(u"%TMP%\\"), u"%TMP%\\");
    WCHAR buf[64];
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(u"tmp", buf, 64), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

    ASSERT_TRUE(SetEnvironmentVariableW(u"KwVar", u"value"));
    // Success gives the length without the NUL, 5 for "value". With a buffer of 5 the NUL has no
    // room and the answer is 6, so a caller tells the two apart by comparing the result with the
    // buffer size.
    EXPECT_EQ(GetEnvironmentVariableW(u"KWVAR", buf, 64), 5u);
    EXPECT_EQ(std::u16string(buf), u"value");
    EXPECT_EQ(GetEnvironmentVariableW(u"KWVAR", buf, 5), 6u);  // too small: the size with the NUL
    EXPECT_EQ(Expand(u"[%kwvar%]"), u"[value]");
    // The equals sign separates name from value in an environment entry, so a name cannot contain
    // one.
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    KwPlat::ResetEnvironment();
    EXPECT_EQ(Expand(u"%TMP%"), u"C:\\Windows\\Temp");
}

TEST_F(ShellTest, WindowsFolders) {
    WCHAR buf[MAX_PATH];
    // On success the NUL is not counted here, unlike in ExpandEnvironmentStringsW: 10 for
    // C:\Windows and 19 for C:\Windows\System32.
    EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
    EXPECT_EQ(GetWindowsDirectoryW(buf, 10), 11u);  // no room for the NUL
    EXPECT_EQ(GetSystemWindowsDirectoryW(buf, MAX_PATH), 10u);
    EXPECT_EQ(GetSystemDirectoryW(buf, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\System32");
}

TEST_F(ShellTest, KnownFoldersExistWhenAsked) {
    WCHAR user[64];
    // The expected paths are built from USERPROFILE, so the cases hold for whatever user name the
    // machine has.
    ASSERT_GT(GetEnvironmentVariableW(u"USERPROFILE", user, 64), 0u);
    const std::u16string profile = user;
    struct Case {
        int csidl;
        std::u16string path;
    } cases[] = {
        {CSIDL_APPDATA, profile + u"\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, profile + u"\\AppData\\Local"},
        {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
        {CSIDL_WINDOWS, u"C:\\Windows"},
        {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
        {CSIDL_PERSONAL, profile + u"\\Documents"},
        {CSIDL_PROFILE, profile},
        {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
    };
    for (const auto& c : cases) {
        WCHAR buf[MAX_PATH] = {};
        EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, buf), S_OK) << c.csidl;
        EXPECT_EQ(std::u16string(buf), c.path) << c.csidl;
        // The folder must exist in every case, although just one row passes CSIDL_FLAG_CREATE.
        // That flag is combined with the folder number and must not disturb the lookup.
        EXPECT_TRUE(IsFolder(c.path)) << c.csidl;
    }
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, buf), E_INVALIDARG);
}

TEST_F(ShellTest, CreatesFolderTrees) {
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\DEBUG_LOG\\WIN2000", nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(IsFolder(u"C:\\DEBUG_LOG\\WIN2000"));
    // Other case and a trailing backslash still name the folder created above.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"c:\\debug_log\\win2000\\", nullptr), ERROR_ALREADY_EXISTS);
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Blocked"), "a file");
    // A file in the way gives two different errors: ERROR_FILE_EXISTS when it is the last part of
    // the path, ERROR_PATH_NOT_FOUND when it stands where a parent folder should be.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Blocked", nullptr), ERROR_FILE_EXISTS);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Blocked\\Below", nullptr), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // The path must be absolute; it is not resolved against the current directory.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\dir", nullptr), ERROR_BAD_PATHNAME);
    // 3 + 300 characters are more than MAX_PATH, which is 260.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, (u"C:\\" + std::u16string(300, u'a')).c_str(), nullptr),
              ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(ShellTest, SplitsCommandLinesByWindowsRules) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"prog.exe a b", {u"prog.exe", u"a", u"b"}},
        {u"\"C:\\Program Files\\x.exe\" \"a b\" c", {u"C:\\Program Files\\x.exe", u"a b", u"c"}},
        {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},          // 2n+1 backslashes + quote: n backslashes and a quote
        {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},        // 2n backslashes + quote: n backslashes, quoting starts
        {u"p a\\b\\\\ c", {u"p", u"a\\b\\\\", u"c"}},  // backslashes before no quote stay
        {u"p \"\" x", {u"p", u"", u"x"}},
        {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
        {u"p\ta\t\tb   ", {u"p", u"a", u"b"}},
        {u"C:\\dir\\p.exe\\\" a", {u"C:\\dir\\p.exe\\\"", u"a"}},  // the program name has no escapes
    };
    // The row with "" shows that an empty pair of quotes still makes an argument, and the one with
    // a""b that a doubled quote inside quotes gives one quote mark.
    for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.args) << std::string(c.line.begin(), c.line.end());

    std::vector<std::u16string> self = Split(u"");
    ASSERT_EQ(self.size(), 1u);  // the program's own file name
    EXPECT_FALSE(self[0].empty());
    int argc = 0;
    EXPECT_EQ(CommandLineToArgvW(u"x", nullptr), nullptr);
    LPWSTR* argv = CommandLineToArgvW(u"x", &argc);
    EXPECT_EQ(argc, 1);
    LocalFree(argv);
}

TEST_F(ShellTest, CommandLineIsSettable) {
    std::u16string initial = GetCommandLineW();
    EXPECT_FALSE(initial.empty());
    LPWSTR before = GetCommandLineW();
    KwPlat::SetCommandLine(u"C:\\Windows\\splwow64.exe -Embedding");
    EXPECT_EQ(std::u16string(GetCommandLineW()), u"C:\\Windows\\splwow64.exe -Embedding");
    EXPECT_EQ(std::u16string(before), initial);  // a pointer handed out earlier stays readable
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    ASSERT_EQ(argc, 2);
    EXPECT_EQ(std::u16string(argv[0]), u"C:\\Windows\\splwow64.exe");
    LocalFree(argv);
    // An empty string brings back the initial command line instead of leaving an empty one.
    KwPlat::SetCommandLine(u"");
    EXPECT_EQ(std::u16string(GetCommandLineW()), initial);
}

}  // namespace
