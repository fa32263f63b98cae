// Path mapping and the file functions of the stand-in Windows.
#include <kwplat/control.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

namespace fs = std::filesystem;

// Makes a path printable in a failure message by keeping the low byte of each unit, which is exact
// for the ASCII paths passed here but not for other text. The text must be non-null and end in a
// zero.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

// Most tests here work from two sides: they prepare or inspect files directly on the host through
// Host, and use the Windows functions on the same files through a Windows path. A mistake in one
// view then shows up in the other.
class FilesTest : public KwTest::MachineTest {
protected:
    // The first folder of rel is the drive in lower case, so "c/f.txt" is the host side of
    // C:\f.txt.
    std::string Host(const std::string& rel) { return machine_.Root() + "/" + rel; }

    // Fixes the security, attribute and template arguments. Tests that need the read-only
    // attribute or the reparse-point flag call CreateFileW themselves.
    HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition) {
        return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // Reads from the handle's current position, not from the start, in pieces of up to 1000 bytes.
    // A failed read ends the loop just as the end of the file does, so a failure shows up as text
    // that is too short.
    static std::string ReadAll(HANDLE h) {
        std::string out;
        char buf[1000];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
        return out;
    }
};

// The rows show the folding of the text itself. A path without a drive lands on C, the drive
// letter becomes lower case while "Data" keeps its capital, and ".." removes the folder before it:
// a, ., b, .., c leaves a/c. At the top of the drive ".." has nothing left to remove, so a path
// cannot climb out of the drive's folder.
TEST_F(FilesTest, MapPathFoldsDrivesSeparatorsAndDots) {
    const std::string r = machine_.Root();
    struct Case {
        std::u16string windows;
        std::string host;
    } cases[] = {
        {u"C:\\a\\b", r + "/c/a/b"},
        {u"c:/a/b", r + "/c/a/b"},
        {u"D:\\Data\\x.txt", r + "/d/Data/x.txt"},
        {u"relative\\x", r + "/c/relative/x"},
        {u"\\Windows\\Temp", r + "/c/Windows/Temp"},
        {u"\\\\?\\C:\\long\\path", r + "/c/long/path"},
        {u"C:\\a\\.\\b\\..\\c", r + "/c/a/c"},
        {u"C:\\..\\..\\escape", r + "/c/escape"},
        {u"C:\\a\\\\b\\", r + "/c/a/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KwPlat::MapPath(c.windows), c.host) << std::string(c.windows.begin(), c.windows.end());
        // MapPathAsWritten has to agree with MapPath here, since these rows need no change of case
        // to match an entry on disk.
        EXPECT_EQ(KwPlat::MapPathAsWritten(c.windows), c.host) << std::string(c.windows.begin(), c.windows.end());
    }
}

TEST_F(FilesTest, MapPathFindsExistingEntriesIgnoringCase) {
    KwTest::WriteHostFile(Host("c/Program Files/KwPf/Model.GPD"), "data");
    EXPECT_EQ(KwPlat::MapPath(u"c:\\PROGRAM FILES\\kwpf\\model.gpd"), Host("c/Program Files/KwPf/Model.GPD"));
    // A missing tail keeps its spelling below the last folder found.
    EXPECT_EQ(KwPlat::MapPath(u"C:\\program files\\KWPF\\New\\File.txt"), Host("c/Program Files/KwPf/New/File.txt"));
    // Opens the file under yet another spelling, which shows that CreateFileW finds names the way
    // MapPath does.
    HANDLE h = Open(u"C:\\program files\\KWPF\\MODEL.gpd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(h), "data");
    EXPECT_TRUE(CloseHandle(h));
}

// A path spelled as it exists maps to itself at once; others are found folder by folder.
TEST_F(FilesTest, MapPathTakesTheExactSpellingBeforeACaseVariant) {
    // Two files whose paths differ only in case can exist side by side only on a case-sensitive
    // host. Their different contents tell later which of them was opened.
    KwTest::WriteHostFile(Host("c/Data/Same.txt"), "upper");
    KwTest::WriteHostFile(Host("c/data/same.txt"), "lower");
    // DATA matches neither folder exactly, so the first in byte order wins: "D" (0x44) comes
    // before "d" (0x64). In the last row the folder is found exactly and the missing rest is kept
    // as written.
    const struct {
        std::u16string windows;
        std::string host;
    } cases[] = {
        {u"C:\\Data\\Same.txt", Host("c/Data/Same.txt")},
        {u"C:\\data\\same.txt", Host("c/data/same.txt")},
        {u"C:\\DATA\\SAME.TXT", Host("c/Data/Same.txt")},  // the first variant in byte order
        {u"C:\\data\\Missing\\x.txt", Host("c/data/Missing/x.txt")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KwPlat::MapPath(c.windows), c.host) << std::string(c.windows.begin(), c.windows.end());
    }
    HANDLE h = Open(u"C:\\data\\same.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(h), "lower");
    EXPECT_TRUE(CloseHandle(h));
}

// Each row starts from a fresh state, with the file absent or holding "old", and checks four
// things: whether the open succeeds, the last error, whether the file exists afterwards and what
// it holds. CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file and still set
// ERROR_ALREADY_EXISTS, so a nonzero last error does not by itself mean failure.
TEST_F(FilesTest, CreateDispositionsFollowWindows) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        // Not compared in the rows where the file is absent afterwards, such as OPEN_EXISTING on a
        // missing file.
        std::string contentAfter;  // what the file holds after open (and close)
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        fs::remove(Host("c/f.txt"));
        if (c.exists) KwTest::WriteHostFile(Host("c/f.txt"), "old");
        // A value that no row expects, so the rows with ERROR_SUCCESS pass only if the open itself
        // resets the last error.
        SetLastError(12345);
        HANDLE h = Open(u"C:\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        // Read straight after the open, before CloseHandle or another call can change it.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        bool present = fs::exists(Host("c/f.txt"));
        // A refused open must neither create the file nor remove it: CREATE_NEW on an existing
        // file leaves it, and OPEN_EXISTING on a missing one leaves nothing behind.
        EXPECT_EQ(present, c.exists || c.opens);
        if (present) {
            EXPECT_EQ(KwTest::ReadHostFile(Host("c/f.txt")), c.contentAfter);
        }
    }
}

// A missing folder on the way gives ERROR_PATH_NOT_FOUND, and a missing last name in an existing
// folder gives ERROR_FILE_NOT_FOUND. Callers can use the difference to decide whether a folder has
// to be made first.
TEST_F(FilesTest, OpenErrorsTellPathFromFileAndCheckAccess) {
    EXPECT_EQ(Open(u"C:\\nofolder\\x.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // CREATE_ALWAYS makes the file but not the folders above it.
    EXPECT_EQ(Open(u"C:\\nofolder\\x.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Open(u"C:\\missing.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\dir", nullptr));
    EXPECT_EQ(Open(u"C:\\dir", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // TRUNCATE_EXISTING needs write access. C:\x does not exist either, so the error also shows
    // that the arguments are checked before the file is looked up.
    EXPECT_EQ(Open(u"C:\\x", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A read-only file refuses writers and deletion.
    HANDLE h = CreateFileW(u"C:\\ro.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    // The attribute did not stop the handle that created the file from having write access; it
    // counts for the opens that come after.
    EXPECT_EQ(GetFileAttributesW(u"C:\\ro.txt") & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Open(u"C:\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // Reading needs read access, writing write access.
    h = Open(u"C:\\w.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
    char c = 0;
    // Starts at a nonzero value so that the check below proves that a refused read sets the count
    // to zero.
    DWORD n = 99;
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(CloseHandle(h));
    h = Open(u"C:\\w.txt", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(h));
}

// Every handle function tried here has to answer a bad handle with its own failure value and
// ERROR_INVALID_HANDLE, and must not crash on it.
TEST_F(FilesTest, BadHandlesFail) {
    HANDLE h = Open(u"C:\\a.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(CloseHandle(h));
    // A handle already closed, the two usual "no handle" values, and a number that was never
    // handed out. Nothing is opened after the close, so the closed value cannot have been given to
    // another file.
    HANDLE bad[] = {h, INVALID_HANDLE_VALUE, nullptr, reinterpret_cast<HANDLE>(0x12345)};
    for (HANDLE b : bad) {
        char c;
        DWORD n;
        EXPECT_FALSE(ReadFile(b, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(WriteFile(b, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetFilePointer(b, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetFileSize(b, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(CloseHandle(b));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

// The description reader's pattern: one byte at a time, asking position and end in between,
// while the same handle also writes; the buffered reads must stay true to the file.
TEST_F(FilesTest, ByteWiseReadingWithPositionQueriesSeesOwnWrites) {
    // The letters step by 7 modulo 26, so neighbouring bytes always differ and a read that is off
    // by one position gives the wrong letter.
    std::string content;
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>('a' + (i * 7) % 26));
    KwTest::WriteHostFile(Host("c/big.txt"), content);
    HANDLE h = Open(u"C:\\big.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string read;
    for (;;) {
        // Asks for the position, jumps to the end to learn the size, and jumps back. Any buffer
        // behind the handle has to survive these moves, or be refilled at the right place, for the
        // next byte to be correct.
        DWORD pos = SetFilePointer(h, 0, nullptr, FILE_CURRENT);
        DWORD end = SetFilePointer(h, 0, nullptr, FILE_END);
        ASSERT_EQ(end, content.size());
        ASSERT_EQ(SetFilePointer(h, static_cast<LONG>(pos), nullptr, FILE_BEGIN), pos);
        char c;
        DWORD got = 0;
        ASSERT_TRUE(ReadFile(h, &c, 1, &got, nullptr));
        // A successful read of zero bytes is the end of the file, and the only normal way out of
        // the loop.
        if (got == 0) break;
        read.push_back(c);
    }
    EXPECT_EQ(read, content);
    EXPECT_TRUE(CloseHandle(h));

    h = Open(u"C:\\big.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    char c;
    DWORD n;
    ASSERT_TRUE(ReadFile(h, &c, 1, &n, nullptr));  // fills the buffer
    ASSERT_EQ(SetFilePointer(h, 10, nullptr, FILE_BEGIN), 10u);
    ASSERT_TRUE(WriteFile(h, "XYZ", 3, &n, nullptr));
    // Reads bytes 9 to 13, one old byte on each side of the three written at 10 to 12. Data
    // buffered before the write would show the old letters in the middle.
    ASSERT_EQ(SetFilePointer(h, 9, nullptr, FILE_BEGIN), 9u);
    char back[5] = {};
    ASSERT_TRUE(ReadFile(h, back, 5, &n, nullptr));
    EXPECT_EQ(std::string(back, 5), content.substr(9, 1) + "XYZ" + content.substr(13, 1));
    // Writing past the end grows the size and leaves zeros in the gap.
    LARGE_INTEGER at;
    // Four bytes past the end: writing one byte there makes the size 200000 + 4 + 1 = 200005.
    // Seeking back 5 from the end then lands on the old size, and the tail reads as four zeros and
    // "!".
    at.QuadPart = static_cast<LONGLONG>(content.size()) + 4;
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(h, "!", 1, &n, nullptr));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, static_cast<LONGLONG>(content.size()) + 5);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), content.size());
    char tail[5];
    ASSERT_TRUE(ReadFile(h, tail, 5, &n, nullptr));
    EXPECT_EQ(std::string(tail, 5), std::string(4, '\0') + "!");
    // SetEndOfFile cuts at the position.
    ASSERT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);
    ASSERT_TRUE(SetEndOfFile(h));
    // A nonzero start shows that GetFileSize really writes the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 100u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    // Checked on the host once the handle is closed, so the cut has reached the file itself and
    // not just the handle's view of it.
    EXPECT_EQ(fs::file_size(Host("c/big.txt")), 100u);
}

// SetFilePointer returns the low 32 bits and passes the high 32 through the pointer, if one is
// given. The test covers a position beyond 32 bits, the refusals, and that a refused move changes
// nothing.
TEST_F(FilesTest, SetFilePointerHighPartAndErrors) {
    HANDLE h = Open(u"C:\\p.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);  // 4 GiB + 16
    EXPECT_EQ(high, 1);
    LARGE_INTEGER now;
    // Moving by zero from the current position is the way to ask for it; the 64-bit call gives the
    // whole number in one piece.
    ASSERT_TRUE(SetFilePointerEx(h, LARGE_INTEGER{}, &now, FILE_CURRENT));
    EXPECT_EQ(now.QuadPart, (1LL << 32) + 16);
    // Without a high part the result must fit in 32 bits.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    // The position is still 4 GiB + 16 here, and returning just 16 would mislead a caller that
    // passed no place for the high part.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A negative position is refused and the position stays.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 0u);
    // 7 is none of the three starting points FILE_BEGIN, FILE_CURRENT and FILE_END.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Reading at the end succeeds with nothing.
    char c;
    DWORD n = 5;
    // The position is 0, so reading nothing also shows that the earlier seek far past the end did
    // not make the file any longer.
    EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(CloseHandle(h));
}

// Sharing is checked both ways: the new handle's access must be allowed by the handles already
// open, and their access must be allowed by the share mode of the new one.
TEST_F(FilesTest, ShareModesAreHonouredBetweenHandles) {
    HANDLE writer = Open(u"C:\\log.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // The newcomer would share everything, but the first writer shares reading only, so a second
    // writer is refused.
    EXPECT_EQ(Open(u"C:\\log.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // A reader must let the writer write.
    EXPECT_EQ(Open(u"C:\\log.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    HANDLE reader = Open(u"C:\\log.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DWORD n;
    ASSERT_TRUE(WriteFile(writer, "line1", 5, &n, nullptr));
    EXPECT_EQ(ReadAll(reader), "line1");  // the sharing reader sees writes at once
    EXPECT_EQ(GetFileSize(reader, nullptr), 5u);
    // Neither open handle shares deletion, so the file cannot be deleted until both are closed.
    EXPECT_FALSE(DeleteFileW(u"C:\\log.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(CloseHandle(writer));
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(DeleteFileW(u"C:\\log.txt"));
}

TEST_F(FilesTest, FindFirstFileMatchesWildcardsAndReportsData) {
    KwTest::WriteHostFile(Host("c/src/b.gpd"), "12345");
    KwTest::WriteHostFile(Host("c/src/A.GPD"), "1");
    KwTest::WriteHostFile(Host("c/src/c.txt"), "");
    KwTest::WriteHostFile(Host("c/src/x1.gpd.bak"), "");
    // A folder whose name ends in .gpd, to show that the wildcards match folders as well as files.
    fs::create_directories(Host("c/src/sub.gpd"));
    // A known last-write time: 2021-01-01 00:00:00 UTC.
    struct timespec times[2] = {{1609459200, 0}, {1609459200, 500}};
    // The second entry is the last-write time. Its 500 ns are five FILETIME ticks, which the check
    // on ticks further down looks for.
    ASSERT_EQ(utimensat(AT_FDCWD, Host("c/src/b.gpd").c_str(), times, 0), 0);

    // Names come back ordered without regard to case, so A.GPD stands before b.gpd. "?" takes
    // exactly one character and therefore leaves out sub.gpd, and "*.gpd" must reach the end of
    // the name, so x1.gpd.bak needs the second star.
    struct Case {
        std::u16string pattern;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"C:\\src\\*.gpd", {u"A.GPD", u"b.gpd", u"sub.gpd"}},
        {u"C:\\SRC\\?.gpd", {u"A.GPD", u"b.gpd"}},
        {u"C:\\src\\*", {u".", u"..", u"A.GPD", u"b.gpd", u"c.txt", u"sub.gpd", u"x1.gpd.bak"}},
        {u"C:\\src\\*.*", {u".", u"..", u"A.GPD", u"b.gpd", u"c.txt", u"sub.gpd", u"x1.gpd.bak"}},
        {u"C:\\src\\B.GPD", {u"b.gpd"}},
        {u"C:\\src\\*.gpd*", {u"A.GPD", u"b.gpd", u"sub.gpd", u"x1.gpd.bak"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
        WIN32_FIND_DATAW data;
        HANDLE f = FindFirstFileW(c.pattern.c_str(), &data);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        std::vector<std::u16string> names;
        // FindFirstFileW already delivers the first entry, so the name is taken before asking for
        // the next one.
        do {
            names.push_back(data.cFileName);
        } while (FindNextFileW(f, &data));
        // Tells the normal end of a listing from a real failure, since FindNextFileW returns false
        // for both. It has to be read before FindClose.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(f));
        EXPECT_EQ(names, c.names);
    }
    WIN32_FIND_DATAW data;
    HANDLE f = FindFirstFileW(u"C:\\src\\b.gpd", &data);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    uint64_t ticks = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts 100-ns ticks from 1601. The first number is the distance from there to
    // 1970, then come the seconds at ten million ticks each, and 500 ns adds 5.
    EXPECT_EQ(ticks, 116444736000000000ull + 1609459200ull * 10000000ull + 5);
    EXPECT_TRUE(FindClose(f));
    // Closing ended the search, so a second close is an error and not a silent success.
    EXPECT_FALSE(FindClose(f));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    f = FindFirstFileW(u"C:\\src\\sub.gpd", &data);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(f);

    // A pattern that matches nothing in an existing folder and a folder that does not exist give
    // different errors, as opening a file does.
    EXPECT_EQ(FindFirstFileW(u"C:\\src\\*.none", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(u"C:\\nosuch\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A name without wildcards is looked up directly when it exists as written, and a "*" with a
// plain ending passes over other entries before reading them: both answer as a pass over the
// whole folder does.
TEST_F(FilesTest, FindFirstFileLiteralNamesAndEndingsAnswerAsAFullPass) {
    // The names sit close to the endings being searched for: "dxdt" has no dot and matches "*dxdt"
    // but not "*.dxdt", "c.dxdt.bak" has the ending in the middle, and "d.dxd" is one letter
    // short. The escaped bytes are accented letters in UTF-8, which must come back as single
    // UTF-16 units.
    for (const char* name : {"a.dxdt", "B.DXDT", "\xc3\xa9t\xc3\xa9.dxdt", "dxdt", "c.dxdt.bak", "d.dxd",
                             "\xc3\x89.DXD"}) {
        // One byte of content, so the loop below can check that the size is filled in for every
        // match.
        KwTest::WriteHostFile(Host(std::string("c/drv/") + name), "x");
    }
    struct Case {
        std::u16string pattern;
        std::vector<std::u16string> names;  // empty: not found
    } cases[] = {
        {u"C:\\drv\\a.dxdt", {u"a.dxdt"}},
        {u"C:\\DRV\\A.DXDT", {u"a.dxdt"}},  // in other case: found through the folder
        {u"C:\\drv\\c.dxdt.bak", {u"c.dxdt.bak"}},
        {u"C:\\drv\\\u00e9t\u00e9.dxdt", {u"\u00e9t\u00e9.dxdt"}},
        {u"C:\\drv\\none.dxdt", {}},
        {u"C:\\drv\\*.dxdt", {u"a.dxdt", u"B.DXDT", u"\u00e9t\u00e9.dxdt"}},
        {u"C:\\drv\\*.DXD", {u"d.dxd", u"\u00c9.DXD"}},
        {u"C:\\drv\\*dxdt", {u"a.dxdt", u"B.DXDT", u"dxdt", u"\u00e9t\u00e9.dxdt"}},
        {u"C:\\drv\\*.bak", {u"c.dxdt.bak"}},
        {u"C:\\drv\\*.none", {}},
        // The folder as written is not on the disk: its names are settled first.
        {u"C:\\Drv\\*.DXD", {u"d.dxd", u"\u00c9.DXD"}},
        {u"c:\\DRV\\b.dxdt", {u"B.DXDT"}},
        {u"c:\\DRV\\none.dxdt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KwPlat::MapPath(c.pattern));
        WIN32_FIND_DATAW data;
        HANDLE f = FindFirstFileW(c.pattern.c_str(), &data);
        // The rows without names go through both short cuts, the literal name and the plain
        // ending. Both must report a missing file and not a missing path, because the folder
        // exists.
        if (c.names.empty()) {
            EXPECT_EQ(f, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
            continue;
        }
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        std::vector<std::u16string> names;
        do {
            names.push_back(data.cFileName);
            EXPECT_EQ(data.nFileSizeLow, 1u);
        } while (FindNextFileW(f, &data));
        EXPECT_TRUE(FindClose(f));
        EXPECT_EQ(names, c.names);
    }
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(u"C:\\nosuch\\a.dxdt", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // A file cannot serve as a folder, so this fails like a missing folder and not like an empty
    // one.
    EXPECT_EQ(FindFirstFileW(u"C:\\drv\\a.dxdt\\*", &data), INVALID_HANDLE_VALUE);  // a file as folder
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // Attributes, as written and in other case.
    EXPECT_EQ(GetFileAttributesW(u"C:\\drv\\a.dxdt"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    // The whole value is compared, not a single bit: a plain file has the archive mark alone, and
    // a folder the directory mark alone.
    EXPECT_EQ(GetFileAttributesW(u"c:\\DRV\\A.DXDT"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(u"c:\\DRV"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"c:\\DRV\\none.dxdt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"c:\\nosuch\\none.dxdt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

// A host may close a handle in an exit handler or a static object's destructor, when the
// thread's own objects are already gone (they go first): the close must still leave memory
// whole, and the handle closed.
TEST_F(FilesTest, AHandleClosedAsTheProcessEndsLeavesMemoryWhole) {
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, instead of going on from a copy made in the middle of a process that may have
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KwTest::WriteHostFile(Host("c/exit/a.txt"), "data");
    // Code 7 can only come from the exit handler, and only if the close succeeds and the handle is
    // refused afterwards. The handle is static because a function given to atexit can capture
    // nothing. _Exit ends the process inside the handler, so its code becomes the result the test
    // sees; a crash in the close would end the child without it.
    EXPECT_EXIT(
        {
            static HANDLE h = INVALID_HANDLE_VALUE;
            h = Open(u"C:\\exit\\a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
            const DWORD size = GetFileSize(h, nullptr);  // the thread now remembers the handle
            std::atexit([] { std::_Exit(CloseHandle(h) && GetFileSize(h, nullptr) == INVALID_FILE_SIZE ? 7 : 8); });
            std::exit(size == 4 ? 0 : 9);
        },
        ::testing::ExitedWithCode(7), "");
}

// The descriptors this process has open now.
size_t OpenDescriptors() {
    // Reading the folder takes a descriptor of its own, which is counted in each call. The number
    // is therefore meant for comparing two calls, where that extra one cancels out.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// A mapping reads through its file's own descriptor and takes none more while the file's handle
// is open (a process that maps many files does not run out of them); it keeps that one, and its
// views stay readable, once the file's handle is closed, as on Windows, and lets it go with its
// own handle.
TEST_F(FilesTest, AMappingKeepsItsFilesDescriptorAndNoMore) {
    std::string content(200 * 1024, '\0');
    // The i / 4096 term moves the pattern on by one letter at each 4096-byte step, so it is not a
    // plain repeat over the file: byte 4095 is 'n' (28665 % 26 = 13) and byte 4096 is 'v' (28673 %
    // 26 = 21).
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    KwTest::WriteHostFile(Host("c/map/big.bin"), content);
    const size_t before = OpenDescriptors();
    HANDLE file = Open(u"C:\\map\\big.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A size of zero in both halves maps the file at its present length.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // One more than before for two open handles: the file and its mapping share a descriptor.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    EXPECT_TRUE(CloseHandle(file));
    // The count stays, since the mapping still needs the descriptor to make views; the
    // MapViewOfFile that follows depends on it.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CloseHandle(mapping));
    // The descriptor goes with the mapping's handle although a view is still in use, as mapped
    // memory does not need it.
    EXPECT_EQ(OpenDescriptors(), before);
    // Compares all 200 KiB after both handles are closed, so the contents must be reachable
    // through the view alone. This has to come before the unmapping, which ends the view.
    EXPECT_EQ(std::memcmp(view, content.data(), content.size()), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
}

// The steps build on each other: each works on the files the earlier ones left, so a step cannot
// be moved or removed alone.
TEST_F(FilesTest, WholeFileAndFolderOperations) {
    KwTest::WriteHostFile(Host("c/d/a.txt"), "alpha");
    // Copy
    EXPECT_TRUE(CopyFileW(u"C:\\d\\a.txt", u"C:\\d\\b.txt", TRUE));
    EXPECT_EQ(KwTest::ReadHostFile(Host("c/d/b.txt")), "alpha");
    // TRUE as the last argument means fail if the target exists. The refused copy reports
    // ERROR_FILE_EXISTS, while the refused move further down reports ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileW(u"C:\\d\\a.txt", u"C:\\d\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // New contents, so that the copy which may overwrite leaves a visible trace in b.txt.
    KwTest::WriteHostFile(Host("c/d/a.txt"), "beta");
    EXPECT_TRUE(CopyFileW(u"C:\\d\\a.txt", u"C:\\d\\b.txt", FALSE));
    EXPECT_EQ(KwTest::ReadHostFile(Host("c/d/b.txt")), "beta");
    EXPECT_FALSE(CopyFileW(u"C:\\d\\none.txt", u"C:\\d\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Move
    EXPECT_FALSE(MoveFileExW(u"C:\\d\\a.txt", u"C:\\d\\b.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(u"C:\\d\\a.txt", u"C:\\d\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(Host("c/d/a.txt")));
    EXPECT_TRUE(MoveFileExW(u"C:\\d\\b.txt", u"C:\\d\\c.txt", 0));
    EXPECT_FALSE(MoveFileExW(u"C:\\d\\c.txt", u"C:\\d\\e.txt", 4 /* at reboot */));
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
    // Folders
    EXPECT_FALSE(CreateDirectoryW(u"C:\\d", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Makes one level only; the missing parent C:\x is not created along the way.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\x\\y", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The folder still holds c.txt from the moves above. It can be removed at the end of the test,
    // after that file has been deleted.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\d"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // Each function keeps to its own kind: removing a file as a folder gives ERROR_DIRECTORY, and
    // deleting a folder as a file gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\d\\c.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(u"C:\\d"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileW(u"C:\\D\\C.TXT"));
    EXPECT_FALSE(DeleteFileW(u"C:\\d\\c.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(u"C:\\nod\\c.txt"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\d"));
    EXPECT_EQ(GetFileAttributesW(u"C:\\d"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u"C:\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

// A link is reported as Windows reports a reparse point: its own attributes, with the folder's
// mark when it links a folder, by GetFileAttributesW and in a folder's listing; what it links
// is reported as itself.
TEST_F(FilesTest, LinksAreReparsePoints) {
    KwTest::WriteHostFile(Host("c/d/file.txt"), "data");
    KwTest::WriteHostFile(Host("c/d/folder/file.txt"), "data");
    fs::create_symlink(Host("c/d/file.txt"), Host("c/d/tofile"));
    fs::create_directory_symlink(Host("c/d/folder"), Host("c/d/tofolder"));
    // The target does not exist. The link must still be reported, which works only if the link
    // itself is examined and not what it points to.
    fs::create_symlink(Host("c/d/none"), Host("c/d/tonothing"));
    const struct {
        const char16_t* path;
        DWORD attributes;
    } rows[] = {
        {u"C:\\d\\file.txt", FILE_ATTRIBUTE_ARCHIVE},
        {u"C:\\d\\folder", FILE_ATTRIBUTE_DIRECTORY},
        {u"C:\\d\\tofile", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
        {u"C:\\d\\tofolder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
        {u"C:\\d\\tonothing", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
        {u"C:\\D\\TOFILE", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
        {u"C:\\d\\tofolder\\file.txt", FILE_ATTRIBUTE_ARCHIVE},  // what the link leads to is itself
    };
    for (const auto& row : rows) {
        EXPECT_EQ(GetFileAttributesW(row.path), row.attributes) << Narrow(row.path);
        WIN32_FIND_DATAW data{};
        const std::u16string path = row.path;
        // The paths hold no wildcards, so each search finds just the named entry, and its data
        // must agree with GetFileAttributesW.
        HANDLE find = FindFirstFileW(row.path, &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE) << Narrow(row.path);
        EXPECT_EQ(data.dwFileAttributes, row.attributes) << Narrow(row.path);
        const bool link = (row.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // For a reparse point this field carries the tag that says which kind it is; for other
        // entries the test expects zero.
        EXPECT_EQ(data.dwReserved0, link ? static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK) : 0u);
        // The four bytes of "data" are reported for real files. A link shows size 0 even when its
        // target has contents, and so does a folder.
        EXPECT_EQ(data.nFileSizeLow, row.attributes == FILE_ATTRIBUTE_ARCHIVE ? 4u : 0u);
        FindClose(find);
    }
    // The whole listing of the folder says the same.
    WIN32_FIND_DATAW data{};
    // The pattern takes in the three links and leaves out file.txt and folder, so the count below
    // must be 3, the dangling link included.
    HANDLE find = FindFirstFileW(u"C:\\d\\to*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    size_t links = 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ++links;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(links, 3u);
}

// Asked not to follow a link at the name, an open takes a file as usual and refuses a link there,
// whatever it links; a link among the folders on the way is still followed.
TEST_F(FilesTest, AnOpenThatDoesNotFollowALinkAtTheName) {
    KwTest::WriteHostFile(Host("c/d/file.txt"), "data");
    KwTest::WriteHostFile(Host("c/d/folder/file.txt"), "data");
    fs::create_symlink(Host("c/d/file.txt"), Host("c/d/tofile"));
    fs::create_directory_symlink(Host("c/d/folder"), Host("c/d/tofolder"));
    // The refused rows cover a link in its own spelling, in another case, and with OPEN_ALWAYS,
    // which could otherwise create or open something in the link's place. The last row has a link
    // only as a folder on the way and opens.
    const struct {
        const char16_t* path;
        DWORD access;
        DWORD disposition;
        bool opened;
    } rows[] = {
        {u"C:\\d\\file.txt", GENERIC_READ, OPEN_EXISTING, true},
        {u"C:\\d\\tofile", GENERIC_READ, OPEN_EXISTING, false},
        {u"C:\\D\\TOFILE", GENERIC_READ, OPEN_EXISTING, false},
        {u"C:\\d\\tofile", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, false},
        {u"C:\\d\\tofolder\\file.txt", GENERIC_READ, OPEN_EXISTING, true},
    };
    for (const auto& row : rows) {
        // Cleared in each round, so that an error left by the row before cannot pass for this
        // one's.
        SetLastError(0);
        HANDLE h = CreateFileW(row.path, row.access, FILE_SHARE_READ, nullptr, row.disposition,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, row.opened) << Narrow(row.path);
        if (h != INVALID_HANDLE_VALUE) {
            char buffer[8] = {};
            DWORD read = 0;
            EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
            EXPECT_EQ(std::string(buffer, read), "data");
            CloseHandle(h);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << Narrow(row.path);
        }
    }
    // The refused open for writing must not have reached the target through the link.
    EXPECT_EQ(KwTest::ReadHostFile(Host("c/d/file.txt")), "data");
}

TEST_F(FilesTest, FileTimesRoundTripThroughAHandle) {
    HANDLE h = Open(u"C:\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written{0x12345670, 0x01d6e000};  // some time in 2021, a multiple of 100 ns
    // The null arguments leave the creation and access times out of the call; the last-write time
    // alone is set.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    FILETIME got{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
    EXPECT_EQ(got.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, written.dwHighDateTime);
    EXPECT_TRUE(CloseHandle(h));
    WIN32_FIND_DATAW data;
    // The same time must show in a folder listing, which gets it by name and not through the
    // handle.
    HANDLE f = FindFirstFileW(u"C:\\t.txt", &data);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    FindClose(f);
    // A file written through a handle has NTFS's 100-ns time resolution, so a time read as a
    // FILETIME and set back is unchanged.
    h = Open(u"C:\\t.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
    DWORD n;
    ASSERT_TRUE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    struct stat st {};
    ASSERT_EQ(stat(Host("c/t.txt").c_str(), &st), 0);
    // A FILETIME cannot hold less than 100 ns. If the host kept 123456789 ns, reading the time and
    // setting it back would give 123456700, and the file would look changed.
    EXPECT_EQ(st.st_mtim.tv_nsec % 100, 0);
    h = Open(u"C:\\t.txt", GENERIC_READ, 0, OPEN_EXISTING);
    // Setting times needs more than read access, even though the handle itself is valid.
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &written));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

TEST_F(FilesTest, TempPathAndTempFileNames) {
    const std::u16string expected = u"C:\\Windows\\Temp\\";
    WCHAR small[4];
    // The path has 16 characters. A buffer that is too small gets the size needed, 17 with the
    // closing zero, while success returns 16 without it, so a result not smaller than the buffer
    // means nothing usable was written.
    EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1);
    EXPECT_EQ(GetTempPathW(0, nullptr), expected.size() + 1);
    // The smallest buffer that works: 16 characters and the closing zero.
    WCHAR exact[17];
    EXPECT_EQ(GetTempPathW(17, exact), expected.size());
    EXPECT_EQ(std::u16string(exact), expected);
    EXPECT_TRUE(fs::is_directory(Host("c/Windows/Temp")));

    WCHAR name[MAX_PATH];
    // Of the prefix only the first three characters are used, so DXDLONG gives DXD. A number of 0
    // asks the function to choose one itself and to create the file.
    UINT unique = GetTempFileNameW(exact, u"DXDLONG", 0, name);
    ASSERT_NE(unique, 0u);
    std::u16string text = name;
    ASSERT_EQ(text.rfind(u"C:\\Windows\\Temp\\DXD", 0), 0u);
    ASSERT_EQ(text.substr(text.size() - 4), u".TMP");
    // The folder takes 16 characters and the prefix 3, so the digits start at 19; taking off those
    // and the 4 of ".TMP" leaves length - 23. The digits are the returned number in hexadecimal.
    std::u16string hex = text.substr(19, text.size() - 23);
    EXPECT_EQ(std::stoul(std::string(hex.begin(), hex.end()), nullptr, 16), unique);
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // made on the spot
    WCHAR second[MAX_PATH];
    ASSERT_NE(GetTempFileNameW(u"C:\\Windows\\Temp", u"DXD", 0, second), 0u);
    // The first file is still on disk, so the second call must choose another name. Its folder was
    // given without a closing backslash, which is accepted too.
    EXPECT_NE(std::u16string(second), text);

    // A given number is only formatted.
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"ab", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\ab1A2B.TMP");
    // With a number given by the caller no file is made, so the name may already be in use or may
    // be taken by others before it is opened.
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
    // Zero is the failure value, which is why a chosen number can never be zero.
    EXPECT_EQ(GetTempFileNameW(u"C:\\NoFolder", u"ab", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

}  // namespace
