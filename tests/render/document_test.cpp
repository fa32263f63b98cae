// Documents through the plug-in's hooks with a fake PostScript core: the held-back output and
// its flush behind the job header, the job data from the job information file and by escape,
// and the core's own document calls.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>
#include <win/spooldata.h>

#include <cstring>

#include "base/localetext.h"
#include "common/escape.h"
#include "jobheader/jobinfofilename.h"
#include "jobheader/renderdata.h"
#include "main/ddihook.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

using KwRenderTest::CaptureSpool;
using KwRenderTest::SpoolCapture;
using Log = std::vector<std::string>;

// The fakes below are plain driver functions with no argument for a test context, so they report
// to one function-local static. It outlives a single test, which is why SetUp clears it. Entries
// stay in call order, and the tests compare the whole list or its last entry.
Log& CoreLog() {
    static Log log;
    return log;
}

// The job id becomes part of the entry, so "core:startdoc7" shows not only that the hook called
// through to the core but also that it passed kJobId on.
BOOL CoreStartDoc(SURFOBJ*, LPWSTR, DWORD jobId) {
    CoreLog().push_back("core:startdoc" + std::to_string(jobId));
    return TRUE;
}
BOOL CoreStartPage(SURFOBJ*) {
    CoreLog().push_back("core:startpage");
    return TRUE;
}
BOOL CoreEndDoc(SURFOBJ*, FLONG) {
    CoreLog().push_back("core:enddoc");
    return TRUE;
}
// 77 differs from the 1 and 8 that the tests expect of escapes the plug-in answers itself, so a
// caller that gets 77 knows the core was asked.
ULONG CoreEscape(SURFOBJ*, ULONG code, ULONG, PVOID, ULONG, PVOID) {
    CoreLog().push_back("core:escape" + std::to_string(code));
    return 77;
}

// Writes a marker as the job header when the job begins.
class HeaderFunction : public Kwpf::RenderingFunction {
public:
    // Only a reference is kept, so the log has to outlive this function object. The fixture passes
    // its own events_ member.
    explicit HeaderFunction(Log& log) : log_(log) {}
    // OnBeginJob writes through system_, so this has to run before the first job event. No
    // reference is added here; the fixture holds the rendering system until TearDown.
    HRESULT Initialize(Kwpf::IKwpsRenderingSystem* system) override {
        system_ = system;
        return S_OK;
    }
    HRESULT Reinitialize(Kwpf::IKwpsRenderingSystem* system) override { return Initialize(system); }
    HRESULT OnStartDoc(LPCWSTR, DWORD jobId) override {
        log_.push_back("start" + std::to_string(jobId));
        return S_OK;
    }
    HRESULT OnBeginStream() override {
        log_.push_back("beginstream");
        return S_OK;
    }
    // The event is logged before the write, so it appears even when the write fails. The 8 is the
    // length of "<HEADER>" without its terminator, and the size test below adds the same 8 to its
    // total.
    HRESULT OnBeginJob() override {
        log_.push_back("beginjob");
        return system_->WritePrinterRaw("<HEADER>", 8);
    }
    HRESULT OnEndDoc() override {
        log_.push_back("enddoc");
        return S_OK;
    }

private:
    Log& log_;
};

// Each test plays the core by hand: StartDoc, Write, then the page and end hooks on surface_. The
// hooks get from surface_.dhpdev to devobj_ and from its pdevOEM to pdev_, so those links must
// stand before a hook is called. Results are read in three places: the captured spool bytes,
// CoreLog() for calls that reached the core, and events_ for calls that reached the plug-in's
// function chain.
class DocumentTest : public KwTest::MachineTest {
protected:
    static constexpr const char16_t* kPrinter = u"KW Render";
    static constexpr DWORD kJobId = 7;

    void SetUp() override {
        CoreLog().clear();
        SpoolCapture().clear();
        KwRenderTest::SpoolFails() = false;
        // The capture replaces the spool writer before the plug-in object exists, so no output of
        // a test can go to another writer.
        Kwpf::SetSpoolWriter(CaptureSpool);
        KwPlat::PrinterDefinition definition;
        definition.name = kPrinter;
        definition.driverName = u"KW Render Test";
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        KwPlat::JobDefinition job;
        job.jobId = kJobId;
        job.document = u"Report";
        job.userName = u"alice";
        job.machineName = u"\\\\HOST";
        ASSERT_TRUE(KwPlat::AddJob(kPrinter, job));
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));

        system_ = new Kwpf::PluginRenderingSystem();
        void* ps2 = nullptr;
        ASSERT_EQ(system_->QueryInterface(IID_IPrintOemPS2, &ps2), S_OK);
        // QueryInterface added a reference when it succeeded. Giving it back here leaves the one
        // reference that TearDown releases, and system_ stays usable in between.
        system_->Release();
        core_.plugin = system_;
        ASSERT_EQ(system_->PublishDriverInterface(&core_), S_OK);  // the core after no helper

        devmode_.dmSize = sizeof(DEVMODEW);
        devobj_.dwSize = sizeof(devobj_);
        devobj_.hPrinter = printer_;
        devobj_.pPublicDM = &devmode_;
        surface_.dhpdev = reinterpret_cast<DHPDEV>(&devobj_);
        // These four entries stand for the core's own driver functions, which the hooks call on
        // to. The count 4 passed in each DRVENABLEDATA has to match this array; with a smaller
        // count the last entries would not be seen, with a larger one the plug-in would read past
        // the end.
        coreFunctions_[0] = {INDEX_DrvStartDoc, Kwpf::DriverFunctionCast<PFN>(&CoreStartDoc)};
        coreFunctions_[1] = {INDEX_DrvStartPage, Kwpf::DriverFunctionCast<PFN>(&CoreStartPage)};
        coreFunctions_[2] = {INDEX_DrvEndDoc, Kwpf::DriverFunctionCast<PFN>(&CoreEndDoc)};
        coreFunctions_[3] = {INDEX_DrvEscape, Kwpf::DriverFunctionCast<PFN>(&CoreEscape)};
        DRVENABLEDATA core{0x10000, 4, coreFunctions_};
        PDEVOEM pdev = nullptr;
        ASSERT_EQ(system_->EnablePDEV(&devobj_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev), S_OK);
        // EnablePDEV only returns the new object. Storing it in devobj_ is the caller's part, and
        // until that is done a hook that starts from surface_ cannot reach it.
        devobj_.pdevOEM = pdev;
        pdev_ = static_cast<Kwpf::COemPDEVPS*>(pdev);

        // The chain of this test: a header writer in place of the real functions.
        auto* functions = new Kwpf::CFunctionContainer(Kwpf::CFunctionContainer::Empty{});
        functions->AddFunction(new HeaderFunction(events_));
        // Initialization hands system_ to HeaderFunction, whose OnBeginJob dereferences it. The
        // chain is therefore initialized before it is attached to the PDEV.
        ASSERT_EQ(functions->Initialize(system_), S_OK);
        pdev_->functions = functions;
    }

    // Teardown runs against the order of setup. The PDEV goes first, while the printer handle it
    // was made with is still open and the plug-in object still exists; the spool writer is reset
    // last, so anything written during these calls still lands in the capture.
    void TearDown() override {
        system_->DisablePDEV(&devobj_);
        system_->DisableDriver();
        system_->Release();
        ClosePrinter(printer_);
        Kwpf::SetSpoolWriter(nullptr);
    }

    // The count starts at 0 and is copied out on failure too, so a test can check it after a
    // failed call. The cast is needed because the driver interface takes a non-const buffer.
    HRESULT Write(const std::string& bytes, DWORD* written = nullptr) {
        DWORD count = 0;
        const HRESULT hr = system_->WritePrinter(&devobj_, const_cast<char*>(bytes.data()),
                                                 static_cast<DWORD>(bytes.size()), &count);
        if (written) *written = count;
        return hr;
    }

    // Captured bytes are kept per printer handle. Indexing creates an empty entry when nothing was
    // written, so "nothing spooled yet" reads as "" instead of failing.
    std::string Spooled() { return SpoolCapture()[printer_]; }

    BOOL StartDoc() {
        // The hook takes a writable string pointer, so the literal is copied into a local string
        // first.
        std::u16string name = u"Report";
        return Kwpf::HookDrvStartDoc(&surface_, name.data(), kJobId);
    }

    // A job data stream that carries a job information record with that job type.
    static std::vector<BYTE> JobDataStream(const std::u16string& jobType) {
        Kwpf::CJobInfo record;
        record.SetStringW(Kwpf::JI_JOB_TYPE, jobType);
        // The buffer has 4096 bytes more than the reported block size. Just the number of bytes
        // that Serialize returns goes into the stream, so the spare room never reaches a test.
        std::vector<BYTE> blob(record.GetBlockSize() + 4096);
        const DWORD size = record.Serialize(blob.data(), static_cast<DWORD>(blob.size()));
        Kwpf::CRenderSendData data;
        data.AddItem(Kwpf::JDS_JOB_INFO, size, blob.data());
        DWORD total = 0;
        const BYTE* stream = nullptr;
        data.Build(&total, &stream);
        return std::vector<BYTE>(stream, stream + total);
    }

    // The job information file of this test's job.
    std::u16string JobFilePath() {
        DWORD needed = 0;
        // The first call has no buffer and serves only to learn the size; its failure is expected
        // and not checked. The second call must succeed with exactly that size.
        GetJobW(printer_, kJobId, 1, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetJobW(printer_, kJobId, 1, buffer.data(), needed, &needed));
        Kwpf::CJobInfoFileName name;
        name.SetJobInformation(*reinterpret_cast<JOB_INFO_1W*>(buffer.data()));
        std::u16string file;
        name.GetFileName(file);
        std::u16string folder;
        EXPECT_TRUE(Kwpf::GetTempFolderPath(folder));
        // A fresh machine may not have the folder yet.
        for (size_t at = folder.find(u'\\', 3); at != std::u16string::npos; at = folder.find(u'\\', at + 1)) {
            CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        }
        return folder + file;
    }

    // The assertions leave only this helper. A failed write marks the test as failed, but the
    // calling test goes on with its next line.
    static void WriteFile(const std::u16string& path, const std::vector<BYTE>& bytes) {
        Kwpf::CKwFile file;
        ASSERT_TRUE(file.Open(path.c_str(), Kwpf::CKwFile::ModeWrite));
        ASSERT_EQ(file.Write(bytes.data(), static_cast<DWORD>(bytes.size())), bytes.size());
    }
    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::u16string JobType() {
        WCHAR name[64] = {};
        // The size is passed in bytes, 128 for the 64 characters. The buffer starts zeroed, so a
        // record without a job type gives an empty string.
        pdev_->document->Record().GetStringW(Kwpf::JI_JOB_TYPE, name, sizeof(name));
        return name;
    }

    // As the first member, the heap is built before the other members and destroyed after them.
    KwRenderTest::ScopedRenderingHeap heap_;
    HANDLE printer_ = nullptr;
    Kwpf::PluginRenderingSystem* system_ = nullptr;
    KwRenderTest::FeedbackCore core_;
    DEVMODEW devmode_{};
    DEVOBJ devobj_{};
    SURFOBJ surface_{};
    DRVFN coreFunctions_[4];
    Kwpf::COemPDEVPS* pdev_ = nullptr;
    Log events_;
};

TEST_F(DocumentTest, OutputIsHeldUntilTheFirstPageAndFollowsTheHeader) {
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(CoreLog(), (Log{"core:startdoc7"}));
    EXPECT_TRUE(events_.empty());  // the start goes out with the flush
    DWORD written = 0;
    ASSERT_EQ(Write("%!PS-Adobe-3.0\r\n", &written), S_OK);
    // The 14 visible characters plus CR and LF make 16. Held bytes are reported as written in
    // full, although nothing has reached the spool yet.
    EXPECT_EQ(written, 16u);
    ASSERT_EQ(Write("%%Pages: 1\r\n"), S_OK);
    EXPECT_EQ(Spooled(), "");

    ASSERT_TRUE(Kwpf::HookDrvStartPage(&surface_));
    // One page start does the whole flush: the chain gets its start, stream and job events, the
    // header goes out during the last of these, and the held bytes follow in the order they were
    // written.
    EXPECT_EQ(Spooled(), "<HEADER>%!PS-Adobe-3.0\r\n%%Pages: 1\r\n");
    EXPECT_EQ(events_, (Log{"start7", "beginstream", "beginjob"}));
    EXPECT_TRUE(pdev_->document->jobDataPresent);  // filled from the settings
    EXPECT_EQ(CoreLog().back(), "core:startpage");

    ASSERT_EQ(Write("showpage\r\n"), S_OK);  // written through from now on
    EXPECT_EQ(Spooled(), "<HEADER>%!PS-Adobe-3.0\r\n%%Pages: 1\r\n"
                         "showpage\r\n");
    ASSERT_TRUE(Kwpf::HookDrvStartPage(&surface_));  // the second page flushes nothing again
    EXPECT_EQ(events_.size(), 3u);

    ASSERT_TRUE(Kwpf::HookDrvEndDoc(&surface_, 0));
    // The plug-in's events and the core's calls are kept in separate logs, so these checks show
    // that both were reached, not which came first.
    EXPECT_EQ(events_.back(), "enddoc");
    EXPECT_TRUE(pdev_->document->ended);
    EXPECT_EQ(CoreLog().back(), "core:enddoc");
}

TEST_F(DocumentTest, TheStreamTheFunctionsWriteComesBackThroughTheOutputPath) {
    ASSERT_TRUE(StartDoc());
    // The bytes are written through the rendering system instead of the core's output call, yet
    // they are held like the core's own: they appear only at the page start, behind the header.
    ASSERT_EQ(system_->Write("%%Inserted\r\n", 12), S_OK);
    ASSERT_TRUE(Kwpf::HookDrvStartPage(&surface_));
    EXPECT_EQ(Spooled(), "<HEADER>%%Inserted\r\n");
}

TEST_F(DocumentTest, MoreThanTheLimitFlushesWithoutAPage) {
    ASSERT_TRUE(StartDoc());
    const std::string block(0x10000, 'x');
    DWORD held = 0;
    // Blocks of 65536 bytes are added as long as the sum does not pass the limit. Reaching the
    // limit exactly still holds everything back; only the next block, which goes beyond it, starts
    // the flush.
    while (held + block.size() <= Kwpf::kDocumentBufferFlushLimit) {
        ASSERT_EQ(Write(block), S_OK);
        held += static_cast<DWORD>(block.size());
    }
    EXPECT_EQ(Spooled(), "");
    ASSERT_EQ(Write(block), S_OK);  // now above the limit
    const std::string spooled = Spooled();
    // The 8 is the header. All held blocks and the one that crossed the limit are there, so the
    // flush loses nothing of the write that caused it.
    EXPECT_EQ(spooled.size(), 8 + held + block.size());
    EXPECT_EQ(spooled.rfind("<HEADER>", 0), 0u);
    EXPECT_TRUE(pdev_->document->flushed);
    EXPECT_EQ(pdev_->document->output.Used(), 0u);
}

TEST_F(DocumentTest, OutputThatCannotBeHeldIsNotReportedAsWritten) {
    // A heap with room for the first buffer only.
    HANDLE small = Kwpf::CreatePrivateHeap(0x10000, 0x18000);
    HANDLE previous = Kwpf::GetRenderingHeap();
    // The small heap is made current before the document starts, so that the document's output
    // buffer is allocated from it. Two blocks of 0xC000 bytes come to 0x18000, which leaves no
    // room for the heap's own data.
    Kwpf::SetRenderingHeap(small);
    ASSERT_TRUE(StartDoc());
    DWORD written = 1;
    ASSERT_EQ(Write(std::string(0xC000, 'a'), &written), S_OK);
    EXPECT_EQ(written, 0xC000u);
    EXPECT_TRUE(FAILED(Write(std::string(0xC000, 'b'), &written)));
    EXPECT_EQ(written, 0u);
    // The failed second write must leave the first block intact: the flush sends the header and
    // the 'a' bytes, with no trace of the 'b' bytes.
    ASSERT_TRUE(Kwpf::HookDrvStartPage(&surface_));
    EXPECT_EQ(Spooled(), "<HEADER>" + std::string(0xC000, 'a'));
    delete pdev_->document;  // its buffer belongs to the small heap
    // TearDown still disables this PDEV. With the pointer cleared it finds no document to delete a
    // second time after the heap is gone.
    pdev_->document = nullptr;
    Kwpf::SetRenderingHeap(previous);
    Kwpf::DestroyPrivateHeap(small);
}

TEST_F(DocumentTest, FailedSpoolWriteIsAnError) {
    ASSERT_TRUE(StartDoc());
    // The page start has to come before the spool is made to fail. Ahead of it, the write would
    // only be held in memory and would not touch the failing writer.
    ASSERT_TRUE(Kwpf::HookDrvStartPage(&surface_));
    KwRenderTest::SpoolFails() = true;
    DWORD written = 1;
    EXPECT_TRUE(FAILED(Write("lost", &written)));
    EXPECT_EQ(written, 0u);
}

TEST_F(DocumentTest, JobDataFromTheJobInformationFileWhichIsThenDeleted) {
    const std::u16string path = JobFilePath();
    // The file has to exist before StartDoc, because the start of the document reads and deletes
    // it. No page or flush is needed for that.
    WriteFile(path, JobDataStream(u"SecurePrint"));
    ASSERT_TRUE(StartDoc());
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(pdev_->document->jobDataPresent);
    EXPECT_EQ(JobType(), u"SecurePrint");
    EXPECT_EQ(pdev_->jobDataState, Kwpf::kJobDataByFile);
}

TEST_F(DocumentTest, DamagedJobInformationFileIsDeletedToo) {
    const std::u16string path = JobFilePath();
    std::vector<BYTE> stream = JobDataStream(u"SecurePrint");
    // Inverting the byte changes it whatever its value was, while the stream keeps its length, so
    // the damage lies in the content and not in the size.
    stream[0] ^= 0xFF;  // the stream marker
    WriteFile(path, stream);
    ASSERT_TRUE(StartDoc());
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(pdev_->document->jobDataPresent);
    EXPECT_EQ(JobType(), u"");
}

TEST_F(DocumentTest, JobDataByEscapeAfterTheAnnouncement) {
    const std::u16string path = JobFilePath();
    // The file says "Form" and the escape below sends "SamplePrint", so the job type found at the
    // end tells which of the two sources was used.
    WriteFile(path, JobDataStream(u"Form"));
    const Kwpf::EscStartDocInput announce{1, 0};
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_START_DOC, sizeof(announce),
                                  const_cast<Kwpf::EscStartDocInput*>(&announce), 0, nullptr),
              1u);
    ASSERT_TRUE(StartDoc());
    EXPECT_TRUE(Exists(path));  // announced: the file is not read
    EXPECT_EQ(pdev_->jobDataState, Kwpf::kJobDataByEscape);
    // The configuration side asks after the core's start of document whether its announcement
    // arrived: it did, although the document has moved the state on.
    Kwpf::EscQueryInput announced{Kwpf::ESC_QUERY_DOC_ANNOUNCED, 0};
    Kwpf::EscQueryAnswer reply{};
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_QUERY, sizeof(announced), &announced, sizeof(reply), &reply),
              8u);
    EXPECT_EQ(reply.value, Kwpf::kEscQueryDocAnnounced);

    std::vector<BYTE> stream = JobDataStream(u"SamplePrint");
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_WRITE_JOB_DATA, static_cast<ULONG>(stream.size()),
                                  stream.data(), 0, nullptr),
              1u);
    EXPECT_TRUE(pdev_->document->jobDataPresent);
    EXPECT_EQ(JobType(), u"SamplePrint");

    Kwpf::EscQueryInput query{Kwpf::ESC_QUERY_DOC_STATE, 0};
    Kwpf::EscQueryAnswer answer{};
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_QUERY, sizeof(query), &query, sizeof(answer), &answer), 8u);
    EXPECT_EQ(answer.value, 1u);
    // An announced document leaves the file alone, so the test has to remove it itself.
    DeleteFileW(path.c_str());
}

TEST_F(DocumentTest, DamagedOrShortStreamByEscapeFails) {
    ASSERT_TRUE(StartDoc());
    std::vector<BYTE> stream = JobDataStream(u"Fax");
    std::vector<BYTE> damaged = stream;
    // Byte 4 is the low byte of the second DWORD, which holds 12 in a well-formed header.
    // Overwriting it turns 12 into 4.
    damaged[4] = 4;  // header size below 12
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_WRITE_JOB_DATA, static_cast<ULONG>(damaged.size()),
                                  damaged.data(), 0, nullptr),
              Kwpf::kEscapeFailed);
    // The buffer still contains the whole stream; only the count is 12 bytes short. The reader
    // therefore has to go by the count it is given and not by what lies behind it in memory.
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_WRITE_JOB_DATA, static_cast<ULONG>(stream.size() - 12),
                                  stream.data(), 0, nullptr),
              Kwpf::kEscapeFailed);  // the record runs past the received bytes
    EXPECT_FALSE(pdev_->document->jobDataPresent);
    // Only the header and the end: read whole, nothing changes.
    const DWORD empty[7] = {0xFFFFFFFE, 12, 0x10000, 0, 0, 0xFFFFFFFF, 0};
    // Success and "job data present" are separate results: a well-formed stream without a record
    // returns 1 but leaves the flag false.
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, Kwpf::ESC_WRITE_JOB_DATA, sizeof(empty), const_cast<DWORD*>(empty), 0,
                                  nullptr),
              1u);
    EXPECT_FALSE(pdev_->document->jobDataPresent);
    // Unknown escapes go to the core.
    EXPECT_EQ(Kwpf::HookDrvEscape(&surface_, 0x78657258, 0, nullptr, 0, nullptr), 77u);
}

TEST_F(DocumentTest, DocumentWithoutPagesIsFlushedAndEndedInTheCore) {
    ASSERT_TRUE(StartDoc());
    ASSERT_EQ(Write("%!PS\r\n%%EOF\r\n"), S_OK);
    EXPECT_FALSE(pdev_->document->jobDataPresent);
    // With no page start to trigger it, the end of the document does the flush, so the start
    // events and the header still come before "enddoc". The core's log has no page entry, because
    // none is made up for it.
    EXPECT_TRUE(Kwpf::HookDrvEndDoc(&surface_, 0));
    EXPECT_EQ(Spooled(), "<HEADER>%!PS\r\n%%EOF\r\n");
    EXPECT_EQ(events_, (Log{"start7", "beginstream", "beginjob", "enddoc"}));
    EXPECT_EQ(CoreLog(), (Log{"core:startdoc7", "core:enddoc"}));
}

TEST_F(DocumentTest, CoreDocumentIsEndedEvenWithoutJobData) {
    ASSERT_TRUE(StartDoc());
    pdev_->suppress = 1;  // a separate data job: nothing is flushed, no job data is read
    EXPECT_TRUE(Kwpf::HookDrvEndDoc(&surface_, 0));
    EXPECT_FALSE(pdev_->document->jobDataPresent);
    EXPECT_EQ(CoreLog(), (Log{"core:startdoc7", "core:enddoc"}));
    EXPECT_TRUE(events_.empty());  // but no end-of-document event of the plug-in
    EXPECT_FALSE(pdev_->document->ended);
    // A second end is refused by the hook itself. The core's log stays at two entries, so the core
    // is not asked to end a document twice.
    EXPECT_FALSE(Kwpf::HookDrvEndDoc(&surface_, 0));  // no document open in the core any more
    EXPECT_EQ(CoreLog().size(), 2u);
}

TEST_F(DocumentTest, ResetPdevCarriesTheDocumentAndTheFunctionsOver) {
    ASSERT_TRUE(StartDoc());
    ASSERT_EQ(Write("held\r\n"), S_OK);
    // The first DWORD is the size of the block in bytes, 4 times 4 = 16.
    DWORD privatePart[4] = {16, 0x4B575046, 0x69010000, 0};
    pdev_->SetPrivateDevmode(privatePart);
    pdev_->suppress = 0;
    // Both pointers are saved now because ResetPDEV moves them out of the old PDEV; afterwards
    // they can be compared only with these copies.
    Kwpf::CFunctionContainer* functions = pdev_->functions;
    Kwpf::DocumentInfoPS* document = pdev_->document;

    DEVOBJ fresh = devobj_;
    // The copy shares the printer handle and the public DEVMODE with the old object. The inherited
    // PDEV pointer is cleared, so that the new one cannot be mistaken for the old.
    fresh.pdevOEM = nullptr;
    fresh.pOEMDM = privatePart;
    PDEVOEM made = nullptr;
    DRVENABLEDATA core{0x10000, 4, coreFunctions_};
    ASSERT_EQ(system_->EnablePDEV(&fresh, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &made), S_OK);
    fresh.pdevOEM = made;
    ASSERT_EQ(system_->ResetPDEV(&devobj_, &fresh), S_OK);
    auto* next = static_cast<Kwpf::COemPDEVPS*>(made);
    EXPECT_EQ(next->document, document);
    EXPECT_EQ(next->functions, functions);
    EXPECT_EQ(next->jobDataState, Kwpf::kJobDataByFile);
    // The old PDEV must give up both pointers. Each of the two is disabled later, this new one
    // below and the old one in TearDown, and they must not both hold the same document and
    // functions.
    EXPECT_EQ(pdev_->document, nullptr);
    EXPECT_EQ(pdev_->functions, nullptr);

    SURFOBJ surface{};
    // Hooks find their PDEV through the surface, so the page start needs a surface that leads to
    // the new object.
    surface.dhpdev = reinterpret_cast<DHPDEV>(&fresh);
    ASSERT_TRUE(Kwpf::HookDrvStartPage(&surface));
    EXPECT_EQ(Spooled(), "<HEADER>held\r\n");
    EXPECT_EQ(system_->DisablePDEV(&fresh), S_OK);
}

// Whether the PostScript features are off is read when the document starts and holds for the
// whole job: a change of the printer's data in the middle of it does not change its pages.
TEST_F(DocumentTest, PostScriptFeaturesStayAsTheDocumentStarted) {
    // With 0 at the start the events wait for the flush, and the injection point sends nothing.
    // With 0x80000000 or 1 at the start nothing waits, and the injection point itself sends the
    // stream and job events.
    const struct {
        DWORD atStart;
        DWORD later;
        Log beginStream;  // what the stream's first injection point sends on
    } cases[] = {
        {0, 0x80000000, {}},
        {0x80000000, 0, {"beginstream", "beginjob"}},
        {1, 1, {"beginstream", "beginjob"}},
    };
    std::u16string name = u"OEMDisablePSFeatures";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.atStart << " then " << c.later);
        DWORD bits = c.atStart;
        ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_DWORD, reinterpret_cast<BYTE*>(&bits), sizeof(bits)),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(StartDoc());
        bits = c.later;
        ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_DWORD, reinterpret_cast<BYTE*>(&bits), sizeof(bits)),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // When the features are off, StartDoc has already logged "start7". Clearing the log leaves
        // only what the injection point adds.
        events_.clear();
        DWORD result = 0;
        EXPECT_EQ(system_->Command(&devobj_, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
        EXPECT_EQ(events_, c.beginStream);  // the next case starts the document again, and reads anew
    }
}

TEST_F(DocumentTest, DisabledFeaturesHoldNothingBack) {
    DWORD bits = 0x80000000;
    std::u16string name = u"OEMDisablePSFeatures";
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_DWORD, reinterpret_cast<BYTE*>(&bits), sizeof(bits)),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(events_, (Log{"start7"}));  // at the start of the document
    ASSERT_EQ(Write("%!PS\r\n"), S_OK);
    // The bytes reach the spool without a page start and without the header: the job event that
    // writes the header belongs to the stream's injection point, which this test does not call.
    EXPECT_EQ(Spooled(), "%!PS\r\n");
}

}  // namespace
