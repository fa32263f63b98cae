// Document events as the spooler sends them to the configuration plug-in object: the filter
// answer, the event objects per printer handle, and what a PostScript job hands the renderer
// (private escapes, the job data stream, the job information file, the separate job).
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/printdc.h>
#include <sys/stat.h>
#include <windows.h>
#include <win/oemui.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "bindings/dfaxproxy.h"
#include "coreprinters.h"
#include "doceventprinter.h"
#include "docevents/docevent.h"
#include "entry/oemui.h"
#include "jobheader/jobinfo.h"
#include "jobheader/jobinfofilename.h"
#include "jobheader/renderdata.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "dwordat.h"

namespace {

using KwDocTest::Word;

// One name ties the pieces together: the printer is installed, opened and given its escape handler
// under it, jobs are queued to it, and the job record sent to the renderer must carry it.
const std::u16string kPrinter = u"KW DocEvent PS";
const std::u16string kOverlayName = u"kwmf4500_doceventtest.dxdt";

// Settings the document events read that the sample description leaves to other parts.
const char kOverlay[] = R"(*Feature: DocEventCreateJobType
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *Option: 0
    {
        *Value: 0
    }
    *Option: 1
    {
        *Value: 1
    }
    *DefaultOption: 0
}

*Feature: LaunchWebBrowser
{
    *OEMDataType: OEMDM
    *InputType: PickOne
    *Option: Off
    {
        *Value: 0
    }
    *Option: On
    {
        *Value: 1
    }
    *DefaultOption: Off
}

*Feature: SpecifyURL
{
    *OEMDataType: TEMPORARY
    *InputType: Text
    *DataType: STR(256)
    *DefaultOption: ""
}

*Feature: AccountingSystem
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: None
    *Option: Standard
    *DefaultOption: Standard
}

*Feature: AccountIDSelection
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: UserID_AccountID
    {
        *Value: 0
    }
    *Option: BillingID
    {
        *Value: 1
    }
    *DefaultOption: UserID_AccountID
}
)";

// One call of the escape handler. The input is copied because the caller's buffer need not outlive
// the call, and tests look at it later.
struct EscapeRecord {
    int escape;
    std::vector<BYTE> input;
};

// The items of a job data stream by tag.
std::vector<std::pair<DWORD, std::vector<BYTE>>> Items(const std::vector<BYTE>& stream) {
    std::vector<std::pair<DWORD, std::vector<BYTE>>> items;
    const long long used = Kwpf::WalkJobDataStream(stream.data(), stream.size(), [&](DWORD tag, DWORD size, const BYTE* data) {
        // The data pointer leads into the stream itself, so the bytes are copied out before the
        // stream can go away.
        items.push_back({tag, std::vector<BYTE>(data, data + size)});
    });
    // The walk must use up the whole stream. An item cut short or bytes left at the end would
    // otherwise just look like a shorter list.
    EXPECT_EQ(used, static_cast<long long>(stream.size()));
    return items;
}

// Both ends of the conversation are here. Event sends document events to the plug-in object ui_ as
// the spooler would, and the plug-in keeps a CDocEvent per printer handle that tests look up with
// Find. What it sends on arrives in Renderer, which logs the call in escapes_ and answers in the
// renderer's place. A job runs CreateDC, StartDocPre, StartDocPost, then page events and DELETEDC;
// tests put settings or fax data in between the two StartDoc calls.
class DocEventTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallDocEventPrinter(kPrinter, kOverlayName, kOverlay));
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_), S_OK);
        ui_ = new Kwpf::IOemUI();
        // The helper is handed over before MakeDevmode, which builds the settings block through
        // both objects.
        ASSERT_EQ(ui_->PublishDriverInterface(helper_), S_OK);
        MakeDevmode();
        // The handler is tied to the printer's name and captures this fixture, so TearDown has to
        // clear it before the fixture is gone.
        KwPlat::SetEscapeHandler(kPrinter, [this](HDC__*, const std::u16string&, int escape, int inSize,
                                                  const void* input, int outSize, void* output) {
            return Renderer(escape, inSize, input, outSize, output);
        });
        dc_ = CreateDCW(u"WINSPOOL", kPrinter.c_str(), nullptr, Devmode());
        KwPlat::ClearShellExecuted();
    }
    void TearDown() override {
        // A test may end without DELETEDC. The object is found by handle value, so one left behind
        // could be met by a later test that is given the same value.
        Kwpf::CDocEvent::Remove(printer_);
        KwPlat::ClearEscapeHandlers();
        // The print host tests set a command line of their own, which would steer the job data of
        // later tests to another place.
        KwPlat::SetCommandLine(u"");
        KwPlat::ClearShellExecuted();
        if (dc_) DeleteDC(dc_);
        if (ui_) ui_->Release();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }

    // Public part, the PostScript core's part and the plug-in's default part behind it.
    void MakeDevmode() {
        devmode_ = KwTest::MakeCoreDevmode(ui_, helper_, printer_, kPrinter);
        ASSERT_FALSE(devmode_.empty());
    }
    // The pointer leads into devmode_ and is good only as long as that vector is not refilled.
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

    // The rendering plug-in as far as the configuration side talks to it.
    int Renderer(int escape, int inSize, const void* input, int outSize, void* output) {
        const auto* bytes = static_cast<const BYTE*>(input);
        // With a null input the size is ignored and an empty record is kept.
        escapes_.push_back({escape, std::vector<BYTE>(bytes, bytes + (bytes ? inSize : 0))});
        switch (static_cast<DWORD>(escape)) {
        case Kwpf::ESC_START_DOC:
            // A document counts as announced when at least 8 bytes arrive and the first word is 1.
            // Later queries answer from this flag.
            announced_ = inSize >= 8 && Word(bytes) == 1;
            return announced_ ? 1 : -1;
        case Kwpf::ESC_QUERY: {
            if (inSize != 8) return -1;
            const DWORD id = Word(bytes);
            if (id == Kwpf::ESC_QUERY_DOC_ANNOUNCED || id == Kwpf::ESC_QUERY_DOC_STATE) {
                if (outSize != 8) return -1;
                // The announced query gives 2 once a document was announced and 0 before; the
                // state query gives 0 in both cases. The answer lies in the first four of the
                // eight bytes.
                const DWORD answer = id == Kwpf::ESC_QUERY_DOC_ANNOUNCED ? (announced_ ? 2 : 0) : 0;
                std::memcpy(output, &answer, 4);
                return 8;
            }
            if (id == Kwpf::ESC_QUERY_DEVMODE_PS && giveDevmode_) {
                // The renderer's DEVMODE: the one the context was made with (or a short answer).
                const std::vector<BYTE>& answer = devmodeAnswer_.empty() ? devmode_ : devmodeAnswer_;
                const int size = static_cast<int>(answer.size());
                // The size is returned even when the buffer is too small, and nothing is copied
                // then. A caller can therefore ask for the size first and for the data second.
                if (outSize >= size) std::memcpy(output, answer.data(), answer.size());
                return size;
            }
            if (id == Kwpf::ESC_QUERY_SETTINGS && keepSettings_) {
                // The last settings item received, as the rendering plug-in keeps it.
                const int size = static_cast<int>(rendererSettings_.size());
                if (output && outSize >= size) std::memcpy(output, rendererSettings_.data(), rendererSettings_.size());
                return size;
            }
            return 0;  // no settings to give back
        }
        case Kwpf::ESC_WRITE_JOB_DATA:
            // The stream was logged at the top of the function, so it is read back from the last
            // record. If it carries no settings item, the one received before stays.
            if (keepSettings_) {
                for (auto& [tag, data] : Items(escapes_.back().input)) {
                    if (tag == Kwpf::JDS_SETTINGS) rendererSettings_ = data;
                }
            }
            return 1;
        case Kwpf::ESC_OPEN_JOB_DATA_FILE: return 1;
        default: return 0;
        }
    }

    INT Event(INT iEsc, ULONG cbIn = 0, PVOID pvIn = nullptr, ULONG cbOut = 0, PVOID pvOut = nullptr) {
        // The odd start value shows up in a test's comparison if the plug-in never writes the
        // result. The call itself must return S_OK even for events that are answered with
        // DOCUMENTEVENT_UNSUPPORTED; the outcome is in the result alone.
        INT result = 12345;
        EXPECT_EQ(ui_->DocumentEvent(printer_, dc_, iEsc, cbIn, pvIn, cbOut, pvOut, &result), S_OK);
        return result;
    }
    // The record points straight at the fixture's settings block, so changes a test makes to that
    // block before this call reach the plug-in.
    INT CreateDC(BOOL informationContext = FALSE) {
        DOCEVENT_CREATEDCPRE create{};
        create.pszDriver = const_cast<PWSTR>(u"WINSPOOL");
        create.pszDevice = const_cast<PWSTR>(kPrinter.c_str());
        create.pdm = Devmode();
        create.bIC = informationContext;
        return Event(DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create);
    }
    INT StartDocPre() {
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = u"Quarterly report";
        DOCINFOW* pointer = &info;
        // The event data is a pointer to the DOCINFOW pointer, and its size is that of a pointer,
        // not of the structure.
        return Event(DOCUMENTEVENT_STARTDOCPRE, sizeof pointer, &pointer);
    }
    INT StartDocPost(DWORD jobId) { return Event(DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId); }
    // The id must be the one given to StartDocPost afterwards, so that the job the plug-in is told
    // about can be found in the queue.
    void AddSpoolerJob(unsigned jobId) {
        KwPlat::JobDefinition job;
        job.jobId = jobId;
        job.document = u"Quarterly report";
        job.userName = u"ann";
        job.machineName = u"\\\\KWPC";
        ASSERT_TRUE(KwPlat::AddJob(kPrinter, job));
    }
    // Keeps the order of arrival and returns copies, so a later clear of escapes_ does not touch
    // the result.
    std::vector<EscapeRecord> EscapesOf(DWORD code) const {
        std::vector<EscapeRecord> found;
        for (const auto& e : escapes_) {
            if (static_cast<DWORD>(e.escape) == code) found.push_back(e);
        }
        return found;
    }
    std::u16string JobInfoFilePath(DWORD jobId) {
        DWORD needed = 0;
        // The first call has no buffer and serves to learn the size; the second fills it. The job
        // must already be in the queue.
        GetJobW(printer_, jobId, 1, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetJobW(printer_, jobId, 1, buffer.data(), needed, &needed));
        Kwpf::CJobInfoFileName name;
        std::u16string file, folder;
        // The name is made from the spooler's record with the plug-in's own classes, so the test
        // looks for the file where the plug-in would put it without repeating the naming rule.
        EXPECT_EQ(name.SetJobInformation(*reinterpret_cast<const JOB_INFO_1W*>(buffer.data())), S_OK);
        EXPECT_EQ(name.GetFileName(file), S_OK);
        EXPECT_TRUE(Kwpf::GetTempFolderPath(folder));
        return folder + file;
    }

    HANDLE printer_ = nullptr;
    IPrintCoreHelperPS* helper_ = nullptr;
    Kwpf::IOemUI* ui_ = nullptr;
    std::vector<BYTE> devmode_;
    HDC dc_ = nullptr;
    std::vector<EscapeRecord> escapes_;
    bool announced_ = false;
    bool giveDevmode_ = true;
    // When empty, Renderer answers with devmode_ itself; otherwise with these bytes, which lets a
    // test hand over a damaged or shortened block.
    std::vector<BYTE> devmodeAnswer_;
    // While this is false, Renderer answers the settings query with 0 and rendererSettings_ stays
    // unused.
    bool keepSettings_ = false;
    std::vector<BYTE> rendererSettings_;
};

// ---- Filter ----------------------------------------------------------------------------------------

std::vector<DWORD> Filter(int driverKind, UINT allocated = 16) {
    // There is room for 20 entries, more than the 16 claimed by default, and all of it is filled
    // with 0xEE. An entry written beyond the returned count therefore replaces the pattern and is
    // noticed.
    std::vector<BYTE> buffer(offsetof(DOCEVENT_FILTER, aDocEventCall) + 20 * sizeof(DWORD), 0xEE);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    filter->cbSize = static_cast<UINT>(buffer.size());
    filter->cElementsAllocated = allocated;
    filter->cElementsNeeded = 0xABCD;
    // No printer handle or device context is passed: the filter is answered by the static entry
    // alone, before a document event object exists.
    EXPECT_EQ(Kwpf::CDocEvent::HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                                   static_cast<ULONG>(buffer.size()), filter, nullptr, driverKind),
              DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(filter->cElementsNeeded, 0xABCDu) << "not written";
    std::vector<DWORD> events(filter->aDocEventCall, filter->aDocEventCall + filter->cElementsReturned);
    // Nothing is written past the entries returned.
    EXPECT_EQ(filter->aDocEventCall[filter->cElementsReturned], 0xEEEEEEEEu);
    return events;
}

TEST(DocEventFilter, EventsPerDriverKindAndTheEscapeOnlyWhileItsMutexExists) {
    struct Case {
        const char* what;
        int kind;
        const char* heldMutex;
        std::vector<DWORD> expected;
    };
    // Event 11, the escape, joins the list while the mutex of that driver kind exists. The rows
    // with the other kind's mutex make sure the two names are not mixed up. Apart from that, event
    // 6 appears for PostScript, and 7 and 8 for Unidrv.
    const Case cases[] = {
        {"PostScript, no mutex", 1, nullptr, {1, 2, 4, 5, 6, 10, 13, 14}},
        {"PostScript, its mutex", 1, "Local\\Mutex for DDM IF", {1, 2, 4, 5, 6, 10, 11, 13, 14}},
        {"PostScript, the Unidrv mutex", 1, "Local\\Mutex for UniDrv DDM IF", {1, 2, 4, 5, 6, 10, 13, 14}},
        {"Unidrv, no mutex", 3, nullptr, {1, 2, 4, 5, 7, 8, 10, 13, 14}},
        {"Unidrv, its mutex", 3, "Local\\Mutex for UniDrv DDM IF", {1, 2, 4, 5, 7, 8, 10, 11, 13, 14}},
        {"Unidrv, the PostScript mutex", 3, "Local\\Mutex for DDM IF", {1, 2, 4, 5, 7, 8, 10, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mutex lives as long as this handle. It is closed at the end of the row so that the
        // next one starts without it.
        HANDLE held = c.heldMutex ? CreateMutexA(nullptr, TRUE, c.heldMutex) : nullptr;
        EXPECT_EQ(Filter(c.kind), c.expected);
        if (held) CloseHandle(held);
    }
    // The probe's own mutex does not linger.
    HANDLE probe = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
    // CreateMutexA sets ERROR_ALREADY_EXISTS when the name is taken, so success here proves that
    // the last filter call closed the handle it used for looking.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(probe);
}

TEST(DocEventFilter, NeverWritesMoreEntriesThanAllocated) {
    // The answer is cut after the allocated count, not refused: with room for 3, the first three
    // of the PostScript list come back.
    EXPECT_EQ(Filter(1, 3), (std::vector<DWORD>{1, 2, 4}));
    EXPECT_EQ(Filter(3, 0), std::vector<DWORD>{});
    // A byte count too small for the allocation claimed bounds the answer as well.
    std::vector<BYTE> buffer(offsetof(DOCEVENT_FILTER, aDocEventCall) + 2 * sizeof(DWORD) + 8, 0xEE);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    // The structure claims 100 entries and its cbSize still holds the fill pattern, so the limit
    // of 2 can come only from the byte count passed with the call.
    filter->cElementsAllocated = 100;
    const ULONG bytes = static_cast<ULONG>(offsetof(DOCEVENT_FILTER, aDocEventCall) + 2 * sizeof(DWORD));
    EXPECT_EQ(Kwpf::CDocEvent::HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, bytes,
                                                   filter, nullptr, 1),
              DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(filter->cElementsReturned, 2u);
    // The first word after the claimed bytes, inside the 8 spare ones, must still hold the
    // pattern.
    EXPECT_EQ(Word(buffer.data() + bytes), 0xEEEEEEEEu);
}

// ---- Registry --------------------------------------------------------------------------------------

TEST_F(DocEventTest, InformationContextRegistersNothing) {
    EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPRE), DOCUMENTEVENT_UNSUPPORTED) << "no record: nothing is made";
    EXPECT_EQ(Kwpf::CDocEvent::Find(printer_), nullptr);
    // An information context is answered with success, yet no object is made for it. Later events
    // on the handle are then unsupported, and no escape goes out.
    EXPECT_EQ(CreateDC(TRUE), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Kwpf::CDocEvent::Find(printer_), nullptr);
    EXPECT_EQ(StartDocPre(), DOCUMENTEVENT_UNSUPPORTED);
    EXPECT_TRUE(escapes_.empty());
}

// When CreateDC fails after CREATEDCPRE, CREATEDCPOST comes without a device context and no
// DELETEDC follows: the object made for the context goes then; with a context it stays.
TEST_F(DocEventTest, CreateDCPostWithoutAContextRemovesTheObject) {
    DEVMODEW* none = nullptr;
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPOST, sizeof none, &none), DOCUMENTEVENT_SUCCESS);
    // A context came with this CREATEDCPOST, so the object has to be there still.
    ASSERT_NE(Kwpf::CDocEvent::Find(printer_), nullptr);
    INT result = 12345;
    // Called directly and not through Event, which would pass dc_; the null context is what makes
    // the object go.
    ASSERT_EQ(ui_->DocumentEvent(printer_, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof none, &none, 0, nullptr, &result),
              S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Kwpf::CDocEvent::Find(printer_), nullptr);
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), DOCUMENTEVENT_UNSUPPORTED);
}

TEST_F(DocEventTest, SecondCreateReplacesTheObjectAndDeleteDCRemovesIt) {
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* first = Kwpf::CDocEvent::Find(printer_);
    ASSERT_NE(first, nullptr);
    // The first object is gone after this call and its pointer must not be used. The two addresses
    // are not compared, since the second object may be given the memory of the first.
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* second = Kwpf::CDocEvent::Find(printer_);
    ASSERT_NE(second, nullptr);
    // The handler answers 0 to DELETEDC; the entry answers 1 and the object is gone.
    EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Kwpf::CDocEvent::Find(printer_), nullptr);
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), DOCUMENTEVENT_UNSUPPORTED);
    // Two creates and one DELETEDC leave nothing to remove, so the handle had a single object and
    // not a stack of them.
    EXPECT_FALSE(Kwpf::CDocEvent::Remove(printer_));
}

TEST_F(DocEventTest, DevmodeWithoutDriverPartKeepsNoCopy) {
    std::vector<BYTE> bare(devmode_.begin(), devmode_.begin() + sizeof(DEVMODEW));
    // The cut block holds just the public part, and its size field has to agree with that.
    reinterpret_cast<DEVMODEW*>(bare.data())->dmDriverExtra = 0;
    DOCEVENT_CREATEDCPRE create{};
    create.pdm = reinterpret_cast<DEVMODEW*>(bare.data());
    ASSERT_EQ(Event(DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
    ASSERT_NE(event, nullptr);
    // The object is made all the same; there is simply no settings copy behind it, and code that
    // asks for one must expect null.
    EXPECT_EQ(event->GetDevmodeCopy(), nullptr);
    EXPECT_EQ(event->GetOemDevmode(), nullptr);
}

// ---- A PostScript job --------------------------------------------------------------------------------

TEST_F(DocEventTest, ScriptedJobAnnouncesTheDocumentAndSendsTheJobDataStream) {
    AddSpoolerJob(12);
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
    ASSERT_NE(event, nullptr);
    // At this point there is a copy of the application's settings, but the plug-in's own part is
    // withheld. It becomes available in StartDocPre, when the renderer's settings are taken over.
    ASSERT_NE(event->GetDevmodeCopy(), nullptr);
    EXPECT_EQ(event->GetOemDevmode(), nullptr) << "the application's private part is not taken as it is";

    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    // The renderer's DEVMODE is adopted: the plug-in's block is found behind the core's part.
    ASSERT_NE(event->GetOemDevmode(), nullptr);
    // The fixed word at offset 4 shows that the pointer lands at the beginning of the plug-in's
    // block. An offset counted wrongly past the core's part would read something else.
    EXPECT_EQ(Word(event->GetOemDevmode() + 4), 0x4B575046u);
    ASSERT_GE(escapes_.size(), 2u);
    // Order matters: the document is announced first and the settings are asked for second. The
    // announcement is eight bytes, the word 1 followed by a zero word, which is what Renderer
    // accepts.
    EXPECT_EQ(static_cast<DWORD>(escapes_[0].escape), Kwpf::ESC_START_DOC);
    EXPECT_EQ(escapes_[0].input, (std::vector<BYTE>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(static_cast<DWORD>(escapes_[1].escape), Kwpf::ESC_QUERY);
    EXPECT_EQ(Word(escapes_[1].input.data()), static_cast<DWORD>(Kwpf::ESC_QUERY_DEVMODE_PS));
    EXPECT_EQ(event->GetJobMode(), Kwpf::kJobModeStarting);

    ASSERT_EQ(StartDocPost(12), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(event->GetJobMode(), Kwpf::kJobModeRenderer);
    EXPECT_EQ(event->GetSpoolerJobId(), 12u);
    EXPECT_TRUE(event->IsDocumentStarted());
    const auto sent = EscapesOf(Kwpf::ESC_WRITE_JOB_DATA);
    // All job data travels in one stream with one escape, the job record as its first item.
    ASSERT_EQ(sent.size(), 1u);
    const auto items = Items(sent[0].input);
    ASSERT_GE(items.size(), 1u);
    EXPECT_EQ(items[0].first, static_cast<DWORD>(Kwpf::JDS_JOB_INFO));
    Kwpf::CJobInfo record;
    // The record is read as the receiving side would read it, so the mode is set before the bytes
    // are taken in.
    record.SetRenderingSide(true);
    ASSERT_TRUE(record.Deserialize(items[0].second.data(), items[0].second.size()));
    LONG jobId = 0;
    EXPECT_TRUE(record.GetInt(Kwpf::JI_JOB_ID, jobId));
    EXPECT_EQ(jobId, 12);
    EXPECT_EQ(record.GetStringA(Kwpf::JI_JOB_TYPE), "NormalPrint");
    EXPECT_EQ(record.GetStringA(Kwpf::JI_PRINTER_NAME), "KW DocEvent PS");
    // The settings item: feature and option pairs of the qualifying features, one more zero at
    // the end.
    bool settingsSeen = false;
    for (const auto& [tag, data] : items) {
        if (tag != Kwpf::JDS_SETTINGS) continue;
        settingsSeen = true;
        const std::string text(data.begin(), data.end());
        // The count of 21 is needed because the text has zeros inside: 16 letters, a zero, 3
        // letters, a zero. Without it the string would end at the first zero.
        EXPECT_NE(text.find(std::string("LaunchWebBrowser\0Off\0", 21)), std::string::npos);
        // This feature has the data type OEMDM_MUST. Types are compared as whole words, so
        // beginning with OEMDM does not qualify it.
        EXPECT_EQ(text.find("DocEventCreateJobType"), std::string::npos) << "kept in the DEVMODE, not sent";
        ASSERT_GE(text.size(), 2u);
        // The last pair brings one zero of its own and the closing zero follows, so the item ends
        // in two.
        EXPECT_EQ(text.substr(text.size() - 2), std::string("\0\0", 2));
    }
    EXPECT_TRUE(settingsSeen);
    EXPECT_TRUE(KwPlat::GetShellExecuted().empty());

    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), DOCUMENTEVENT_SUCCESS) << "the page is counted";
    EXPECT_EQ(Event(DOCUMENTEVENT_ENDPAGE), DOCUMENTEVENT_SUCCESS);
    // The event is not handled for a PostScript job, which fits the filter answer: number 8 is
    // missing from the PostScript list.
    EXPECT_EQ(Event(DOCUMENTEVENT_ENDDOCPRE), DOCUMENTEVENT_UNSUPPORTED);
    EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Kwpf::CDocEvent::Find(printer_), nullptr);
    // After DELETEDC a document cannot be started on the handle until another CREATEDCPRE.
    EXPECT_EQ(StartDocPre(), DOCUMENTEVENT_UNSUPPORTED);
}

// The settings item holds, in the manager's order, every feature whose "*OEMDataType:" list
// starts with "OEMDM", or with "EXTERNAL_PRINTERDATA" while its "*FeatureProperty:" list starts
// with "DEVICE_OPTIONS", and whose option reads: the rule as the attribute lists state it.
TEST_F(DocEventTest, SettingsItemHoldsTheQualifyingFeaturesByTheirAttributeLists) {
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
    ASSERT_NE(event, nullptr);
    Kwpf::CDeviceModelMgr& manager = event->GetManager();
    // The pairs are compared in sequence, so the expected bytes are gathered in the order the
    // manager lists its features.
    std::vector<std::string> features;
    ASSERT_TRUE(SUCCEEDED(manager.EnumFeatures(features)));
    std::vector<BYTE> expected;
    int devicePairs = 0;
    for (const std::string& feature : features) {
        std::vector<std::string> type, property;
        // A feature without a data type is left out, and the test for an empty list keeps front()
        // below from reading nothing.
        if (FAILED(manager.GetFeatureAttributeList(feature, "*OEMDataType:", type)) || type.empty()) continue;
        const bool device = type.front() == "EXTERNAL_PRINTERDATA" &&
                            SUCCEEDED(manager.GetFeatureAttributeList(feature, "*FeatureProperty:", property)) &&
                            !property.empty() && property.front() == "DEVICE_OPTIONS";
        std::string option;
        if (!(type.front() == "OEMDM" || device) || FAILED(manager.GetOptionString(feature, option))) continue;
        // Counting the device options guards the test itself: without one in the sample, half of
        // the rule would go unchecked.
        if (device) ++devicePairs;
        expected.insert(expected.end(), feature.begin(), feature.end());
        expected.push_back(0);
        expected.insert(expected.end(), option.begin(), option.end());
        expected.push_back(0);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_GT(devicePairs, 0) << "the sample has installable options";
    expected.push_back(0);
    // The vector starts with foreign bytes to show that the function replaces its content and does
    // not append to it.
    std::vector<BYTE> blob{1, 2, 3};
    ASSERT_TRUE(event->BuildSettingsBlob(blob));
    EXPECT_EQ(blob, expected);
}

TEST_F(DocEventTest, ResetInsideADocumentSendsTheDataAgainAndMarksReinitialisation) {
    AddSpoolerJob(14);
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPost(14), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
    // The reset comes while the document is open, so the job data goes out a second time. The mark
    // it sets lasts until the end of the page.
    EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPOST), DOCUMENTEVENT_SUCCESS);
    EXPECT_TRUE(event->IsReinitPending());
    EXPECT_EQ(EscapesOf(Kwpf::ESC_WRITE_JOB_DATA).size(), 2u);
    EXPECT_EQ(Event(DOCUMENTEVENT_ENDPAGE), DOCUMENTEVENT_SUCCESS);
    EXPECT_FALSE(event->IsReinitPending());
}

// At its first page the document takes the settings the renderer holds: the item it was sent,
// or one that differs from it, over whatever the settings were set to since.
TEST_F(DocEventTest, FirstPageTakesTheSettingsTheRendererHolds) {
    const std::string off("LaunchWebBrowser\0Off\0", 21);
    const std::string on("LaunchWebBrowser\0On\0", 20);
    // The value the renderer holds and the value set in the meantime are varied separately, which
    // shows that the renderer's value wins in both directions.
    struct Case {
        const char* what;
        bool rendererHoldsOn;  // the renderer's item differs from the one sent
        const char* setSince;  // set on the document's settings after its start, or null
        const char* expected;
    };
    const Case cases[] = {
        {"the item as sent, nothing changed since", false, nullptr, "Off"},
        {"an item that differs from the one sent", true, nullptr, "On"},
        {"the item as sent, the setting changed since", false, "On", "Off"},
        {"an item that differs, the setting changed since to another value", true, "Off", "On"},
    };
    DWORD jobId = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keepSettings_ = true;
        // Emptied so that the search below finds what this row's job sent and not a leftover of
        // the row before.
        rendererSettings_.clear();
        AddSpoolerJob(jobId);
        ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
        ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
        ASSERT_EQ(StartDocPost(jobId), DOCUMENTEVENT_SUCCESS);
        ++jobId;
        Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
        ASSERT_NE(event, nullptr);
        // StartDocPost has just sent the settings, so this is the item as the plug-in built it.
        std::string held(rendererSettings_.begin(), rendererSettings_.end());
        const size_t at = held.find(off);
        ASSERT_NE(at, std::string::npos) << "the item carries the setting";
        if (c.rendererHoldsOn) {
            // The new pair is one byte shorter, 20 in place of 21, so the whole item shrinks and
            // differs in length as well as in content.
            held.replace(at, off.size(), on);
            rendererSettings_.assign(held.begin(), held.end());
        }
        if (c.setSince) {
            // Set after the data was sent and before the first page, the interval in which a
            // change must not last.
            ASSERT_EQ(event->GetManager().SetOptionString("LaunchWebBrowser", c.setSince), S_OK);
        }
        // The first page is the moment at which the settings are taken from the renderer; before
        // this event a changed option still holds.
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), DOCUMENTEVENT_SUCCESS);
        std::string value;
        ASSERT_EQ(event->GetManager().GetOptionString("LaunchWebBrowser", value), S_OK);
        // In the third row the document was set to On while the renderer holds Off, and Off is
        // what remains.
        EXPECT_EQ(value, c.expected);
        // The item holds every setting it was sent with, read back as they are.
        std::vector<BYTE> now;
        ASSERT_TRUE(event->BuildSettingsBlob(now));
        EXPECT_EQ(now.size(), rendererSettings_.size());
        // Building the item anew must give the same bytes, so no other setting was lost or altered
        // while the item was read in.
        EXPECT_TRUE(now == rendererSettings_) << "the settings are the renderer's item";
        Kwpf::CDocEvent::Remove(printer_);
    }
}

TEST_F(DocEventTest, StartDocPostWithoutJobIdKeepsThePreviousOne) {
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    // Two bytes and no pointer cannot hold a job id. The event still succeeds, and the id stays at
    // 0 as no earlier one was given.
    ASSERT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, 2, nullptr), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Kwpf::CDocEvent::Find(printer_)->GetSpoolerJobId(), 0u);
}

TEST_F(DocEventTest, PromptAnswersAndFaxDataEndWithTheirDocument) {
    AddSpoolerJob(15);
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
    // Prompt answers, fax data and the user id are set after StartDocPre, because that call clears
    // them, as the second one further down shows.
    event->SetPromptAnswered(true);
    event->SetFaxData({1, 0, 0, 0, 9, 9});
    event->GetJobInfo().GetPromptArea().userId[0] = u'x';
    ASSERT_EQ(StartDocPost(15), DOCUMENTEVENT_SUCCESS);
    // The answered prompt marks the account record of this document.
    Kwpf::JobInfoAccount account{};
    ASSERT_TRUE(event->GetJobInfo().GetAccountDetails(reinterpret_cast<BYTE*>(&account)));
    EXPECT_NE(account.flags & Kwpf::kAccountFlagFromComponent, 0u);
    // The user id from the prompt is what ends up as the job owner's name in the account record.
    EXPECT_EQ(account.jobOwnerName[0], u'x');

    // The next document starts on the same object without a new device context, so nothing but
    // StartDocPre can have cleared the values.
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    EXPECT_FALSE(event->IsPromptAnswered());
    EXPECT_FALSE(event->HasFaxData());
    EXPECT_EQ(event->GetJobInfo().GetPromptArea().userId[0], u'\0');
}

TEST_F(DocEventTest, RendererDevmodeIsAdoptedOnlyWhenWholeAndAtLeastThePublicPart) {
    struct Case {
        const char* what;
        size_t size;        // bytes answered
        WORD publicSize;    // what the answer claims
        WORD driverExtra;
        bool adopted;
    };
    // The sizes claimed must fit into the bytes answered: 220 + 1000 is more than 220, so that row
    // is refused. In the last row 40 + 25 = 65 would fit, yet a public part of 40 bytes is too
    // short. One byte less than the public part is refused as well.
    const Case cases[] = {
        {"219 bytes", 219, 220, 0, false},
        {"the public part alone", 220, 220, 0, true},
        {"claims more than it holds", 220, 220, 1000, false},
        // Its copy would end before its own size fields.
        {"a public part shorter than its sizes", 220, 40, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devmodeAnswer_.assign(devmode_.begin(), devmode_.begin() + static_cast<long>(c.size));
        // An answer shorter than the public part is left as cut; writing the fields through the
        // structure would treat it as a whole one.
        if (c.size >= sizeof(DEVMODEW)) {
            auto* dm = reinterpret_cast<DEVMODEW*>(devmodeAnswer_.data());
            dm->dmSize = c.publicSize;
            dm->dmDriverExtra = c.driverExtra;
            // The copy count serves as a mark: if 7 turns up in the document's settings, the
            // renderer's block was taken.
            dm->dmCopies = 7;
        }
        ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
        Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
        StartDocPre();
        ASSERT_NE(event->GetDevmodeCopy(), nullptr);
        EXPECT_EQ(event->GetDevmodeCopy()->dmCopies == 7, c.adopted);
        // When the answer is refused, the application's settings must stay as they were, including
        // the size of their driver part.
        EXPECT_EQ(event->GetDevmodeCopy()->dmDriverExtra, c.adopted ? 0 : Devmode()->dmDriverExtra);
    }
}

TEST_F(DocEventTest, JobsTheDriverMakesItselfSendNoJobData) {
    AddSpoolerJob(16);
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
    // The overlay gives this option the default 0; 1 marks a job that the driver makes itself.
    ASSERT_EQ(event->GetManager().SetOptionString("DocEventCreateJobType", "1"), S_OK);
    // The registration page is switched on with a good address, so an empty list of opened pages
    // is due to the job type and not to missing settings.
    ASSERT_EQ(event->GetManager().SetOptionString("LaunchWebBrowser", "On"), S_OK);
    ASSERT_EQ(event->GetManager().SetOptionString("SpecifyURL", "https://register.example/"), S_OK);
    ASSERT_EQ(StartDocPost(16), DOCUMENTEVENT_SUCCESS);
    EXPECT_TRUE(EscapesOf(Kwpf::ESC_WRITE_JOB_DATA).empty());
    EXPECT_TRUE(KwPlat::GetShellExecuted().empty());
    // The document still counts as started; just the sending and the page are left out.
    EXPECT_TRUE(event->IsDocumentStarted());
}

// ---- Where the job data goes in the print host ----------------------------------------------------------

TEST_F(DocEventTest, PrintHostWritesTheJobInformationFileForItsOwnerOnly) {
    // The process takes itself for the print host by its command line, and the job data then goes
    // to a file instead of an escape.
    KwPlat::SetCommandLine(u"\"C:\\Windows\\System32\\splwow64.exe\" 8192");
    AddSpoolerJob(21);
    // The path is worked out before the job starts so that an old file can be put in its place.
    const std::u16string path = JobInfoFilePath(21);
    const std::string host = KwPlat::MapPath(path);
    // A world-readable file of that name left from before is replaced, not reused.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host) << "stale";
    ::chmod(host.c_str(), 0666);

    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPost(21), DOCUMENTEVENT_SUCCESS);
    EXPECT_TRUE(EscapesOf(Kwpf::ESC_WRITE_JOB_DATA).empty()) << "the file carries the data";

    // The comparison covers the last four characters, the dot included.
    EXPECT_EQ(path.substr(path.size() - 4), u".qjd");
    // The file holds the same stream that an escape would have carried, so it is taken apart with
    // the same helper.
    const std::string content = KwTest::ReadHostFile(host);
    const std::vector<BYTE> stream(content.begin(), content.end());
    const auto items = Items(stream);
    ASSERT_FALSE(items.empty());
    Kwpf::CJobInfo record;
    record.SetRenderingSide(true);
    ASSERT_TRUE(record.Deserialize(items[0].second.data(), items[0].second.size()));
    LONG jobId = 0;
    EXPECT_TRUE(record.GetInt(Kwpf::JI_JOB_ID, jobId));
    EXPECT_EQ(jobId, 21);
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    // Opening and emptying the old file would have kept its mode of 0666. Read and write for the
    // owner alone shows that a new one was created.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DocEventTest, PrintHostSendsASeparateJobWhenTheFileCannotBeWritten) {
    KwPlat::SetCommandLine(u"\"C:\\Windows\\System32\\splwow64.exe\"");
    AddSpoolerJob(22);
    const std::u16string path = JobInfoFilePath(22);
    // A folder under the file's name makes creating the file fail, whatever rights the test runs
    // with.
    std::filesystem::create_directories(KwPlat::MapPath(path));  // a folder in the file's place
    std::vector<std::string> calls;
    // The observer writes into a local vector, so it is taken off again before the test ends.
    KwPlat::SetDocumentObserver([&](HDC__*, const std::u16string&, const char* call, unsigned jobId) {
        calls.push_back(std::string(call) + ":" + std::to_string(jobId));
    });

    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPost(22), DOCUMENTEVENT_SUCCESS);
    // Taken off before the checks, so a check that leaves the test early cannot leave the observer
    // pointing at a vector that is gone.
    KwPlat::SetDocumentObserver(nullptr);

    ASSERT_EQ(calls.size(), 4u);
    // The new job's id is not known beforehand. It is cut from the first call, such as 23 from
    // StartDoc:23, and the other three calls must carry the same one.
    const std::string newJob = calls[0].substr(calls[0].find(':') + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"StartDoc:" + newJob, "StartPage:" + newJob, "EndPage:" + newJob,
                                               "EndDoc:" + newJob}));
    // The carrier job goes first in the queue.
    DWORD needed = 0;
    GetJobW(printer_, static_cast<DWORD>(std::stoul(newJob)), 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetJobW(printer_, static_cast<DWORD>(std::stoul(newJob)), 1, buffer.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Priority, 99u);
    // It names the application job's file, then carries the stream.
    const auto opened = EscapesOf(Kwpf::ESC_OPEN_JOB_DATA_FILE);
    ASSERT_EQ(opened.size(), 1u);
    // The part after the last backslash, since the escape carries the name without its folder.
    const std::u16string name = path.substr(path.rfind(u'\\') + 1);
    // Two bytes for each character, with the closing zero sent along. The comparison below relies
    // on that zero to end the string.
    ASSERT_EQ(opened[0].input.size(), (name.size() + 1) * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(opened[0].input.data())), name);
    const auto written = EscapesOf(Kwpf::ESC_WRITE_JOB_DATA);
    // The stream is sent once, within the separate job, and not a second time through the
    // application's own context.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_FALSE(Items(written[0].input).empty());
}

// ---- Registration page ---------------------------------------------------------------------------------

TEST_F(DocEventTest, RegistrationPageOpensOnlyWebAddresses) {
    // An address passes with http or https in either case of letters, a host name, no blank and no
    // user part. The other rows each break one of these rules, or name a file or a script.
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"http://register.example/acct", true},
        {"HTTPS://register.example/acct", true},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"https:///acct", false},
        {"http://register.example/a b", false},
        {"http://user@register.example/", false},
    };
    // No page for a user the system could not name.
    KwPlat::SetUserName(u"UnknownUser");
    AddSpoolerJob(29);
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    // The page is opened during StartDocPost, so both options have to be set before it.
    ASSERT_EQ(Kwpf::CDocEvent::Find(printer_)->GetManager().SetOptionString("LaunchWebBrowser", "On"), S_OK);
    ASSERT_EQ(Kwpf::CDocEvent::Find(printer_)->GetManager().SetOptionString("SpecifyURL", "http://r.example/"), S_OK);
    ASSERT_EQ(StartDocPost(29), DOCUMENTEVENT_SUCCESS);
    // The address is a good one and the option is on, so the user's name alone keeps the page
    // closed.
    EXPECT_TRUE(KwPlat::GetShellExecuted().empty());
    ASSERT_EQ(Event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_SUCCESS);

    // The name has a blank in it, and a page must still open for it.
    KwPlat::SetUserName(u"ann lee");
    unsigned jobId = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The list of opened pages belongs to the platform layer and would otherwise still hold
        // the page of an earlier row.
        KwPlat::ClearShellExecuted();
        AddSpoolerJob(jobId);
        ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
        ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
        Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
        ASSERT_EQ(event->GetManager().SetOptionString("LaunchWebBrowser", "On"), S_OK);
        ASSERT_EQ(event->GetManager().SetOptionString("SpecifyURL", c.url), S_OK);
        ASSERT_EQ(StartDocPost(jobId++), DOCUMENTEVENT_SUCCESS);
        const auto calls = KwPlat::GetShellExecuted();
        if (c.opened) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].operation, u"open");
            // The address is extended by a parameter. Its value is not compared, but the length
            // check makes sure that it is not empty.
            const std::u16string expected = Kwpf::Utf8ToWString(std::string(c.url) + "?kwid=");
            EXPECT_EQ(calls[0].file.substr(0, expected.size()), expected);
            EXPECT_GT(calls[0].file.size(), expected.size());
            EXPECT_EQ(calls[0].showCommand, SW_SHOW);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_SUCCESS);
    }
    // The user name is set for the whole process and would carry over into later tests.
    KwPlat::SetUserName(u"");
}

// ---- Module references ---------------------------------------------------------------------------------

TEST_F(DocEventTest, EachObjectPinsThePluginModuleOnceAndReleasesIt) {
    // The plug-in loaded as the spooler loads it: through the platform's module table.
    const std::u16string modulePath = KwPlat::GetDriverFolder() + u"kwuiplug.dll";
    // The library is copied into the driver folder because it is loaded by its path there; an
    // older copy is overwritten.
    std::filesystem::copy_file(KWUIPLUG_PATH, KwPlat::MapPath(modulePath),
                               std::filesystem::copy_options::overwrite_existing);
    HMODULE module = LoadLibraryW(modulePath.c_str());
    ASSERT_NE(module, nullptr);
    PFN_DLLGETCLASSOBJECT getClassObject = nullptr;
    const FARPROC entry = GetProcAddress(module, "DllGetClassObject");
    static_assert(sizeof entry == sizeof getClassObject);
    // The address is copied byte by byte into the typed pointer, which avoids a cast between
    // unlike function types. The size check above makes that copy complete.
    std::memcpy(&getClassObject, &entry, sizeof entry);
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IPrintOemUI2* ui = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui)), S_OK);
    // The factory has done its work and is released at once, so it cannot be what keeps the module
    // loaded later on.
    factory->Release();
    ASSERT_EQ(ui->PublishDriverInterface(helper_), S_OK);

    DOCEVENT_CREATEDCPRE create{};
    create.pdm = Devmode();
    INT result = 0;
    // Two device contexts' worth of CREATEDCPRE on one handle, then its DELETEDC.
    ASSERT_EQ(ui->DocumentEvent(printer_, dc_, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, 0, nullptr, &result),
              S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(ui->DocumentEvent(printer_, dc_, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, 0, nullptr, &result),
              S_OK);
    // The library start, the object's one pin: freeing the first leaves it loaded.
    ASSERT_TRUE(FreeLibrary(module));
    // The count goes from 1 for the load to 2 with the object's pin. The second create replaces
    // the object and leaves it at 2, so one FreeLibrary takes it to 1 and the module stays.
    EXPECT_EQ(GetModuleHandleW(u"kwuiplug"), module) << "the live event object keeps the module";
    // Loaded again before DELETEDC, because that event drops the object's pin. At a count of 0 the
    // code would be unloaded while it is still being called.
    ASSERT_NE(LoadLibraryW(modulePath.c_str()), nullptr);
    ASSERT_EQ(ui->DocumentEvent(printer_, dc_, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, &result), S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    // The object's code lies in the module, so it has to be released before the last FreeLibrary.
    ui->Release();
    // Back to the test's own reference only: one FreeLibrary unloads it.
    ASSERT_TRUE(FreeLibrary(module));
    // A pin left over from the first of the two creates would keep the module loaded and show
    // here.
    EXPECT_EQ(GetModuleHandleW(u"kwuiplug"), nullptr);
}

}  // namespace

namespace {

// A fax dialog's answer as the document keeps it, with the cover sheet wanted.
struct CoverCase {
    const char* what;
    // Picks the page size: the rows with 0 expect [595 842] and the one with 1 expects [612 792].
    uint8_t paper;
    uint8_t form;
    uint8_t senderShown;
    std::vector<const char16_t*> sender;  // lines 1 to 5
    std::vector<std::u16string> list;
    // Recipients given as plain text, for a row that has no list.
    const char16_t* text;
    const char16_t* comment;
    const char* pageSize;
    // A block that is drawn counts its title and its lines. A full sender gives 1 + 5 = 6, and
    // recipients and comment give 2 each, so the first row comes to 10. Three listed recipients
    // add as much as a single recipient text does.
    size_t texts;  // texts drawn: titles and lines
};

std::vector<BYTE> CoverRecord(const CoverCase& c) {
    std::u16string list;
    // Each entry ends in a zero and one more zero closes the list, so an empty list is a single
    // zero.
    for (const auto& entry : c.list) list += entry + u'\0';
    list += u'\0';
    Kwpf::FaxRecipientInfo info{};
    info.kind = 1;
    info.flag1 = c.paper;
    info.flag2 = c.form;
    info.flag3 = c.senderShown;
    // This points into the local string, which has to stay unchanged until CopyFaxRecipientInfo
    // has run.
    info.numbers = list.c_str();
    // Lines a row does not name are empty texts and not null pointers.
    const char16_t* sender[5] = {u"", u"", u"", u"", u""};
    for (size_t i = 0; i < c.sender.size() && i < 5; ++i) sender[i] = c.sender[i];
    const char16_t* texts[7] = {c.text, c.comment, sender[0], sender[1], sender[4], sender[3], sender[2]};
    for (int i = 0; i < 7; ++i) info.texts[i] = texts[i];
    Kwpf::FaxRecipientBlock holder;
    // The size is worked out from the filled record before the block is allocated, as the texts
    // are copied in behind it.
    holder.size = Kwpf::GetFaxRecipientInfoSize(&info);
    holder.block = new BYTE[holder.size]();
    EXPECT_TRUE(Kwpf::CopyFaxRecipientInfo(&info, holder.block, holder.size));
    std::vector<BYTE> kept;
    Kwpf::MoveFaxRecipientBlock(&holder, kept);
    return kept;
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits would count as well;
    // the piece counted here cannot overlap itself.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

}  // namespace

TEST_F(DocEventTest, FaxCoverSheetGoesToTheRendererAsAFramedPage) {
    const CoverCase cases[] = {
        {"every block", 0, 1, 1, {u"Ann Smith", u"Sales", u"KW Corp", u"555-0100", u"555-0101"},
         {u"Bob", u"Carol", u"Dan"}, u"", u"Quarterly figures attached.", "[595 842]", 6 + 2 + 2},
        {"sender shown but empty, recipients as text", 1, 2, 1, {u"", u"", u""}, {}, u"Bob at Sales",
         u"Call me.", "[612 792]", 2 + 2},
        {"empty list and hidden sender: the comment alone", 0, 1, 0, {u"Ann"}, {}, u"", u"Note", "[595 842]", 2},
        {"nothing to draw: the framing alone", 0, 2, 1, {}, {}, u"", u"", "[595 842]", 0},
    };
    unsigned job = 40;
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each row, since the check below expects exactly one stream.
        escapes_.clear();
        AddSpoolerJob(job);
        ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
        ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
        Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
        std::vector<BYTE> record = CoverRecord(c);
        // StartDocPre drops the fax data of the document before, so the record is handed over
        // after it.
        event->SetFaxData(std::move(record));
        ASSERT_EQ(StartDocPost(job++), DOCUMENTEVENT_SUCCESS);
        const auto sent = EscapesOf(Kwpf::ESC_WRITE_JOB_DATA);
        ASSERT_EQ(sent.size(), 1u);
        std::vector<BYTE> block;
        for (const auto& [tag, data] : Items(sent[0].input)) {
            // Without a cover sheet item the block stays empty and the size check stops the test
            // before the header is read.
            if (tag == Kwpf::JDS_FAX_COVER_SHEET) block = data;
        }
        // The whole buffer block: used length, capacity, the page code and its zero, 12 bytes more
        // than the capacity.
        ASSERT_GE(block.size(), 12u);
        const DWORD used = Word(block.data()), capacity = Word(block.data() + 4);
        // The whole capacity is sent and not just the part in use, so the size follows from the
        // second word: a capacity of 1000 would give 1012 bytes.
        EXPECT_EQ(block.size(), capacity + 12u);
        ASSERT_LE(used, capacity);
        // The text begins after the two length words and runs for the used length; what follows it
        // is spare room.
        const std::string page(reinterpret_cast<const char*>(block.data() + 8), used);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // page's opening lines. They fix the page size and save the state, which the last line
        // restores.
        EXPECT_EQ(page.rfind("%%DFax Cover Sheet\r\nsave\r\n<</PageSize " + std::string(c.pageSize) + ">>setpagedevice", 0),
                  0u);
        // 19 is the length of both closing lines with their line ends, 10 + 9.
        EXPECT_EQ(page.substr(page.size() - 19), "showpage\r\nrestore\r\n");
        // Every text is one filled outline.
        EXPECT_EQ(Count(page, "fill\r\n"), c.texts) << page.substr(0, 400);
        Event(DOCUMENTEVENT_DELETEDC);
    }
}

TEST_F(DocEventTest, NoCoverSheetItemWithoutAFaxRequest) {
    AddSpoolerJob(50);
    ASSERT_EQ(CreateDC(), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    std::vector<BYTE> record = CoverRecord({"", 0, 1, 1, {u"Ann"}, {u"Bob"}, u"", u"Note", "", 0});
    // The first word is the kind that CoverRecord set to 1. The rest of the record still describes
    // a full cover sheet, so this word alone must suppress it.
    std::memset(record.data(), 0, 4);  // the cover sheet is not wanted
    Kwpf::CDocEvent::Find(printer_)->SetFaxData(std::move(record));
    ASSERT_EQ(StartDocPost(50), DOCUMENTEVENT_SUCCESS);
    const auto sent = EscapesOf(Kwpf::ESC_WRITE_JOB_DATA);
    ASSERT_EQ(sent.size(), 1u);
    // The stream itself is still sent, with its other items; only the cover sheet is missing from
    // it.
    for (const auto& item : Items(sent[0].input)) EXPECT_NE(item.first, static_cast<DWORD>(Kwpf::JDS_FAX_COVER_SHEET));
}
