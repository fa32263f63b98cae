// The print-time parts of the stand-in platform: escapes routed per printer, documents on a
// printer context as spooler jobs, the job queue calls, named mutexes, the computer name and
// owner-only files.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/printdc.h>
#include <sys/stat.h>
#include <windows.h>

#include <string>
#include <vector>

#include "sampleprinter.h"
#include "testmachine.h"

namespace {

// The capitals matter: a test below registers an escape handler under the lower-case form of this
// name and expects it to be found.
const std::u16string kPrintdcPrinter = u"KW Print DC";

// Each test gets its own installed sample printer and an open handle to it. Escape handlers and
// the document observer are set through free functions rather than through the fixture, so a test
// may install them freely and TearDown removes them again.
class PrintDcTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(kPrintdcPrinter, "KW-MF4500"));
        // OpenPrinterW takes a pointer to writable characters, so the constant name is copied
        // first.
        std::u16string name = kPrintdcPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override {
        // The tests' callbacks capture local variables by reference. Left registered, they would
        // reach into a finished test's stack frame the next time an escape or a document call came
        // in.
        KwPlat::ClearEscapeHandlers();
        KwPlat::SetDocumentObserver(nullptr);
        // TearDown runs even when an assertion in SetUp stopped it early, and then there may be no
        // handle to close.
        if (printer_) ClosePrinter(printer_);
    }
    HANDLE printer_ = nullptr;
};

TEST_F(PrintDcTest, EscapesGoToThePrintersHandlerOrTheCatchAll) {
    HDC dc = CreateDCW(u"WINSPOOL", kPrintdcPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const DWORD in = 0x1234;
    DWORD out = 0;
    // ExtEscape answers 0 for an escape that is not implemented, which is the state of a printer
    // without any handler.
    EXPECT_EQ(ExtEscape(dc, 0x7865725A, 4, reinterpret_cast<LPCSTR>(&in), 4, reinterpret_cast<LPSTR>(&out)), 0)
        << "nobody renders the printer yet";
    std::vector<std::u16string> seen;
    // The empty printer name registers the catch-all. Its result, 5, differs from the 8 of the
    // printer's own handler, so the return value alone tells which of the two answered.
    KwPlat::SetEscapeHandler(u"", [&](HDC__*, const std::u16string& printer, int, int, const void*, int, void*) {
        seen.push_back(u"any:" + printer);
        return 5;
    });
    // This handler checks that the context, the escape number and both buffers arrive unchanged,
    // and writes 77 through the output pointer to show that the caller's own variable is filled.
    KwPlat::SetEscapeHandler(u"kw print dc", [&](HDC__* hdc, const std::u16string&, int escape, int inSize,
                                                  const void* input, int outSize, void* output) {
        EXPECT_EQ(hdc, dc);
        EXPECT_EQ(escape, 0x7865725A);
        EXPECT_EQ(inSize, 4);
        EXPECT_EQ(*static_cast<const DWORD*>(input), 0x1234u);
        EXPECT_EQ(outSize, 4);
        *static_cast<DWORD*>(output) = 77;
        seen.push_back(u"own");
        return 8;
    });
    EXPECT_EQ(ExtEscape(dc, 0x7865725A, 4, reinterpret_cast<LPCSTR>(&in), 4, reinterpret_cast<LPSTR>(&out)), 8);
    EXPECT_EQ(out, 77u);
    // No handler is registered for this name, so its escape can only end at the catch-all.
    HDC other = CreateDCW(u"WINSPOOL", u"Another", nullptr, nullptr);
    EXPECT_EQ(ExtEscape(other, 1, 0, nullptr, 0, nullptr), 5);
    // The own handler ran alone for its printer: had the catch-all been called as well, there
    // would be an "any:" entry for that printer too. The very first escape came before any
    // registration and left nothing.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"own", u"any:Another"}));
    // A value that is no device context fails before any handler is asked, even though the
    // catch-all is still registered. Its 5 would otherwise come back here.
    EXPECT_EQ(ExtEscape(reinterpret_cast<HDC>(0x5), 1, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DeleteDC(other);
    DeleteDC(dc);
}

TEST_F(PrintDcTest, ADocumentIsASpoolerJobWithItsPagesInOrder) {
    std::vector<std::string> calls;
    // Every reported call becomes one string such as "StartDoc:7", so a single comparison checks
    // the calls, their order and the job they belong to.
    KwPlat::SetDocumentObserver([&](HDC__*, const std::u16string&, const char* call, unsigned jobId) {
        calls.push_back(std::string(call) + ":" + std::to_string(jobId));
    });
    HDC dc = CreateDCW(u"WINSPOOL", kPrintdcPrinter.c_str(), nullptr, nullptr);
    EXPECT_LE(StartPage(dc), 0) << "no document yet";
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Report";
    doc.lpszDatatype = u"emf";
    // A successful StartDocW returns the spooler's job id. The same number is used below to look
    // the job up through the printer handle.
    const int job = StartDocW(dc, &doc);
    ASSERT_GE(job, 1);
    // The refusal must leave the first document open, as the StartPage that follows still
    // succeeds.
    EXPECT_LE(StartDocW(dc, &doc), 0) << "one document at a time";
    EXPECT_EQ(StartPage(dc), 1);
    // A page has to be ended before the next one can start.
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    // Seven calls were made but four are reported: the early StartPage, the second StartDocW and
    // the nested StartPage were refused and must not reach the observer.
    EXPECT_EQ(calls, (std::vector<std::string>{"StartDoc:" + std::to_string(job), "StartPage:" + std::to_string(job),
                                               "EndPage:" + std::to_string(job), "EndDoc:" + std::to_string(job)}));
    DWORD needed = 0;
    // The call without a buffer only serves to learn the size. The job can still be queried
    // although its document has already ended.
    GetJobW(printer_, static_cast<DWORD>(job), 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetJobW(printer_, static_cast<DWORD>(job), 1, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pDocument), u"Report");
    EXPECT_EQ(std::u16string(info->pDatatype), u"emf");
    DeleteDC(dc);
}

TEST_F(PrintDcTest, SetJobChangesPriorityAndPlaceAndEnumJobsListsTheQueue) {
    for (unsigned id : {3u, 4u, 5u}) {
        KwPlat::JobDefinition job;
        job.jobId = id;
        // The id is turned into a single digit, 3 giving "Doc3", so this works for ids up to 9
        // only.
        job.document = u"Doc" + std::u16string(1, static_cast<char16_t>(u'0' + id));
        job.userName = u"ann";
        ASSERT_TRUE(KwPlat::AddJob(kPrintdcPrinter, job));
    }
    JOB_INFO_1W change{};
    change.Priority = MAX_PRIORITY;
    change.Position = 1;
    // Job 5 goes from the end to the front, which turns the queue 3, 4, 5 into 5, 3, 4.
    ASSERT_TRUE(SetJobW(printer_, 5, 1, reinterpret_cast<LPBYTE>(&change), 0));
    // Position is still 1 here. The refused change must therefore not move job 4 to the front
    // either, which the order checked below would reveal.
    change.Priority = 0;
    EXPECT_FALSE(SetJobW(printer_, 4, 1, reinterpret_cast<LPBYTE>(&change), 0));
    EXPECT_FALSE(SetJobW(printer_, 42, 1, reinterpret_cast<LPBYTE>(&change), 0));
    EXPECT_FALSE(SetJobW(printer_, 4, 3, reinterpret_cast<LPBYTE>(&change), 0));
    // The last error belongs to the call just before it and shows that level 3 was turned down as
    // unsupported.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));

    for (DWORD level : {1u, 2u}) {
        SCOPED_TRACE(level);
        DWORD needed = 0, returned = 0;
        // Asking with no buffer fails but reports the bytes needed, which size the buffer for the
        // real call.
        EXPECT_FALSE(EnumJobsW(printer_, 0, 10, level, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(EnumJobsW(printer_, 0, 10, level, buffer.data(), needed, &needed, &returned));
        ASSERT_EQ(returned, 3u);
        std::vector<std::u16string> documents;
        // The two levels have records of different sizes, so the buffer must be indexed as an
        // array of the type that belongs to the level asked for.
        for (DWORD i = 0; i < returned; ++i) {
            if (level == 1) {
                const auto& j = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())[i];
                documents.push_back(j.pDocument);
                if (j.JobId == 5) {
                    EXPECT_EQ(j.Priority, 99u);
                }
                // Positions count from 1 and follow the new order: job 5 has 1, job 3 has 2 and
                // job 4 has 3.
                EXPECT_EQ(j.Position, i + 1);
            } else {
                documents.push_back(reinterpret_cast<const JOB_INFO_2W*>(buffer.data())[i].pDocument);
            }
        }
        // The strings point inside the caller's buffer.
        EXPECT_EQ(documents, (std::vector<std::u16string>{u"Doc5", u"Doc3", u"Doc4"}));
    }
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer(4096);
    // The first job is given as an index from 0. Starting at 1 with at most one job picks the
    // second of 5, 3, 4.
    ASSERT_TRUE(EnumJobsW(printer_, 1, 1, 1, buffer.data(), 4096, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->pDocument), u"Doc3");
    // Level 0 passes no job record, only the control command.
    ASSERT_TRUE(SetJobW(printer_, 3, 0, nullptr, JOB_CONTROL_DELETE));
    ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 1, buffer.data(), 4096, &needed, &returned));
    EXPECT_EQ(returned, 2u);
}

TEST_F(PrintDcTest, NamedMutexExistsUntilItsLastHandleCloses) {
    HANDLE first = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
    ASSERT_NE(first, nullptr);
    // CreateMutexA sets the last error on success too, and only that tells a new mutex from an
    // existing one. It must be read before any other call changes it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE other = CreateMutexA(nullptr, TRUE, "Local\\Mutex for UniDrv DDM IF");
    // The error is back to success although the call before left ERROR_ALREADY_EXISTS, so a new
    // name has to reset it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(other));
    // This closes the creating handle. The name must stay taken, because the second handle still
    // refers to the mutex.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the second handle keeps it";
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_TRUE(CloseHandle(second));
    HANDLE fresh = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(fresh));
    // The handle was closed one line earlier, so closing it again has to fail.
    EXPECT_FALSE(CloseHandle(fresh));
}

TEST_F(PrintDcTest, ComputerNameIsUpperCaseAndFifteenCharactersAtMost) {
    // The name has 20 characters. Cut to 15 and put in capitals it becomes WORKSTATION-NUM.
    SetEnvironmentVariableW(u"COMPUTERNAME", u"workstation-number-7");
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = 4;
    EXPECT_FALSE(GetComputerNameW(name, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    // The failed call reports the room needed with the terminator, 15 + 1, and that value is the
    // buffer size for the next call. On success the size leaves the terminator out, hence 15.
    EXPECT_EQ(size, 16u);
    ASSERT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"WORKSTATION-NUM");
    EXPECT_EQ(size, 15u);
}

TEST_F(PrintDcTest, OwnerOnlyDescriptorMakesAFileOnlyItsOwnerCanRead) {
    PVOID descriptor = nullptr;
    // A descriptor that grants access to everyone is refused outright, so a caller cannot take it
    // for applied.
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                       &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                      &descriptor, nullptr));
    SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
    const std::u16string path = u"C:\\Windows\\Temp\\owner.bin";
    // The result is ignored because the directory may exist already. CREATE_NEW needs the parent
    // to be there and the file itself not to be.
    CreateDirectoryW(u"C:\\Windows\\Temp", nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The conversion allocated the descriptor, so the caller frees it. That has to wait until
    // CreateFileW has read it, and comes before the assertion so that a failure does not leak it.
    LocalFree(descriptor);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st {};
    ASSERT_EQ(stat(KwPlat::MapPath(path).c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PrintDcTest, ShellExecuteRecordsTheCall) {
    KwPlat::ClearShellExecuted();
    HINSTANCE result = ShellExecuteW(nullptr, u"open", u"https://example.com/?a=1", u"", u"", SW_SHOW);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    const auto calls = KwPlat::GetShellExecuted();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, u"https://example.com/?a=1");
    EXPECT_EQ(calls[0].showCommand, SW_SHOW);
    KwPlat::ClearShellExecuted();
}

// As Windows' shell: a program or document that is not there is not started; the shell tells
// the user so and answers a value of 32 or less, with ERROR_FILE_NOT_FOUND.
TEST_F(PrintDcTest, ShellExecuteOfAMissingFileFailsAndSaysSo) {
    CreateDirectoryW(u"C:\\Windows\\Temp", nullptr);
    HANDLE file = CreateFileW(u"C:\\Windows\\Temp\\there.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct Case {
        const char* what;
        const char16_t* file;
        bool started;
    } cases[] = {
        {"a program that is there", u"C:\\Windows\\Temp\\there.exe", true},
        {"a program that is not", u"C:\\Windows\\Temp\\missing.exe", false},
        {"no file", u"", false},
        {"an address", u"mailto:ann@example.com", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearMessageBoxes();
        // A value left by an earlier case must not pass for this call's error.
        SetLastError(0);
        HINSTANCE result = ShellExecuteW(nullptr, nullptr, c.file, u"-u", nullptr, SW_SHOW);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(result) > 32, c.started);
        const auto boxes = KwPlat::GetMessageBoxes();
        if (c.started) {
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(reinterpret_cast<INT_PTR>(result), 2);  // SE_ERR_FNF
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
            ASSERT_EQ(boxes.size(), 1u);
            // Only the part naming the file is searched for, so further text may surround it. With
            // no file the quotes are empty.
            EXPECT_NE(boxes[0].text.find(u"Windows cannot find '" + std::u16string(c.file) + u"'"), std::u16string::npos);
        }
    }
    KwPlat::ClearMessageBoxes();
    KwPlat::ClearShellExecuted();
    DeleteFileW(u"C:\\Windows\\Temp\\there.exe");
}

}  // namespace
