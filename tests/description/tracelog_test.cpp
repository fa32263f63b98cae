// The trace writer and its time-stamped log file in the temporary folder.
#include "base/tracelog.h"

#include <kwplat/control.h>
#include <windows.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "testmachine.h"

namespace {

using namespace Kwps;

// Each test runs against a fixed clock, a known log name and a MachineTest environment, so a whole
// log file can be compared byte for byte. Tests set the trace level themselves.
class TraceLogTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // With the zone forced to UTC, local and system time agree, whatever zone the host uses.
        // The tzset call makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        SYSTEMTIME clock{};
        clock.wYear = 2024;
        clock.wMonth = 3;
        clock.wDay = 5;
        clock.wHour = 7;
        clock.wMinute = 8;
        clock.wSecond = 9;
        KwPlat::SetClock(&clock);
        SetTraceLogName(u"kwrndplug.dll");
    }
    // Clock, level and name are global settings, so they are put back here or they would leak into
    // the next test.
    void TearDown() override {
        KwPlat::SetClock(nullptr);
        SetTraceLevel(0);
        SetTraceLogName(u"");
    }
    std::string LogHostPath() { return KwPlat::MapPath(u"C:\\Windows\\Temp\\kwrndplug.dll.log"); }
    bool LogExists() {
        struct stat st;
        return stat(LogHostPath().c_str(), &st) == 0;
    }
    std::string Log() { return KwTest::ReadHostFile(LogHostPath()); }
};

const std::string kStamp = "2024/03/05 07:08:09 ";

// The source path is cut after its last backslash. A null or empty path drops the line number too,
// while "a\b\" leaves an empty name and still gives "(1)". A null or empty function name drops its
// part with the colon.
TEST_F(TraceLogTest, LineLayout) {
    SetTraceLevel(1);
    const struct {
        int level;
        const char* path;
        int line;
        const char* function;
        std::string expected;
    } cases[] = {
        {4, "C:\\src\\pf\\ps\\main\\ddihook.cpp", 12, "OnStartDoc", "KWPS[ERROR]: ddihook.cpp(12): OnStartDoc: n=3"},
        {1, nullptr, 5, nullptr, "KWPS[INFO]: n=3"},
        {2, "main.cpp", 5, "", "KWPS[NOTICE]: main.cpp(5): n=3"},
        {3, "", 7, "Fn", "KWPS[WARN]: Fn: n=3"},
        {5, "a\\b\\", 1, nullptr, "KWPS[ASSERT]: (1): n=3"},
    };
    std::string expected;
    for (const auto& c : cases) {
        EXPECT_EQ(TraceLog(c.level, c.path, c.line, c.function, "n=%d", 3), 0);
        expected += kStamp + c.expected + "\r\n";
    }
    EXPECT_EQ(Log(), expected);
}

TEST_F(TraceLogTest, WritesNothingBelowTheMinimumOrWhenOff) {
    // The configuration plug-in never sets a level: the writer stays off.
    SetTraceLevel(0);
    EXPECT_EQ(TraceLog(5, nullptr, 0, nullptr, "x"), 0);
    EXPECT_FALSE(LogExists());

    SetTraceLevel(3);
    EXPECT_EQ(TraceLog(2, nullptr, 0, nullptr, "x"), 0);
    EXPECT_FALSE(LogExists());
    // Level 3 passes the minimum here, so the -1 comes from the null format, and no file is made
    // for it.
    EXPECT_EQ(TraceLog(3, nullptr, 0, nullptr, nullptr), -1);
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(TraceLog(3, nullptr, 0, nullptr, "x"), 0);
    EXPECT_EQ(Log(), kStamp + "KWPS[WARN]: x\r\n");
}

TEST_F(TraceLogTest, LongLinesAreCutAt255Characters) {
    SetTraceLevel(1);
    const std::string message(400, 'm');
    EXPECT_EQ(TraceLog(1, "f.cpp", 1, "F", "%s", message.c_str()), 0);
    const std::string prefix = "KWPS[INFO]: f.cpp(1): F: ";
    // The limit covers prefix and message but not the stamp or the line end. The prefix has 25
    // characters, so 230 of the 400 letters remain.
    EXPECT_EQ(Log(), kStamp + prefix + std::string(255 - prefix.size(), 'm') + "\r\n");
}

TEST_F(TraceLogTest, AppendTraceLineHandlesLineFeeds) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "plain\r\n"},
        {"ends with feed\n", "ends with feed\r\n"},
        {"a\nbc", "a\nb\r\n"},  // a line feed anywhere costs the last character
        {"", "\r\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        AppendTraceLine(c.text.c_str());
        expected += kStamp + c.written;
    }
    EXPECT_EQ(Log(), expected);
    // Null adds nothing, not even a stamp, whereas the empty string above gave a stamped empty
    // line.
    AppendTraceLine(nullptr);
    EXPECT_EQ(Log(), expected);
}

TEST_F(TraceLogTest, UnopenableFileDropsTheLine) {
    // mkdir makes one level at a time, so the parents come first; they may exist already.
    ASSERT_EQ(mkdir(KwPlat::MapPath(u"C:\\Windows").c_str(), 0777) == 0 || errno == EEXIST, true);
    ASSERT_EQ(mkdir(KwPlat::MapPath(u"C:\\Windows\\Temp").c_str(), 0777) == 0 || errno == EEXIST, true);
    ASSERT_EQ(mkdir(LogHostPath().c_str(), 0777), 0);  // a folder where the file should be
    SetTraceLevel(1);
    EXPECT_EQ(TraceLog(1, nullptr, 0, nullptr, "x"), 0);
}

TEST_F(TraceLogTest, ClockCanBeFrozenAndReleased) {
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wYear, 2024);
    EXPECT_EQ(local.wHour, 7);
    // SetUp left wDayOfWeek at zero, so the 2 must have been worked out from the date.
    EXPECT_EQ(utc.wDayOfWeek, 2);  // a Tuesday
    KwPlat::SetClock(nullptr);
    GetSystemTime(&utc);
    EXPECT_GE(utc.wYear, 2024);
    EXPECT_GT(GetTickCount64(), 0u);
    LARGE_INTEGER frequency{}, counter{};
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_TRUE(QueryPerformanceCounter(&counter));
    EXPECT_GT(frequency.QuadPart, 0);
}

}  // namespace
