// The registry of temporary document-properties files: registration with the owner window,
// and the sweep of files whose owner has gone once they are about five days old.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "base/files.h"
#include "description/dxdloader.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "uihost/docpropfile.h"

namespace {

// Checks CDocPropFile, which records each temporary file as a registry value named after its path
// and holding the owner's window and instance handles. Tests create files for sheet windows, then
// destroy a window, rewrite a value or move the clock, and run DeleteStaleFiles to see which files
// and values remain. The age tests depend on the platform clock, which ClockAhead sets relative to
// the real time and TearDown resets.
const std::u16string kPrinter = u"KW DocProp Printer";

bool Exists(const std::u16string& path) {
    WIN32_FIND_DATAW found{};
    return Kwpf::FindFile(path.c_str(), &found);
}

class DocPropFileTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(kPrinter, "KW-MF4500"));
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override {
        KwPlat::SetClock(nullptr);
        // The list may still hold windows that a test destroyed itself; for those DestroyWindow
        // just fails, and the result is ignored.
        for (HWND w : windows_) DestroyWindow(w);
        if (printer_) ClosePrinter(printer_);
    }

    HWND NewWindow(HINSTANCE instance, HWND parent = nullptr, DWORD style = 0) {
        HWND w = CreateWindowExW(0, u"Dialog", u"Sheet", style, 0, 0, 10, 10, parent, nullptr, instance, nullptr);
        // Only windows without a parent are listed, because Windows destroys a child together with
        // its parent.
        if (w && !parent) windows_.push_back(w);
        return w;
    }

    // Moves the system clock this many hours ahead of now.
    static void ClockAhead(double hours) {
        // Counts from the real time and not from the clock last set, so successive calls do not
        // add up: 118 and then 121 means 121 hours ahead. Fractions of a second are dropped.
        const std::time_t when = std::time(nullptr) + static_cast<std::time_t>(hours * 3600.0);
        std::tm tm{};
        gmtime_r(&when, &tm);
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(tm.tm_year + 1900);
        st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
        st.wDay = static_cast<WORD>(tm.tm_mday);
        st.wHour = static_cast<WORD>(tm.tm_hour);
        st.wMinute = static_cast<WORD>(tm.tm_min);
        st.wSecond = static_cast<WORD>(tm.tm_sec);
        KwPlat::SetClock(&st);
    }

    std::map<std::u16string, Kwpf::DocPropFileOwner> Registered(Kwpf::CDocPropFile& files) {
        std::map<std::u16string, Kwpf::DocPropFileOwner> map;
        // The return value is ignored on purpose: when nothing is registered the map comes back
        // empty, which is what the tests compare.
        files.ReadRegisteredFiles(map);
        return map;
    }

    // Plants a value by hand in the stored form, replacing any value of that name, so a test can
    // set up owners that CreateTempFile would not record.
    void WriteValue(Kwpf::CDocPropFile& files, const std::u16string& name, HWND window, HINSTANCE instance) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, files.GetKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        BYTE data[16];
        // Both handles are widened to 64 bits, which keeps the value at 16 bytes, window first and
        // instance second, whatever the pointer size of the build.
        const uint64_t w = reinterpret_cast<uintptr_t>(window);
        const uint64_t i = reinterpret_cast<uintptr_t>(instance);
        std::memcpy(data, &w, 8);
        std::memcpy(data + 8, &i, 8);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data, 16), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    HANDLE printer_ = nullptr;
    std::vector<HWND> windows_;
    // Two made-up handles; what matters to the tests is that they differ, so a window can seem to
    // belong to another program.
    HINSTANCE instanceA_ = reinterpret_cast<HINSTANCE>(0x10000);
    HINSTANCE instanceB_ = reinterpret_cast<HINSTANCE>(0x20000);
};

TEST_F(DocPropFileTest, CreatedFileIsRegisteredWithTheTopLevelOwner) {
    Kwpf::CDocPropFile files(printer_);
    EXPECT_EQ(files.GetKeyPath(), Kwpf::GetUserRegistryRoot(printer_) + u"\\TempFile");
    HWND top = NewWindow(instanceA_);
    // The child gets a different instance from its parent, so the checks below can tell whether
    // both recorded handles come from the top-level window.
    HWND child = NewWindow(instanceB_, top, WS_CHILD);
    ASSERT_NE(child, nullptr);
    const std::u16string path = files.CreateTempFile(child);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(Exists(path));
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. GetTempPathW ends the folder with a backslash, so "kw" begins the file name.
    EXPECT_EQ(path.rfind(std::u16string(folder) + u"kw", 0), 0u);
    const auto map = Registered(files);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, path);
    EXPECT_EQ(map.begin()->second.window, top);
    EXPECT_EQ(map.begin()->second.instance, instanceA_);
}

// Covers three owners: one still alive, one destroyed, and one whose window handle exists but
// under another instance. The last two must be treated alike.
TEST_F(DocPropFileTest, SweepDeletesOnlyOldFilesWhoseOwnerIsGone) {
    Kwpf::CDocPropFile files(printer_);
    HWND alive = NewWindow(instanceA_);
    HWND gone = NewWindow(instanceA_);
    HWND reused = NewWindow(instanceA_);
    const std::u16string kept = files.CreateTempFile(alive);
    const std::u16string orphan = files.CreateTempFile(gone);
    const std::u16string stolen = files.CreateTempFile(reused);
    ASSERT_FALSE(kept.empty());
    ASSERT_FALSE(orphan.empty());
    ASSERT_FALSE(stolen.empty());
    DestroyWindow(gone);
    // Another program's window under the recorded handle: a different instance handle.
    WriteValue(files, stolen, reused, instanceB_);

    // The hours lie on either side of the limit. One unit is about 429.5 seconds, so 118 hours
    // make about 989 units and the files stay, while 121 hours make about 1014 and they go.
    struct Step {
        double hours;
        bool orphanLeft;
    };
    // 1000 units of 2^32 x 100 ns are about 119.3 hours.
    for (const Step& step : {Step{0, true}, Step{118, true}, Step{121, false}}) {
        SCOPED_TRACE(step.hours);
        ClockAhead(step.hours);
        files.DeleteStaleFiles();
        EXPECT_EQ(Exists(orphan), step.orphanLeft);
        EXPECT_EQ(Exists(stolen), step.orphanLeft);
        // The value must last exactly as long as its file, so that neither is left behind without
        // the other.
        EXPECT_EQ(Registered(files).count(orphan), step.orphanLeft ? 1u : 0u);
        EXPECT_TRUE(Exists(kept));
    }
    // A live owner keeps its file however old it is.
    ClockAhead(24 * 365);
    files.DeleteStaleFiles();
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(Registered(files).size(), 1u);
}

TEST_F(DocPropFileTest, FileDeletedByHandLosesItsValue) {
    Kwpf::CDocPropFile files(printer_);
    HWND owner = NewWindow(instanceA_);
    const std::u16string path = files.CreateTempFile(owner);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    // Neither the clock nor the owner has changed, so the value goes because its file is missing,
    // without waiting for the age limit.
    files.DeleteStaleFiles();
    HKEY key = nullptr;
    // The key itself must still open after its last value is gone; the query then looks for that
    // one value directly.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, files.GetKeyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, path.c_str(), nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(DocPropFileTest, SweepNeverDeletesFilesOutsideTheDriversTemporaryFiles) {
    // A value planted under the key names a file elsewhere: its value goes, the file stays.
    Kwpf::CDocPropFile files(printer_);
    const std::u16string foreign = u"C:\\Users\\Public\\report.doc";
    KwTest::WriteHostFile(KwPlat::MapPath(foreign), "keep me");
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // Lies in the right folder but does not start with "kw", so the folder alone must not be
    // enough to allow deletion.
    const std::u16string otherPrefix = std::u16string(folder) + u"abc1.tmp";
    KwTest::WriteHostFile(KwPlat::MapPath(otherPrefix), "keep me too");
    WriteValue(files, foreign, nullptr, nullptr);
    WriteValue(files, otherPrefix, nullptr, nullptr);
    // With no owner window and 30 days on the clock, neither ownership nor age protects these
    // files; only their location and name can.
    ClockAhead(24 * 30);
    files.DeleteStaleFiles();
    EXPECT_TRUE(Exists(foreign));
    EXPECT_TRUE(Exists(otherPrefix));
    EXPECT_TRUE(Registered(files).empty());
}

TEST_F(DocPropFileTest, NothingRegisteredMeansNothingToRead) {
    Kwpf::CDocPropFile files(printer_);
    // Starts with an entry already in the map to show that a read which finds nothing also clears
    // what the caller passed in.
    std::map<std::u16string, Kwpf::DocPropFileOwner> map{{u"stale", {}}};
    EXPECT_FALSE(files.ReadRegisteredFiles(map));
    EXPECT_TRUE(map.empty());
    files.DeleteStaleFiles();  // no key: nothing happens
    // Removing a file that was never registered, with no key present either, is reported as false.
    EXPECT_FALSE(files.UnregisterTempFile(u"C:\\nothing"));
}

}  // namespace
