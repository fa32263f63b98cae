// The binding of the document-monitor client: finding it through the 32-bit registry view, its
// reference count, a client without a required entry, and the older job-data layout.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bindings/docmon.h"
#include "datamgrfixture.h"
#include "docevents/docmonjob.h"
#include "jobheader/jobinfo.h"
#include "testmachine.h"

namespace {

// Opened with KEY_WOW64_32KEY below, so the values land in the 32-bit view. The 64-bit path to the
// same key runs through SOFTWARE\WOW6432Node, which is where the last job test deletes it.
const char16_t kKey[] = u"SOFTWARE\\Quillon\\Wendmere\\Client\\DocMon";
const std::u16string kFolder = u"C:\\Program Files (x86)\\Quillon\\Wendmere\\";

// Installs a client library under `name` and registers it (marker file and library path).
std::u16string InstallClient(const char* built, const std::u16string& name, bool withMarker = true) {
    std::ifstream in(built, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KwTest::WriteHostFile(KwPlat::MapPath(kFolder + name), bytes);
    // Leaving the marker out skips just the file. The registry value naming it is still written
    // further down, so a test can have a registered client whose marker does not exist.
    if (withMarker) KwTest::WriteHostFile(KwPlat::MapPath(kFolder + u"docmon.exe"), "marker");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string marker = kFolder + u"docmon.exe";
    const std::u16string library = kFolder + name;
    // The key's default value names the marker and VqmApi names the library. Sizes are in bytes
    // and include the ending zero: the marker path has 50 characters, so (50 + 1) * 2 = 102 bytes.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(marker.c_str()),
                   static_cast<DWORD>((marker.size() + 1) * 2));
    RegSetValueExW(key, u"VqmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                   static_cast<DWORD>((library.size() + 1) * 2));
    RegCloseKey(key);
    return library;
}

class DocMonTest : public KwTest::MachineTest {
protected:
    void TearDown() override {
        // One release for each successful load in Stub. A library asked for two functions is in
        // the list twice and is freed twice, which balances its count.
        for (HMODULE held : held_) FreeLibrary(held);
    }

    // The stand-in's own view, through a reference the test holds.
    template <class Fn>
    Fn Stub(const std::u16string& library, const char* name) {
        // Loading a library that is already in the process returns the same module with one more
        // reference. The test therefore sees the very state that the binding's calls changed, and
        // that state outlives the binding's own release.
        HMODULE module = LoadLibraryW(library.c_str());
        if (!module) return nullptr;
        held_.push_back(module);
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    // A job record with two destinations of types 6 and 4; the first text fills its field.
    static std::vector<BYTE> Record() {
        // With the sizes of 608 and 812 that the job tests expect, this is 608 + 2 * 812 = 2232
        // bytes. Everything not written below stays zero, which also ends the shorter texts.
        std::vector<BYTE> record(Kwpf::kDocMonRecordSize + 2 * Kwpf::kDocMonDestinationSize, 0);
        auto put = [&](size_t offset, uint32_t value) { std::memcpy(&record[offset], &value, 4); };
        put(0, Kwpf::kDocMonRecordSize);
        put(4, 2);
        put(8, 3);
        put(12, 77);
        // The field runs from 16 to 275 and the printer name starts at 276, so a reader that looks
        // for a zero would run on into that name.
        std::memset(&record[16], 'D', 260);  // fills its field: no zero
        std::memcpy(&record[276], "KW-MF4500 PS", 12);
        BYTE* first = record.data() + Kwpf::kDocMonRecordSize;
        // The record points into its own buffer: the address of the first destination, which
        // follows directly after the record part.
        std::memcpy(&record[600], &first, sizeof first);
        for (int i = 0; i < 2; ++i) {
            const size_t at = Kwpf::kDocMonRecordSize + Kwpf::kDocMonDestinationSize * i;
            put(at, Kwpf::kDocMonDestinationSize);
            put(at + 4, i == 0 ? 6 : 4);
            put(at + 8, 100 + i);
            // Both texts are exactly 8 characters long, so one length serves both; the zero after
            // them comes from the cleared buffer.
            std::memcpy(&record[at + 12], i == 0 ? "fax:0123" : "mail:a@b", 8);
            std::memset(&record[at + 596], 'P', 32);
            // 660 + 152 = 812, so these bytes reach the very end of the destination.
            std::memset(&record[at + 660], 'N', 152);  // only the newer layout carries these
        }
        // Returning the local vector hands over its buffer, so the address stored at 600 stays
        // valid. A copied record would still point into the buffer of the one it was copied from.
        return record;
    }

    std::vector<HMODULE> held_;
};

// Adds the conditions one at a time and asks again after each, so every 0 has one known cause
// before the complete installation gives 2.
TEST_F(DocMonTest, FoundOnlyWhenTheKeyTheMarkerAndTheLibraryAreThere) {
    EXPECT_EQ(Kwpf::GetWindowsPlatformKind(), Kwpf::kPlatformNT);
    EXPECT_EQ(Kwpf::DocMonIsAvailable(Kwpf::kPlatformNT), 0);  // no key
    InstallClient(KWTEST_DOCMON_LIBRARY, u"vqmapi.dll", false);
    EXPECT_EQ(Kwpf::DocMonIsAvailable(Kwpf::kPlatformNT), 0);  // the marker names no file
    EXPECT_EQ(Kwpf::DocMonInitialize(0), nullptr);
    InstallClient(KWTEST_DOCMON_LIBRARY, u"vqmapi.dll");
    EXPECT_EQ(Kwpf::DocMonIsAvailable(Kwpf::kPlatformNT), 2);
    // The client is completely installed here, so the 0 comes from the platform argument alone.
    EXPECT_EQ(Kwpf::DocMonIsAvailable(1), 0);
    // The key lives in the 32-bit view only.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Two handles share one loaded client. Giving back the first must leave the second usable, and
// giving back the second must make the entries unreachable.
TEST_F(DocMonTest, TheLibraryStaysWhileAHandleIsOpen) {
    const std::u16string library = InstallClient(KWTEST_DOCMON_LIBRARY, u"vqmapi.dll");
    Kwpf::DocMonHandle first = Kwpf::DocMonInitialize(1);
    Kwpf::DocMonHandle second = Kwpf::DocMonInitialize(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Kwpf::DocMonReferenceCount(), 2);
    char job[32] = {};
    char client[32] = {};
    EXPECT_NE(Kwpf::DocMonCreateJobId(first, job), 0);
    EXPECT_STREQ(job, "JOB-0001");
    EXPECT_EQ(Kwpf::DocMonUninitialize(first), 1);
    EXPECT_NE(Kwpf::DocMonCreateClientId(second, client), 0);  // still loaded
    EXPECT_STREQ(client, "CLIENT-01");
    EXPECT_EQ(Kwpf::DocMonUninitialize(second), 1);
    EXPECT_EQ(Kwpf::DocMonReferenceCount(), 0);
    // The handle is stale on purpose: with the count at 0 the call has to return 0 without
    // reaching the client.
    EXPECT_EQ(Kwpf::DocMonCreateJobId(second, job), 0);  // freed: no entries
    EXPECT_EQ(Kwpf::DocMonUninitialize(nullptr), 0);
    // A client that gives no handle leaves the count as it was.
    auto fail = Stub<void (*)(int)>(library, "KwDocMonStub_FailInitialize");
    ASSERT_NE(fail, nullptr);
    // The switch lives in the client's module. The reference taken by Stub keeps that module
    // loaded, so the setting is still there when DocMonInitialize loads the library again.
    fail(1);
    EXPECT_EQ(Kwpf::DocMonInitialize(1), nullptr);
    EXPECT_EQ(Kwpf::DocMonReferenceCount(), 0);
    fail(0);
}

TEST_F(DocMonTest, AClientWithoutARequiredEntryIsNotUsed) {
    InstallClient(KWTEST_DOCMON_BROKEN_LIBRARY, u"vqmbroken.dll");
    int32_t error = 0;
    EXPECT_EQ(Kwpf::DocMonInitializeEx(0, &error), nullptr);
    EXPECT_EQ(error, Kwpf::kDocMonMissingEntry);
    // A client that is turned down after loading must not leave a reference behind.
    EXPECT_EQ(Kwpf::DocMonReferenceCount(), 0);
}

// Converts a record in the newer layout for an older client. The job part loses its leading size,
// so its texts move down by four bytes (16 to 12, 276 to 272), while a destination keeps its
// leading size and its text offsets but shrinks to 660 bytes. Job kinds and destination types are
// renumbered too: kind 3 becomes 2, type 6 becomes 1 and type 4 becomes 0.
TEST_F(DocMonTest, AnOlderClientGetsTheOlderLayoutWithItsTextsEndedInTheirFields) {
    const std::u16string library = InstallClient(KWTEST_DOCMON_OLD_LIBRARY, u"vqmold.dll");
    Kwpf::DocMonHandle handle = Kwpf::DocMonInitialize(0);
    ASSERT_NE(handle, nullptr);
    auto lastData = Stub<const BYTE* (*)(size_t*, long*)>(library, "KwDocMonStub_LastData");
    ASSERT_NE(lastData, nullptr);
    const std::vector<BYTE> record = Record();
    EXPECT_EQ(Kwpf::DocMonSetJobData(handle, record.data()), 1);
    size_t size = 0;
    long pointerOffset = 0;
    const BYTE* block = lastData(&size, &pointerOffset);
    // 536 for the job part and 2 * 660 for the destinations make 1856.
    ASSERT_EQ(size, 1856u);
    EXPECT_EQ(pointerOffset, 536);
    auto get = [&](size_t offset) {
        uint32_t value;
        std::memcpy(&value, block + offset, 4);
        return value;
    };
    EXPECT_EQ(get(0), 2u);
    EXPECT_EQ(get(4), 2u);  // job kind 3
    EXPECT_EQ(get(8), 77u);
    // The string is built up to the first zero, so a length of 259 proves that the last byte of
    // the 260-byte field was given up for the ending. Without it the text would continue into the
    // printer name at 272.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 12)), std::string(259, 'D'));
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 272), "KW-MF4500 PS");
    EXPECT_EQ(get(536), 660u);
    EXPECT_EQ(get(536 + 4), 1u);  // type 6
    EXPECT_EQ(get(536 + 8), 100u);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 536 + 12), "fax:0123");
    // The same rule for a 32-byte field: 31 characters are kept and the last byte ends them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 536 + 596)), std::string(31, 'P'));
    // The second destination starts at 536 + 660 = 1196, directly after the first.
    EXPECT_EQ(get(536 + 660 + 4), 0u);  // type 4
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 536 + 660 + 12), "mail:a@b");
    EXPECT_EQ(Kwpf::DocMonUninitialize(handle), 1);
}

TEST_F(DocMonTest, ANewerClientGetsTheRecordAsItIs) {
    const std::u16string library = InstallClient(KWTEST_DOCMON_LIBRARY, u"vqmapi.dll");
    Kwpf::DocMonHandle handle = Kwpf::DocMonInitialize(0);
    ASSERT_NE(handle, nullptr);
    auto lastData = Stub<const BYTE* (*)(size_t*, long*)>(library, "KwDocMonStub_LastData");
    auto calls = Stub<const char* (*)()>(library, "KwDocMonStub_Calls");
    ASSERT_NE(lastData, nullptr);
    const std::vector<BYTE> record = Record();
    EXPECT_EQ(Kwpf::DocMonSetJobData(handle, record.data()), 1);
    size_t size = 0;
    long pointerOffset = 0;
    const BYTE* data = lastData(&size, &pointerOffset);
    ASSERT_EQ(size, record.size());
    // The comparison includes the address at 600, so the record must arrive with its pointer
    // unchanged as well as its texts unshortened.
    EXPECT_EQ(std::memcmp(data, record.data(), size), 0);
    Kwpf::DocMonExec(handle);
    // The log holds one call per line. Searching for both names as one piece demands that the data
    // is set immediately before the monitor is run.
    EXPECT_NE(std::string(calls()).find("VqmSetVqmDataEx\nVqmExecDocMon\n"), std::string::npos);
    EXPECT_EQ(Kwpf::DocMonUninitialize(handle), 1);
}

// The job described to the monitor at the start of a document.
class DocMonJobTest : public KwMgrTest::DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        library_ = InstallClient(KWTEST_DOCMON_LIBRARY, u"vqmapi.dll");
        // The test's own reference keeps the client, and the data it last received, available
        // after a job has let go of it.
        held_ = LoadLibraryW(library_.c_str());
        ASSERT_NE(held_, nullptr);
        jobInfo_.SetStringA(Kwpf::JI_DOCUMENT_NAME, "Quarterly.pdf");
        jobInfo_.SetStringA(Kwpf::JI_USER_NAME, "alice");
        jobInfo_.SetStringA(Kwpf::JI_PRINTER_NAME, "KW Manager");
        jobInfo_.SetStringA(Kwpf::JI_PORT_NAME, "IP_192.0.2.7");
        jobInfo_.SetStringA(Kwpf::JI_DESTINATION, "Tray 1");
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, and then no library is held.
        if (held_) FreeLibrary(held_);
        DataMgrFixture::TearDown();
    }
    // What the client received: the job record and its destination.
    std::vector<BYTE> Received() {
        auto lastData = reinterpret_cast<const BYTE* (*)(size_t*, long*)>(
            reinterpret_cast<void*>(GetProcAddress(held_, "KwDocMonStub_LastData")));
        size_t size = 0;
        long offset = 0;
        const BYTE* data = lastData(&size, &offset);
        // Copies the bytes out of the client's memory, so the result does not change with later
        // submissions.
        return std::vector<BYTE>(data, data + size);
    }
    static uint32_t U32(const std::vector<BYTE>& data, size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, data.data() + offset, 4);
        return value;
    }
    static std::string Text(const std::vector<BYTE>& data, size_t offset, size_t field) {
        // The length is capped at the field's size, so a text that fills its field without a zero
        // does not draw in the next one.
        return std::string(reinterpret_cast<const char*>(data.data() + offset),
                           strnlen(reinterpret_cast<const char*>(data.data() + offset), field));
    }

    std::u16string library_;
    HMODULE held_ = nullptr;
    Kwpf::CJobInfo jobInfo_;
};

TEST_F(DocMonJobTest, TheJobAndItsDestinationReachTheClient) {
    jobInfo_.SetStringA(Kwpf::JI_JOB_TYPE, "SecurePrint");
    Kwpf::CDocMonJob job;
    ASSERT_TRUE(job.Open(&jobInfo_, &manager_));
    ASSERT_NE(job.GetHandle(), nullptr);
    job.Submit();
    EXPECT_TRUE(job.IsSubmitted());
    const std::vector<BYTE> data = Received();
    ASSERT_EQ(data.size(), 608u + 812u);
    EXPECT_EQ(U32(data, 0), 608u);
    EXPECT_EQ(U32(data, 4), 1u);
    EXPECT_EQ(U32(data, 8), 3u);
    EXPECT_EQ(U32(data, 12), 11u);
    EXPECT_EQ(Text(data, 16, 260), "IP_192.0.2.7");
    EXPECT_EQ(Text(data, 276, 256), "KW Manager");
    EXPECT_EQ(Text(data, 532, 64), "alice");
    const size_t d = 608;
    EXPECT_EQ(U32(data, d), 812u);
    EXPECT_EQ(U32(data, d + 4), 3u);
    // The time comes from the running clock here, so it is just checked for not being 0; the
    // delayed-job test fixes the clock and checks the value.
    EXPECT_NE(U32(data, d + 8), 0u);
    EXPECT_EQ(Text(data, d + 272, 64), "JOB-0001");
    EXPECT_EQ(Text(data, d + 336, 260), "Quarterly.pdf");
    EXPECT_EQ(Text(data, d + 732, 80), "Tray 1");
    // Submitting also writes back to the job information: the client's identifier, a dot, then the
    // job's identifier.
    EXPECT_EQ(jobInfo_.GetStringA(Kwpf::JI_DOCMON_JOB_ID), "CLIENT-01.JOB-0001");
    job.Close();
    // This count belongs to the binding, so it returns to 0 although the fixture still holds the
    // library itself.
    EXPECT_EQ(Kwpf::DocMonReferenceCount(), 0);
}

TEST_F(DocMonJobTest, AFaxIsReportedByItsControlText) {
    const struct {
        const char* lines;
        uint32_t code;
    } cases[] = {
        {"@PJL SET JOBATTR=\"@FAXN=1\"\n@PJL SET JOBATTR=\"@DESE=0123\"\n", 6},
        {"@PJL SET JOBATTR=\"@FAXN=1\"\n", 1},
        {"@PJL SET JOBATTR=\"@DESE=0123\"", 6},  // the last line without a line feed
    };
    // The @DESE line decides the type: 6 with it, whether or not @FAXN is there, and 1 with @FAXN
    // alone.
    for (const auto& c : cases) {
        jobInfo_.SetStringA(Kwpf::JI_JOB_TYPE, "Fax");
        jobInfo_.SetStringA(Kwpf::JI_FAX_LINES, c.lines);
        jobInfo_.SetStringA(Kwpf::JI_FAX_TEXT_LINE1, "To: Bob");
        Kwpf::CDocMonJob job;
        ASSERT_TRUE(job.Open(&jobInfo_, &manager_));
        job.Submit();
        const std::vector<BYTE> data = Received();
        ASSERT_EQ(data.size(), 608u + 812u);
        EXPECT_EQ(U32(data, 608 + 4), c.code) << c.lines;
        EXPECT_EQ(Text(data, 608 + 596, 32), "To: Bob");
    }
}

// Every byte of what the client receives for a delayed job, on a fixed clock: the waiting time
// runs to the delayed-print time today, or tomorrow once it has passed, and never below 0.
TEST_F(DocMonJobTest, ADelayedJobsRecordsByteForByte) {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ, so that the hours of the fixed clock and the
    // seconds below agree on any machine.
    tzset();
    SYSTEMTIME now{};
    now.wYear = 2026;
    now.wMonth = 3;
    now.wDay = 4;
    now.wHour = 5;
    now.wMinute = 6;
    now.wSecond = 7;
    KwPlat::SetClock(&now);
    const uint32_t seconds = 1772600767;  // 2026-03-04 05:06:07 UTC
    jobInfo_.SetStringA(Kwpf::JI_JOB_TYPE, "DelayedPrint");
    const struct {
        int delayed;  // hour * 256 + minute
        // Seconds from 05:06:07. 06:00 is 53 minutes 53 seconds away, 3233. 05:05 went by 67
        // seconds ago, so 86400 - 67 = 86333. 05:06 began 7 seconds ago but is still the current
        // minute, so it is not moved to tomorrow and the -7 becomes 0.
        uint32_t wait;
    } cases[] = {
        {6 * 256 + 0, 3233},    // 06:00 today
        {5 * 256 + 5, 86333},   // 05:05 has passed: tomorrow
        {5 * 256 + 6, 0},       // this minute: now
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delayed);
        ASSERT_EQ(manager_.SetOptionInt("DelayedPrintTime", c.delayed), S_OK);
        Kwpf::CDocMonJob job;
        ASSERT_TRUE(job.Open(&jobInfo_, &manager_));
        job.Submit();
        ASSERT_TRUE(job.IsSubmitted());
        // Starts from zeros, so bytes not set below, such as the rest of each text field, must
        // arrive as zero.
        std::vector<BYTE> expected(608 + 812, 0);
        auto put = [&](size_t at, uint32_t value) { std::memcpy(&expected[at], &value, 4); };
        auto text = [&](size_t at, const std::string& value) { std::memcpy(&expected[at], value.data(), value.size()); };
        put(0, 608);
        put(4, 1);
        put(8, 3);
        put(12, 11);
        text(16, "IP_192.0.2.7");
        text(276, "KW Manager");
        text(532, "alice");
        const size_t d = 608;
        put(d, 812);
        put(d + 4, 5);
        put(d + 8, seconds);
        text(d + 12, "IP_192.0.2.7");
        text(d + 272, "JOB-0001");
        text(d + 336, "Quarterly.pdf");
        std::string staple;
        manager_.GetOptionString("StapleInMenu", staple);
        // The expected value follows the manager's current setting instead of assuming a default:
        // 0 for "Off", 1 for anything else.
        put(d + 660, staple == "Off" ? 0 : 1);
        put(d + 664, c.wait);
        text(d + 732, "Tray 1");
        std::vector<BYTE> data = Received();
        ASSERT_EQ(data.size(), expected.size());
        // That address differs from run to run, so its 8 bytes are cleared to match the zeros in
        // the expected block.
        std::memset(&data[600], 0, 8);  // the destination's address, which the client follows
        for (size_t i = 0; i < data.size(); ++i) {
            // Compared byte by byte so that a failure names the first offset that differs.
            ASSERT_EQ(data[i], expected[i]) << "byte " << i;
        }
    }
    // The clock is shared by the process, so later tests must not inherit the fixed time.
    KwPlat::SetClock(nullptr);
}

TEST_F(DocMonJobTest, NoClientNoJob) {
    // Removes the registration through its 64-bit path. The files stay and the fixture still has
    // the library loaded, so Open has to fail because of the missing key.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\Quillon");
    Kwpf::CDocMonJob job;
    EXPECT_FALSE(job.Open(&jobInfo_, &manager_));
    EXPECT_EQ(job.GetHandle(), nullptr);
}

}  // namespace
