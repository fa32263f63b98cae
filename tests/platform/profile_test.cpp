// INI profile functions: lookups, lists, truncation, writes, structures and file encodings.
#include <kwplat/control.h>
#include <kwplat/files.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testmachine.h"

namespace {

const char kIni[] =
    "; settings of the sample driver\r\n"
    "[Log]\r\n"
    "Log=0x10000000\r\n"
    "\r\n"
    "[DME,1]\r\n"
    "formdb.mode = 1 \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "; a comment inside\r\n"
    "[Other]\r\n"
    "a=1\r\n"
    "b=2\r\n";

const char16_t kPath[] = u"C:\\Drivers\\sample.cfg";

class ProfileTest : public KwTest::MachineTest {
protected:
    void SetUp() override { Write(kIni); }
    void Write(const std::string& bytes) { KwTest::WriteHostFile(KwPlat::MapPath(kPath), bytes); }
    std::string Read() { return KwTest::ReadHostFile(KwPlat::MapPath(kPath)); }

    std::u16string Get(LPCWSTR app, LPCWSTR key, LPCWSTR def = u"", DWORD size = 261) {
        std::vector<WCHAR> buf(size + 1, u'#');
        DWORD n = GetPrivateProfileStringW(app, key, def, buf.data(), size, kPath);
        return std::u16string(buf.data(), n);
    }
    // A double-NUL list as written into a buffer, with the result of the call.
    static std::u16string List(const std::vector<WCHAR>& buf, DWORD n) { return std::u16string(buf.data(), n + 1); }
};

TEST_F(ProfileTest, ReadsValuesIgnoringCaseBlanksAndQuotes) {
    struct Case {
        LPCWSTR app;
        LPCWSTR key;
        LPCWSTR def;
        std::u16string expected;
    } cases[] = {
        {u"Log", u"Log", u"0", u"0x10000000"},
        {u"LOG", u"log", u"0", u"0x10000000"},
        {u"dme,1", u"FORMDB.MODE", u"", u"1"},
        {u"DME,1", u"Quoted", u"", u"  spaced  "},
        {u"DME,1", u"Empty", u"def", u""},
        {u"DME,1", u"Missing", u"def  ", u"def"},  // trailing blanks of the default go
        {u"Nowhere", u"Log", u"d", u"d"},
        {u"Log", u"Missing", nullptr, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.app, c.key, c.def), c.expected) << std::string(c.key, c.key + 3);
    }
}

TEST_F(ProfileTest, ValueTruncationAndMissingFile) {
    WCHAR buf[5];
    EXPECT_EQ(GetPrivateProfileStringW(u"Log", u"Log", u"", buf, 5, kPath), 4u);
    EXPECT_EQ(std::u16string(buf), u"0x10");
    EXPECT_EQ(GetPrivateProfileStringW(u"Log", u"Log", u"", buf, 0, kPath), 0u);

    WCHAR def[16];
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringW(u"Log", u"Log", u"7", def, 16, u"C:\\none.ini"), 1u);
    EXPECT_EQ(std::u16string(def), u"7");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProfileTest, EnumeratesSectionsKeysAndLines) {
    std::vector<WCHAR> buf(100, u'#');
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"", buf.data(), 100, kPath);
    EXPECT_EQ(List(buf, n), std::u16string(u"Log\0DME,1\0Other\0\0", 17));
    n = GetPrivateProfileSectionNamesW(buf.data(), 100, kPath);
    EXPECT_EQ(List(buf, n), std::u16string(u"Log\0DME,1\0Other\0\0", 17));

    n = GetPrivateProfileStringW(u"dme,1", nullptr, u"", buf.data(), 100, kPath);
    EXPECT_EQ(List(buf, n), std::u16string(u"formdb.mode\0Quoted\0Empty\0NoEquals\0\0", 35));

    n = GetPrivateProfileSectionW(u"Other", buf.data(), 100, kPath);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(List(buf, n), std::u16string(u"a=1\0b=2\0\0", 9));

    n = GetPrivateProfileSectionW(u"Nowhere", buf.data(), 100, kPath);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(ProfileTest, ListsThatDoNotFitEndWithTwoNuls) {
    struct Case {
        DWORD size;
        DWORD result;
        std::u16string content;
    } cases[] = {
        {8, 6, std::u16string(u"Log\0DM\0\0", 8)},
        {4, 2, std::u16string(u"Lo\0\0", 4)},
        {17, 16, std::u16string(u"Log\0DME,1\0Other\0\0", 17)},
        {16, 14, std::u16string(u"Log\0DME,1\0Othe\0\0", 16)},
    };
    for (const auto& c : cases) {
        std::vector<WCHAR> buf(c.size, u'#');
        EXPECT_EQ(GetPrivateProfileSectionNamesW(buf.data(), c.size, kPath), c.result) << c.size;
        EXPECT_EQ(std::u16string(buf.data(), c.size), c.content) << c.size;
    }
}

TEST_F(ProfileTest, AnsiSectionReadTakesAnAnsiPath) {
    Write("[DEFAULT]\r\nDuplex.enforced=2\r\nColorMode.default=gray\r\n");
    std::vector<char> buf(100, '#');
    DWORD n = GetPrivateProfileSectionA("default", buf.data(), 100, "C:\\Drivers\\sample.cfg");
    EXPECT_EQ(std::string(buf.data(), n + 1), std::string("Duplex.enforced=2\0ColorMode.default=gray\0\0", 42));
    std::vector<char> small(10, '#');
    EXPECT_EQ(GetPrivateProfileSectionA("DEFAULT", small.data(), 10, "C:\\Drivers\\sample.cfg"), 8u);
    EXPECT_EQ(std::string(small.data(), 10), std::string("Duplex.e\0\0", 10));
}

TEST_F(ProfileTest, ReadsIntegers) {
    Write("[N]\r\ndec=10\r\nhex=0x1F\r\nneg=-5\r\ntail=12abc\r\nempty=\r\nword=abc\r\n");
    struct Case {
        LPCWSTR key;
        UINT expected;
    } cases[] = {{u"dec", 10}, {u"hex", 31},    {u"neg", static_cast<UINT>(-5)}, {u"tail", 12}, {u"empty", 77},
                 {u"word", 0}, {u"missing", 77}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 77, kPath), c.expected) << std::string(c.key, c.key + 3);
    }
}

TEST_F(ProfileTest, WritesKeepOtherLinesAndLandWhole) {
    EXPECT_TRUE(WritePrivateProfileStringW(u"dme,1", u"FORMDB.MODE", u"2", kPath));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Log", u"Extra", u"x y", kPath));
    EXPECT_TRUE(WritePrivateProfileStringW(u"New", u"k", u"v", kPath));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Other", u"a", nullptr, kPath));       // deletes the key
    EXPECT_TRUE(WritePrivateProfileStringW(u"Other", u"absent", nullptr, kPath));  // nothing to delete
    EXPECT_EQ(Read(),
              "; settings of the sample driver\r\n"
              "[Log]\r\n"
              "Log=0x10000000\r\n"
              "Extra=x y\r\n"
              "\r\n"
              "[DME,1]\r\n"
              "formdb.mode=2\r\n"
              "Quoted=\"  spaced  \"\r\n"
              "Empty=\r\n"
              "NoEquals\r\n"
              "; a comment inside\r\n"
              "[Other]\r\n"
              "b=2\r\n"
              "[New]\r\n"
              "k=v\r\n");
    EXPECT_TRUE(WritePrivateProfileStringW(u"DME,1", nullptr, nullptr, kPath));  // deletes the section
    EXPECT_EQ(Get(u"DME,1", u"formdb.mode", u"gone"), u"gone");
    EXPECT_EQ(Get(u"Other", u"b"), u"2");
    // Only the file itself is left in the folder: no temporary files.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(KwPlat::MapPath(u"C:\\Drivers"))) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(ProfileTest, NewFilesAreAnsiAndNeedTheirFolder) {
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"caf\u00E9", u"C:\\Drivers\\new.ini"));
    EXPECT_EQ(KwTest::ReadHostFile(KwPlat::MapPath(u"C:\\Drivers\\new.ini")), "[S]\r\nk=caf\xE9\r\n");
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\NoFolder\\new.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    WCHAR unwritten[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"none", unwritten, 16, u"C:\\NoFolder\\new.ini"), 4u);
    // A bare name lies in the Windows folder.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Windows\\bare.ini"), "[S]\r\nk=win\r\n");
    WCHAR buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buf, 16, u"bare.ini"), 3u);
    EXPECT_EQ(std::u16string(buf), u"win");
}

TEST_F(ProfileTest, Utf16FilesStayUtf16) {
    std::u16string text = u"[Sec]\r\nname=\u65E5\u672C\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    Write(bytes);
    EXPECT_EQ(Get(u"sec", u"NAME"), u"\u65E5\u672C");
    EXPECT_TRUE(WritePrivateProfileStringW(u"Sec", u"more", u"\u00FC", kPath));
    std::string after = Read();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Get(u"Sec", u"more"), u"\u00FC");
    EXPECT_EQ(Get(u"Sec", u"name"), u"\u65E5\u672C");
}

TEST_F(ProfileTest, AnsiFilesUseTheAnsiCodePage) {
    Write("[S]\r\nk=caf\xE9\r\nh=\xB1\r\n");
    EXPECT_EQ(Get(u"S", u"k"), u"caf\u00E9");
    EXPECT_EQ(Get(u"S", u"h"), u"\u00B1");
    // Read in the code page of the moment, whatever was read before.
    KwPlat::SetAnsiCodePage(932);
    EXPECT_EQ(Get(u"S", u"h"), u"\uFF71");
    KwPlat::SetAnsiCodePage(1252);
}

TEST_F(ProfileTest, ReplacesAndDeletesSections) {
    EXPECT_TRUE(WritePrivateProfileSectionW(u"other", u"x=1\0y=2\0", kPath));
    EXPECT_EQ(Get(u"Other", u"a", u"none"), u"none");
    EXPECT_EQ(Get(u"Other", u"y"), u"2");
    EXPECT_TRUE(WritePrivateProfileSectionW(u"Fresh", u"k=v\0", kPath));
    EXPECT_EQ(Get(u"Fresh", u"k"), u"v");
    EXPECT_TRUE(WritePrivateProfileSectionW(u"Fresh", nullptr, kPath));
    EXPECT_EQ(Get(u"Fresh", u"k", u"gone"), u"gone");
    EXPECT_EQ(Get(u"Log", u"Log"), u"0x10000000");
}

TEST_F(ProfileTest, BlanksAroundANameAreNotPartOfIt) {
    // A header's or a key's name is read without the blanks around it, so a name given with
    // blanks names the same section or key: what is written under it is found again, and a
    // second write changes the first instead of adding a section.
    EXPECT_TRUE(WritePrivateProfileStringW(u"A ", u"k", u"1", kPath));
    EXPECT_TRUE(WritePrivateProfileStringW(u" A", u" k ", u"2", kPath));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Log\t", u"Extra ", u"x", kPath));
    EXPECT_TRUE(WritePrivateProfileSectionW(u" Fresh ", u"f=3\0", kPath));
    struct Case {
        LPCWSTR app;
        LPCWSTR key;
        std::u16string expected;
    } cases[] = {
        {u"A", u"k", u"2"},          {u"A ", u"k", u"2"},     {u" a ", u"K ", u"2"},
        {u"Log", u"Extra", u"x"},    {u"LOG ", u"Log", u"0x10000000"},
        {u"Fresh", u"f", u"3"},      {u"Fresh ", u" f", u"3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.app, c.key, u"none"), c.expected) << std::string(c.app, c.app + 3);
    }
    const std::string file = Read();
    EXPECT_EQ(file.substr(file.find("b=2\r\n") + 5), "[A]\r\nk=2\r\n[Fresh]\r\nf=3\r\n");
    EXPECT_NE(file.find("Log=0x10000000\r\nExtra=x\r\n"), std::string::npos);
    std::vector<WCHAR> lines(32, u'#');
    const DWORD n = GetPrivateProfileSectionW(u"A ", lines.data(), 32, kPath);
    EXPECT_EQ(List(lines, n), std::u16string(u"k=2\0\0", 5));
    EXPECT_TRUE(WritePrivateProfileStringW(u" A ", nullptr, nullptr, kPath));
    EXPECT_EQ(Get(u"A", u"k", u"gone"), u"gone");
}

TEST_F(ProfileTest, StructuresRoundTripWithChecksum) {
    struct Sample {
        uint32_t a;
        uint16_t b;
        uint8_t c;
    };
    Sample in;
    std::memset(&in, 0, sizeof in);  // the padding byte too: every byte is written
    in.a = 0x01020304;
    in.b = 0xABCD;
    in.c = 0xFF;
    ASSERT_TRUE(WritePrivateProfileStructW(u"S", u"data", &in, sizeof in, kPath));
    // Bytes in hex, then their sum modulo 256.
    std::u16string value = Get(u"S", u"data");
    EXPECT_EQ(value.size(), (sizeof in + 1) * 2);
    EXPECT_EQ(value.substr(0, 8), u"04030201");
    Sample out{};
    EXPECT_TRUE(GetPrivateProfileStructW(u"S", u"data", &out, sizeof out, kPath));
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    Sample other{};
    EXPECT_FALSE(GetPrivateProfileStructW(u"S", u"data", &other, sizeof other - 1, kPath));  // wrong size
    std::u16string broken = value;
    broken.back() = broken.back() == u'0' ? u'1' : u'0';
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"data", broken.c_str(), kPath));
    EXPECT_FALSE(GetPrivateProfileStructW(u"S", u"data", &other, sizeof other, kPath));  // checksum
    EXPECT_EQ(other.a, 0u);
    EXPECT_FALSE(GetPrivateProfileStructW(u"S", u"missing", &other, sizeof other, kPath));

    BYTE two[2] = {0x10, 0xF5};
    ASSERT_TRUE(WritePrivateProfileStructW(u"S", u"two", two, 2, kPath));
    EXPECT_EQ(Get(u"S", u"two"), u"10F505");
}

// A command reads and writes many values of one file: the file is parsed once while it stays
// as this process read or wrote it, and what is read back is what the file holds, however it
// was changed since.
TEST_F(ProfileTest, AFileIsParsedOnceWhileUnchangedAndEveryChangeIsSeen) {
    const std::string host = KwPlat::MapPath(kPath);
    Write("[S]\r\nk=1\r\n");
    const unsigned long parses = KwPlat::GetProfileFileParses();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Get(u"S", u"k"), u"1");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"2", kPath));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"j", u"3", kPath));
    ASSERT_TRUE(WritePrivateProfileStringW(u"T", u"k", u"4", kPath));
    EXPECT_EQ(Get(u"S", u"k"), u"2");
    EXPECT_EQ(Get(u"s", u"J"), u"3");
    EXPECT_EQ(Get(u"T", u"k"), u"4");
    EXPECT_EQ(KwPlat::GetProfileFileParses(), parses + 1) << "parsed once for all these reads and writes";

    // Written values read back as the file holds them: a line break starts a line, and a
    // character the ANSI code page lacks comes back as that code page gives it.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"a\r\nb=c", kPath));
    EXPECT_EQ(Get(u"S", u"k"), u"a");
    EXPECT_EQ(Get(u"S", u"b"), u"c");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u65E5", kPath));
    const std::string bytes = Read();
    const size_t at = bytes.find("k=");
    ASSERT_NE(at, std::string::npos);
    const std::string stored = bytes.substr(at + 2, bytes.find('\r', at) - at - 2);
    ASSERT_NE(stored, "");
    WCHAR expected[8] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, stored.c_str(), -1, expected, 8), 0);
    EXPECT_EQ(Get(u"S", u"k"), std::u16string(expected));

    // Changed by other means: in place at once with the same size, in place with the same size
    // and its time set back once the time seen is old, replaced by another file, removed.
    const std::string same = "[S]\r\nk=1\r\n";
    Write(same);
    EXPECT_EQ(Get(u"S", u"k"), u"1");
    Write("[S]\r\nk=5\r\n");
    EXPECT_EQ(Get(u"S", u"k"), u"5") << "rewritten in place at once";
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    struct stat seen {};
    ASSERT_EQ(stat(host.c_str(), &seen), 0);
    EXPECT_EQ(Get(u"S", u"k"), u"5");
    Write("[S]\r\nk=6\r\n");
    const struct timespec times[2] = {seen.st_atim, seen.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    struct stat now {};
    ASSERT_EQ(stat(host.c_str(), &now), 0);
    ASSERT_EQ(now.st_ino, seen.st_ino);
    ASSERT_EQ(now.st_size, seen.st_size);
    EXPECT_EQ(Get(u"S", u"k"), u"6") << "rewritten in place with the time seen";
    KwTest::WriteHostFile(host + ".new", "[S]\r\nk=7\r\n");
    ASSERT_EQ(std::rename((host + ".new").c_str(), host.c_str()), 0);
    EXPECT_EQ(Get(u"S", u"k"), u"7") << "replaced";
    std::filesystem::remove(host);
    SetLastError(0);
    EXPECT_EQ(Get(u"S", u"k", u"gone"), u"gone");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Writes held back land in one write of the file at their end, the file then as the same writes
// made one by one leave it: reads in this process see each write at once, the file holds none of
// them before the end; a write whose folder is missing fails at once.
TEST_F(ProfileTest, HeldWritesAreSeenAtOnceAndWrittenTogetherAtTheirEnd) {
    const char16_t kCopy[] = u"C:\\Drivers\\copy.cfg";
    KwTest::WriteHostFile(KwPlat::MapPath(kCopy), kIni);
    const auto writes = [](LPCWSTR file) {
        for (int i = 0; i < 50; ++i) {
            const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                                       std::u16string(1, static_cast<char16_t>(u'0' + i / 10));
            if (!WritePrivateProfileStringW(u"Held", key.c_str(), u"v", file)) return false;
        }
        return WritePrivateProfileStringW(u"log", u"LOG", u"0x1", file) &&
               WritePrivateProfileStringW(u"Other", nullptr, nullptr, file) &&
               WritePrivateProfileSectionW(u"DME,1", u"x=\u00E9\0", file);
    };
    ASSERT_TRUE(writes(kCopy));
    const std::string before = Read();
    {
        KwPlat::ProfileWrites held;
        ASSERT_TRUE(writes(kPath));
        EXPECT_EQ(Get(u"held", u"K94"), u"v");
        EXPECT_EQ(Get(u"Log", u"Log"), u"0x1");
        EXPECT_EQ(Get(u"Other", u"a", u"gone"), u"gone");
        EXPECT_EQ(Get(u"DME,1", u"x"), u"\u00E9");
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\NoFolder\\new.ini"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(Read(), before);
        EXPECT_TRUE(held.End());
    }
    EXPECT_EQ(Read(), KwTest::ReadHostFile(KwPlat::MapPath(kCopy)));
    EXPECT_NE(Read().find("[Held]\r\nk00=v\r\n"), std::string::npos);
}

// A saved-settings export may hold up to 1 MB of one-line sections: reading each of them in
// turn, as an import does, costs one parse of the file, not one a section.
TEST_F(ProfileTest, ReadingEverySectionOfALargeFileParsesItOnce) {
    std::string text;
    int sections = 0;
    while (text.size() < (1u << 20) - 32) {
        text += "[F" + std::to_string(sections++) + "]\r\nKeyword=On\r\n";
    }
    Write(text);
    const unsigned long parses = KwPlat::GetProfileFileParses();
    std::vector<WCHAR> buffer(text.size() + 2);
    const DWORD listed = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), kPath);
    std::vector<std::u16string> names;
    for (size_t i = 0; i < listed; i += names.back().size() + 1) names.emplace_back(buffer.data() + i);
    ASSERT_EQ(names.size(), static_cast<size_t>(sections));
    size_t read = 0;
    for (const std::u16string& name : names) {
        const DWORD n = GetPrivateProfileSectionW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), kPath);
        read += std::u16string(buffer.data(), n) == std::u16string(u"Keyword=On\0", 11);
    }
    EXPECT_EQ(read, names.size());
    EXPECT_EQ(KwPlat::GetProfileFileParses(), parses + 1);
}

}  // namespace
