// The event classes of the two cores: the PostScript page texts in their blocks and the page
// count, and the Unidrv escapes per event, the page overlays, the print-host refusal and the
// items the PCL/ZRN kind adds to the job data stream.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/printdc.h>
#include <windows.h>
#include <win/oemui.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "docevents/docevent.h"
#include "doceventprinter.h"
#include "entry/oemui.h"
#include "jobheader/renderdata.h"
#include "settings/secwatermark.h"
#include "testmachine.h"
#include "dwordat.h"

namespace {

using KwDocTest::Word;

// Settings laid over the sample's description. The tests switch wmName and Velmora by name through
// the settings manager, so both have to be declared here with defaults that leave the overlays
// off: an empty name and "Off".
const char kEventkindsOverlay[] = R"(*Feature: DocEventCreateJobType
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *Option: 0
    *Option: 1
    *DefaultOption: 0
}

*Feature: wmName
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *DefaultOption: ""
}

*Feature: Velmora
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
)";

// One escape as it reached the renderer. The input is copied, because the caller's buffer need not
// outlive the call.
struct Sent {
    DWORD escape;
    std::vector<BYTE> input;
};

// Fixture that puts a recording renderer behind a real event object. Install builds the printer,
// helper, plug-in and device context and sends CREATEDCPRE; the tests then send further events
// through Event and compare what arrived in sent_. The answer members steer what the renderer
// replies, so a test changes them before the event that asks.
class EventKindTest : public KwTest::MachineTest {
protected:
    void Install(bool pcl) {
        printer_name_ = pcl ? u"KW Events PCL" : u"KW Events PS";
        ASSERT_TRUE(KwTest::InstallDocEventPrinter(printer_name_, u"kwmf4500_eventkindstest.dxdt", kEventkindsOverlay, u"", pcl));
        // OpenPrinterW takes a writable string, so it gets a copy and not the member.
        std::u16string name = printer_name_;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        IPrintCoreHelper* helper = nullptr;
        // The PCL core and the PostScript core have different helper interfaces. Both are kept
        // through their common IUnknown base, so that TearDown can release either one in the same
        // way.
        if (pcl) {
            IPrintCoreHelperUni* uni = nullptr;
            ASSERT_EQ(KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &uni), S_OK);
            helper = uni;
        } else {
            IPrintCoreHelperPS* ps = nullptr;
            ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &ps), S_OK);
            helper = ps;
        }
        helper_ = helper;
        ui_ = new Kwpf::IOemUI();
        ASSERT_EQ(ui_->PublishDriverInterface(helper_), S_OK);
        // This has to come before the escape handler is used: the renderer answers DEVMODE queries
        // from devmode_, and an empty vector would answer with size 0.
        devmode_ = KwTest::MakeCoreDevmode(ui_, helper, printer_, printer_name_, pcl);
        ASSERT_FALSE(devmode_.empty());
        // Registered before the device context and the first event exist, so that escapes sent
        // during CREATEDCPRE already find a renderer that answers them.
        KwPlat::SetEscapeHandler(printer_name_, [this](HDC__*, const std::u16string&, int escape, int inSize,
                                                       const void* input, int outSize, void* output) {
            return Renderer(static_cast<DWORD>(escape), inSize, input, outSize, output);
        });
        dc_ = CreateDCW(u"WINSPOOL", printer_name_.c_str(), nullptr, Devmode());
        DOCEVENT_CREATEDCPRE create{};
        create.pdm = Devmode();
        // The event object for this printer handle can be looked up once this event has run.
        // Without it Find has nothing to give to the tests.
        ASSERT_EQ(Event(DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create), DOCUMENTEVENT_SUCCESS);
        event_ = Kwpf::CDocEvent::Find(printer_);
        ASSERT_NE(event_, nullptr);
    }
    void TearDown() override {
        // The event object goes first, while the printer handle, the plug-in and the helper it was
        // made with still exist. The null checks let a half-finished Install be taken down as
        // well.
        Kwpf::CDocEvent::Remove(printer_);
        KwPlat::ClearEscapeHandlers();
        KwPlat::ClearMessageBoxes();
        KwPlat::SetCommandLine(u"");
        if (dc_) DeleteDC(dc_);
        if (ui_) ui_->Release();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

    // Plays the renderer: it records every escape, then answers by code. A positive result is
    // mostly the number of bytes written, -1 rejects a buffer of the wrong size, and escapes not
    // named here get 1. Since recording comes first, a rejected call still shows up in Of and
    // Escapes.
    int Renderer(DWORD escape, int inSize, const void* input, int outSize, void* output) {
        const auto* bytes = static_cast<const BYTE*>(input);
        // With a null input the range is empty whatever inSize says, so no byte is read from a
        // null pointer.
        sent_.push_back({escape, std::vector<BYTE>(bytes, bytes + (bytes ? inSize : 0))});
        switch (escape) {
        case Kwpf::ESC_QUERY: {
            const DWORD id = Word(bytes);
            if (id == Kwpf::ESC_QUERY_DEVMODE_PS || id == Kwpf::ESC_QUERY_DEVMODE_UNI) {
                // The size is returned even when the buffer is too small and nothing was copied. A
                // caller can therefore ask once for the size and again for the bytes.
                if (outSize >= static_cast<int>(devmode_.size())) std::memcpy(output, devmode_.data(), devmode_.size());
                return static_cast<int>(devmode_.size());
            }
            // Both queries take exactly 8 bytes back, two DWORDs. The first carries the answer:
            // announcedAnswer_ for the announcement query, 0 for the state query. The second stays
            // 0.
            if ((id == Kwpf::ESC_QUERY_DOC_ANNOUNCED || id == Kwpf::ESC_QUERY_DOC_STATE) && outSize == 8) {
                const DWORD answer[2] = {id == Kwpf::ESC_QUERY_DOC_ANNOUNCED ? announcedAnswer_ : 0u, 0};
                std::memcpy(output, answer, 8);
                return 8;
            }
            return 0;
        }
        case Kwpf::PCLESC_DEVICE_STATE:
            if (outSize != 12) return -1;
            std::memcpy(output, "STATE-BYTES!", 12);
            return 12;
        case Kwpf::PCLESC_QRZ_DEVICE_DATA:
        case Kwpf::PCLESC_EXTRA_DEVICE_DATA: {
            const std::string& data = escape == Kwpf::PCLESC_QRZ_DEVICE_DATA ? qrzData_ : extraData_;
            // The first two input bytes, low byte first, tell the two requests apart. The value 0
            // asks for the size and gets 4 bytes back; another value asks for the data itself.
            const WORD ask = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
            if (ask == 0) {
                // For the QRZ data a test can claim 0x7FFFFFF0 bytes, close to 2 GB, while the
                // real data stays short. The other escape keeps reporting its true size.
                const DWORD size = escape == Kwpf::PCLESC_QRZ_DEVICE_DATA && claimHugeSize_ ? 0x7FFFFFF0u
                                                                                              : static_cast<DWORD>(data.size());
                std::memcpy(output, &size, 4);
                return 4;
            }
            // The data is handed over whole or not at all, so a caller that passes less room than
            // the size it was told gets -1.
            if (outSize < static_cast<int>(data.size())) return -1;
            std::memcpy(output, data.data(), data.size());
            return static_cast<int>(data.size());
        }
        // The record is always written, but the result is set separately. With pageInfoAnswer_ at
        // 0 a test can say "no record" although the 44 bytes hold drawing flags.
        case Kwpf::PCLESC_PAGE_INFO:
            if (outSize != 44) return -1;
            std::memcpy(output, &pageRecord_, 44);
            return pageInfoAnswer_;
        case Kwpf::PCLESC_WATERMARK_BRACKET: return 1;
        case Kwpf::PCLESC_ADDED_PAGE: return addedPageAnswer_;
        default: return 1;
        }
    }
    // The odd starting value shows an event that returns S_OK without ever storing its result: the
    // test would then see 12345 in place of 1 or -1.
    INT Event(INT iEsc, ULONG cbIn = 0, PVOID pvIn = nullptr) {
        INT result = 12345;
        EXPECT_EQ(ui_->DocumentEvent(printer_, dc_, iEsc, cbIn, pvIn, 0, nullptr, &result), S_OK);
        return result;
    }
    // The event's input is the address of a pointer to the DOCINFOW, not of the structure itself,
    // so the size passed is that of a pointer.
    INT StartDocPre(const char16_t* name = u"Report") {
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = name;
        DOCINFOW* pointer = &info;
        return Event(DOCUMENTEVENT_STARTDOCPRE, sizeof pointer, &pointer);
    }
    INT StartDocPost(DWORD jobId) { return Event(DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId); }
    // Returns copies in the order sent. A result therefore stays valid after sent_ is cleared for
    // the next step.
    std::vector<Sent> Of(DWORD escape) const {
        std::vector<Sent> found;
        for (const Sent& s : sent_) {
            if (s.escape == escape) found.push_back(s);
        }
        return found;
    }
    // The escapes sent, without the queries and the job data.
    std::vector<DWORD> Escapes() const {
        std::vector<DWORD> codes;
        for (const Sent& s : sent_) {
            // The split is by value: the query and job-data escapes have codes of 0x10000 and
            // above. The expected lists in the tests can then name the page and device escapes
            // alone, however many queries were made.
            if (s.escape < 0x10000) codes.push_back(s.escape);
        }
        return codes;
    }
    // Queues a job in the simulated spooler under the number a test later passes to StartDocPost.
    // Its document is named "Report", which lets a test tell the spooler's name from the one given
    // at STARTDOCPRE.
    void AddJob(unsigned id) {
        KwPlat::JobDefinition job;
        job.jobId = id;
        job.document = u"Report";
        job.userName = u"ann";
        ASSERT_TRUE(KwPlat::AddJob(printer_name_, job));
    }

    std::u16string printer_name_;
    HANDLE printer_ = nullptr;
    IUnknown* helper_ = nullptr;
    Kwpf::IOemUI* ui_ = nullptr;
    std::vector<BYTE> devmode_;
    HDC dc_ = nullptr;
    Kwpf::CDocEvent* event_ = nullptr;
    std::vector<Sent> sent_;
    // The default 2 tells the event object that the renderer saw the document; the print-host test
    // uses 0 for a renderer that did not.
    DWORD announcedAnswer_ = 2;
    std::string qrzData_, extraData_;
    bool claimHugeSize_ = false;
    Kwpf::PclPageRecord pageRecord_{};
    // Equals the size of the page record, so by default the record counts as delivered.
    int pageInfoAnswer_ = 44;
    int addedPageAnswer_ = 1;
};

// ---- PostScript ------------------------------------------------------------------------------------

TEST_F(EventKindTest, PostScriptPageTextsGoInBlocksOfAtMost65535Bytes) {
    // A block has room for 65536 characters, the last of which is kept for the terminator, so
    // 65535 is the most text one block carries. The lengths below sit on both sides of that limit.
    Install(false);
    auto* ps = dynamic_cast<Kwpf::CDocEventPS*>(event_);
    ASSERT_NE(ps, nullptr);
    struct Case {
        size_t length;
        std::vector<DWORD> continuations;
        size_t lastText;
    };
    // 65536 characters need two blocks, 65535 and then 1; 131070 is exactly twice 65535 and still
    // fits two; 131071 spills one character into a third. An empty text still sends one block. The
    // first block has continuation 0 and each later one 1.
    const Case cases[] = {
        {0, {0}, 0}, {1, {0}, 1}, {65535, {0}, 65535}, {65536, {0, 1}, 1}, {131070, {0, 1}, 65535},
        {131071, {0, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        sent_.clear();
        std::string text(c.length, 'x');
        // A different last character makes a lost or misplaced end visible, which a text of equal
        // letters would hide.
        if (!text.empty()) text.back() = 'z';
        ps->SendPageText(102, text);
        const auto blocks = Of(Kwpf::ESC_PAGE_POSTSCRIPT);
        ASSERT_EQ(blocks.size(), c.continuations.size());
        std::string joined;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& block = *reinterpret_cast<const Kwpf::PagePostScriptBlock*>(blocks[i].input.data());
            // Each block is sent at full size however short its text: 12 bytes of fields and 65536
            // of text make 65548.
            ASSERT_EQ(blocks[i].input.size(), 65548u);
            EXPECT_EQ(block.continuation, c.continuations[i]);
            EXPECT_EQ(block.version, 0x10000u);
            EXPECT_EQ(block.injectionPoint, 102);
            EXPECT_EQ(block.text[65535], 0) << "always terminated";
            // The length is bounded by the array, so a missing terminator fails the check above
            // without this line reading past the block.
            joined += std::string(block.text, strnlen(block.text, 65536));
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(strnlen(reinterpret_cast<const Kwpf::PagePostScriptBlock*>(blocks.back().input.data())->text, 65536),
                  c.lastText);
    }
}

TEST_F(EventKindTest, PostScriptPagesAreCountedAndEachDocumentStartsAgain) {
    Install(false);
    auto* ps = dynamic_cast<Kwpf::CDocEventPS*>(event_);
    ASSERT_EQ(StartDocPre(), 1);
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), 1);
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), 1);
    // Each STARTPAGE adds one to the index, so two events give 2. The second STARTDOCPRE below has
    // to put it back to 0, or the next document would go on counting from the last one.
    EXPECT_EQ(ps->GetPageIndex(), 2);
    EXPECT_TRUE(Of(Kwpf::ESC_PAGE_POSTSCRIPT).empty()) << "no watermark selected";
    ASSERT_EQ(StartDocPre(), 1);
    EXPECT_EQ(ps->GetPageIndex(), 0);
}

// ---- PCL/ZRN -----------------------------------------------------------------------------------------

TEST_F(EventKindTest, UnidrvEscapesPerEventAndTheJobDataItems) {
    // Follows one PCL printer through two documents: the device state is fetched at STARTDOCPRE,
    // the two device data records at STARTDOCPOST, and the items end up in a single job data
    // stream.
    Install(true);
    AddJob(31);
    qrzData_ = "QRZ";
    extraData_ = "EXTRA-7";
    ASSERT_EQ(StartDocPre(u"Quarterly report"), 1);
    auto* pcl = dynamic_cast<Kwpf::CDocEventPCLZRN*>(event_);
    ASSERT_NE(pcl, nullptr);
    EXPECT_EQ(pcl->GetDocumentName(), u"Quarterly report");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pcl->GetDeviceState()), 12), "STATE-BYTES!");
    EXPECT_EQ(Escapes(), std::vector<DWORD>{Kwpf::PCLESC_DEVICE_STATE});
    sent_.clear();
    ASSERT_EQ(StartDocPost(31), 1);
    // Each kind of device data is asked for twice, first for the size and then for the bytes. The
    // QRZ answer is 3 bytes long, the extra one 7.
    EXPECT_EQ(Escapes(), (std::vector<DWORD>{Kwpf::PCLESC_QRZ_DEVICE_DATA, Kwpf::PCLESC_QRZ_DEVICE_DATA,
                                             Kwpf::PCLESC_EXTRA_DEVICE_DATA, Kwpf::PCLESC_EXTRA_DEVICE_DATA}));
    EXPECT_EQ(pcl->GetQrzDeviceBytes(), std::vector<BYTE>({'Q', 'R', 'Z'}));
    const auto streams = Of(Kwpf::ESC_WRITE_JOB_DATA);
    ASSERT_EQ(streams.size(), 1u);
    std::vector<DWORD> tags;
    std::vector<std::vector<BYTE>> data;
    // The stream is taken apart into tags and contents so that both the order of the items and
    // their bytes can be compared.
    Kwpf::WalkJobDataStream(streams[0].input.data(), streams[0].input.size(),
                            [&](DWORD tag, DWORD size, const BYTE* bytes) {
                                tags.push_back(tag);
                                data.emplace_back(bytes, bytes + size);
                            });
    EXPECT_EQ(tags, (std::vector<DWORD>{Kwpf::JDS_JOB_INFO, Kwpf::JDS_SETTINGS, Kwpf::JDS_HEADER_FOOTER,
                                        Kwpf::JDS_DEVICE_STATE, Kwpf::JDS_UNI_EXTRA}))
        << "no security-watermark items without its product";
    // Index 2 is the header and footer item. It has the fixed size of 768 bytes, the same as the
    // block that RESETDCPOST writes further down.
    EXPECT_EQ(data[2].size(), 768u);
    EXPECT_EQ(std::string(data[3].begin(), data[3].end()), "STATE-BYTES!");
    EXPECT_EQ(std::string(data[4].begin(), data[4].end()), "EXTRA-7");

    // A later document takes the device's new answers in place of the old ones.
    extraData_ = "NEW";
    ASSERT_EQ(StartDocPre(), 1);
    ASSERT_EQ(StartDocPost(31), 1);
    EXPECT_EQ(pcl->GetExtraDeviceBytes(), std::vector<BYTE>({'N', 'E', 'W'}));

    // ENDPAGE asks the page record; without overlays nothing else is sent.
    sent_.clear();
    EXPECT_EQ(Event(DOCUMENTEVENT_ENDPAGE), 1);
    EXPECT_EQ(Escapes(), std::vector<DWORD>{Kwpf::PCLESC_PAGE_INFO});
    // The input of the page-info escape says whether the document is ending: 0 from ENDPAGE, and 1
    // from ENDDOCPRE below.
    EXPECT_EQ(Word(Of(Kwpf::PCLESC_PAGE_INFO)[0].input.data()), 0u);
    sent_.clear();
    EXPECT_EQ(Event(DOCUMENTEVENT_ENDDOCPRE), 1);
    EXPECT_EQ(Word(Of(Kwpf::PCLESC_PAGE_INFO)[0].input.data()), 1u);
    // RESETDCPOST inside the document writes the header and footer block again.
    sent_.clear();
    EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPOST), 1);
    const auto written = Of(Kwpf::PCLESC_WRITE_HEADER_FOOTER);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].input.size(), 768u);
}

// The security-watermark items go with the job only when the product, asked through its bridge,
// counts the outputs; a count it cannot give cancels the job.
TEST_F(EventKindTest, SecurityWatermarkItemsCarryTheProductsOutputCount) {
    // The product is found through the registry: the PRINTERS key lists the driver names it
    // serves, in quotes, and DRVIFInstallPath gives the path of its library. The test writes both
    // and puts its own library at that path.
    const std::u16string library = u"C:\\Program Files\\Tarrow\\Velmora\\qrzdrvif.dll";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tarrow\\Velmora Basic\\PRINTERS", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string listed = u"\"KW-MF4500 PCL\"";
    // REG_SZ sizes are in bytes and include the terminator, hence one more character, times 2 for
    // UTF-16.
    RegSetValueExW(key, u"TYPE_1", 0, REG_SZ, reinterpret_cast<const BYTE*>(listed.c_str()),
                   static_cast<DWORD>((listed.size() + 1) * 2));
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tarrow\\Velmora Basic", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"DRVIFInstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                   static_cast<DWORD>((library.size() + 1) * 2));
    RegCloseKey(key);
    std::ifstream in(KWTEST_QRZ_LIBRARY, std::ios::binary);
    KwTest::WriteHostFile(KwPlat::MapPath(library),
                          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // Loading the same path as the driver yields the same module within the process, so return
    // values set through KwQrzStub_Set also apply to the driver's calls.
    HMODULE product = LoadLibraryW(library.c_str());
    ASSERT_NE(product, nullptr);
    auto set = reinterpret_cast<void (*)(const char*, int32_t)>(
        reinterpret_cast<void*>(GetProcAddress(product, "KwQrzStub_Set")));
    ASSERT_NE(set, nullptr);

    Install(true);
    AddJob(31);
    qrzData_ = "QRZ";
    struct Case {
        const char* what;
        std::string blob;
        int32_t outputs;
        INT result;
        std::vector<DWORD> qrzTags;
        std::string settings;
    };
    // The settings item normally holds the product's blob; when that is empty, the device's bytes
    // "QRZ" are sent in its place. An output count of -1 means the product cannot count, and the
    // job then stops.
    const Case cases[] = {
        {"product settings", "BLOB", 3, 1, {Kwpf::JDS_QRZ_SETTINGS, Kwpf::JDS_QRZ_DEVICE, Kwpf::JDS_QRZ_OUTPUTS}, "BLOB"},
        {"the device's bytes stand in", "", 4, 1, {Kwpf::JDS_QRZ_SETTINGS, Kwpf::JDS_QRZ_DEVICE, Kwpf::JDS_QRZ_OUTPUTS},
         "QRZ"},
        {"no count", "BLOB", -1, -1, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("KWQRZ_GetNumOfOutputs", c.outputs);
        // Each case is a document of its own. The options are set between STARTDOCPRE and
        // STARTDOCPOST, since the latter is the event that builds the stream.
        ASSERT_EQ(StartDocPre(), 1);
        ASSERT_EQ(event_->GetManager().SetOptionString("PDLKind", "ZRN"), S_OK);
        ASSERT_EQ(event_->GetManager().SetOptionString("Velmora", "On"), S_OK);
        ASSERT_NE(event_->GetManager().GetQrzInfo(), nullptr);
        event_->GetManager().GetQrzInfo()->SetData(std::vector<BYTE>(c.blob.begin(), c.blob.end()));
        sent_.clear();
        // Cleared first, so that ERROR_PRINT_CANCELLED can only come from this event and not from
        // an earlier case.
        SetLastError(0);
        EXPECT_EQ(StartDocPost(31), c.result);
        if (c.result != 1) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
            continue;
        }
        const auto streams = Of(Kwpf::ESC_WRITE_JOB_DATA);
        ASSERT_EQ(streams.size(), 1u);
        std::vector<DWORD> tags;
        std::vector<std::vector<BYTE>> data;
        Kwpf::WalkJobDataStream(streams[0].input.data(), streams[0].input.size(),
                                [&](DWORD tag, DWORD size, const BYTE* bytes) {
                                    // Drops the ordinary items and keeps the range from
                                    // JDS_QRZ_SETTINGS to JDS_QRZ_OUTPUTS, which leaves three
                                    // items in a job that passes.
                                    if (tag < Kwpf::JDS_QRZ_SETTINGS || tag > Kwpf::JDS_QRZ_OUTPUTS) return;
                                    tags.push_back(tag);
                                    data.emplace_back(bytes, bytes + size);
                                });
        EXPECT_EQ(tags, c.qrzTags);
        ASSERT_EQ(data.size(), 3u);
        EXPECT_EQ(std::string(data[0].begin(), data[0].end()), c.settings);
        EXPECT_EQ(std::string(data[1].begin(), data[1].end()), "QRZ");
        // The outputs item is two DWORDs, a 1 and then the count. With 4 outputs the second half
        // reads 4.
        ASSERT_EQ(data[2].size(), 8u);
        EXPECT_EQ(Word(data[2].data()), 1u);
        EXPECT_EQ(Word(data[2].data() + 4), static_cast<DWORD>(c.outputs));
    }
    set(nullptr, 0);
    FreeLibrary(product);
}

// A device with a document monitor tells the monitor of the job at the start of the document,
// and the job header names the job the monitor shows.
TEST_F(EventKindTest, TheDocumentMonitorHearsOfTheJobAtItsStart) {
    // The library and the program are put where the registry entries below point. The program is a
    // mere marker file, while the library is a real one that records the calls made to it.
    const std::u16string folder = u"C:\\Program Files (x86)\\Quillon\\Wendmere\\";
    std::ifstream in(KWTEST_DOCMON_LIBRARY, std::ios::binary);
    KwTest::WriteHostFile(KwPlat::MapPath(folder + u"vqmapi.dll"),
                          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    KwTest::WriteHostFile(KwPlat::MapPath(folder + u"docmon.exe"), "marker");
    HKEY key = nullptr;
    // The key is written to the 32-bit view of the registry, as a 32-bit client's installer would
    // do. Without the flag a 64-bit process would write to the other view.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quillon\\Wendmere\\Client\\DocMon", 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A null value name sets the key's default value, here the monitor program; the named value
    // gives the client library.
    for (const auto& [name, value] : {std::pair<const char16_t*, std::u16string>{nullptr, folder + u"docmon.exe"},
                                      {u"VqmApi", folder + u"vqmapi.dll"}}) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
    }
    RegCloseKey(key);
    HMODULE client = LoadLibraryW((folder + u"vqmapi.dll").c_str());
    ASSERT_NE(client, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(client, "KwDocMonStub_Calls")));
    auto lastData = reinterpret_cast<const BYTE* (*)(size_t*, long*)>(
        reinterpret_cast<void*>(GetProcAddress(client, "KwDocMonStub_LastData")));
    ASSERT_TRUE(calls && lastData);

    Install(false);  // the sample device has a document monitor
    AddJob(31);
    // "Off" runs first, so the data read after the loop was left by the "On" pass. The call list
    // shows whether the monitor was started in each pass.
    for (const char* use : {"Off", "On"}) {
        SCOPED_TRACE(use);
        ASSERT_EQ(StartDocPre(u"Quarterly report"), 1);
        ASSERT_EQ(event_->GetManager().SetOptionString("UseDocumentMonitor", use), S_OK);
        ASSERT_EQ(StartDocPost(31), 1);
        const std::string made = calls();
        EXPECT_EQ(made.find("VqmExecDocMon\n") != std::string::npos, std::string(use) == "On") << made;
    }
    size_t size = 0;
    long offset = 0;
    const BYTE* data = lastData(&size, &offset);
    // The library was given two records back to back, 608 and then 812 bytes. The document name is
    // therefore found at 608 + 336, inside the second one, and the printer name at 276 in the
    // first.
    ASSERT_EQ(size, 608u + 812u);
    // "Report" comes from the queued job, although STARTDOCPRE was given "Quarterly report".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 608 + 336)), "Report");  // the spooler's job
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 276)), "KW Events PS");
    EXPECT_EQ(event_->GetJobInfo().GetStringA(Kwpf::JI_DOCMON_JOB_ID), "CLIENT-01.JOB-0001");
    FreeLibrary(client);
}

// A claimed size must be checked before a buffer is made for it. With the huge claim one escape is
// sent, the size request, and the job goes on with empty device bytes instead of failing.
TEST_F(EventKindTest, DeviceDataSizesAreCheckedBeforeAnythingIsAllocated) {
    Install(true);
    AddJob(32);
    claimHugeSize_ = true;
    ASSERT_EQ(StartDocPre(), 1);
    sent_.clear();
    ASSERT_EQ(StartDocPost(32), 1);
    EXPECT_EQ(Of(Kwpf::PCLESC_QRZ_DEVICE_DATA).size(), 1u) << "the data is not asked for";
    EXPECT_TRUE(dynamic_cast<Kwpf::CDocEventPCLZRN*>(event_)->GetQrzDeviceBytes().empty());
}

TEST_F(EventKindTest, PageOverlaysDrawAndAddAPageAtTheDocumentEnd) {
    Install(true);
    ASSERT_EQ(StartDocPre(), 1);
    auto* pcl = dynamic_cast<Kwpf::CDocEventPCLZRN*>(event_);
    ASSERT_EQ(event_->GetManager().SetOptionString("wmName", "Confidential"), S_OK);
    // The watermark record is whole only with a font record (a chosen watermark brings one).
    LOGFONTW font{};
    font.lfHeight = 36;
    // The font goes in as the raw bytes of the LOGFONTW, in contrast to the text options, which
    // are set from strings.
    ASSERT_EQ(event_->GetManager().ApplyOptionUpdate("wmLogfont", reinterpret_cast<const BYTE*>(&font), sizeof font),
              S_OK);
    struct Case {
        const char* what;
        DWORD lastPage;
        LONG more, draw, headerFooter;
        int addedAnswer;
        int pageInfoAnswer;
        std::vector<DWORD> escapes;
    };
    using E = Kwpf::PclPrivateEscape;
    // A drawing sends its bracket escape twice, to open and to close, so two drawings at a page
    // end give four. At the document end the second drawing moves to an added page and its pair
    // lies between the two ADDED_PAGE escapes. When the page is refused, nothing is drawn but the
    // closing ADDED_PAGE still follows.
    const Case cases[] = {
        {"page end, both drawings", 0, 1, 1, 0, 1, 44, {E::PCLESC_PAGE_INFO, E::PCLESC_WATERMARK_BRACKET,
                                                          E::PCLESC_WATERMARK_BRACKET, E::PCLESC_WATERMARK_BRACKET,
                                                          E::PCLESC_WATERMARK_BRACKET}},
        {"document end, second drawing on an added page", 1, 1, 1, 0, 1, 44,
         {E::PCLESC_PAGE_INFO, E::PCLESC_WATERMARK_BRACKET, E::PCLESC_WATERMARK_BRACKET, E::PCLESC_ADDED_PAGE,
          E::PCLESC_WATERMARK_BRACKET, E::PCLESC_WATERMARK_BRACKET, E::PCLESC_ADDED_PAGE}},
        {"added page refused", 1, 1, 0, 0, 0, 44, {E::PCLESC_PAGE_INFO, E::PCLESC_ADDED_PAGE, E::PCLESC_ADDED_PAGE}},
        // The header and footer printer reads the renderer's block (empty here: nothing to draw)
        // and always closes its drawing bracket.
        {"header and footer at the end", 1, 0, 0, 1, 1, 44,
         {E::PCLESC_PAGE_INFO, E::PCLESC_ADDED_PAGE, E::PCLESC_READ_HEADER_FOOTER, E::PCLESC_HEADER_FOOTER_BRACKET,
          E::PCLESC_ADDED_PAGE}},
        {"no page record", 0, 1, 1, 1, 1, 0, {E::PCLESC_PAGE_INFO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent_.clear();
        // Starts from an empty record, so that flags of the case before cannot cause a drawing.
        pageRecord_ = Kwpf::PclPageRecord{};
        pageRecord_.moreWatermark = c.more;
        pageRecord_.drawWatermark = c.draw;
        pageRecord_.headerFooter = c.headerFooter;
        addedPageAnswer_ = c.addedAnswer;
        pageInfoAnswer_ = c.pageInfoAnswer;
        // The result is 1 in every case: a refused page or a missing record drops the overlay and
        // does not stop the print job.
        EXPECT_EQ(pcl->PageOverlays(c.lastPage), 1);
        EXPECT_EQ(Escapes(), c.escapes);
        const auto added = Of(E::PCLESC_ADDED_PAGE);
        // Where a page is added, the first escape carries 1 to begin it and the second 0 to end
        // it.
        if (added.size() == 2) {
            EXPECT_EQ(Word(added[0].input.data()), 1u);
            EXPECT_EQ(Word(added[1].input.data()), 0u);
        }
    }
}

TEST_F(EventKindTest, PrintHostRefusesOverlaysItCannotCarry) {
    Install(true);
    // The process counts as the print host by its command line. TearDown clears the line again so
    // that later tests run as an ordinary application.
    KwPlat::SetCommandLine(u"\"C:\\Windows\\System32\\splwow64.exe\" 8192");
    struct Case {
        const char* what;
        DWORD announced;
        const char* watermark;
        const char* pdl;
        const char* velmora;
        INT result;
        size_t boxes;
        const char* velmoraAfter;
    };
    // A watermark is refused, with one message box, when the renderer did not see the document,
    // and passes when it did. The security watermark is treated differently: its setting is turned
    // off without a box and the job goes on.
    const Case cases[] = {
        {"watermark, renderer did not see the document", 0, "Confidential", "PCL", "Off", -1, 1, "Off"},
        {"watermark, renderer saw it", 2, "Confidential", "PCL", "Off", 1, 0, "Off"},
        {"ZRN security watermark without interaction", 0, "", "ZRN", "On", 1, 0, "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearMessageBoxes();
        announcedAnswer_ = c.announced;
        ASSERT_EQ(StartDocPre(), 1);
        ASSERT_EQ(event_->GetManager().SetOptionString("wmName", c.watermark), S_OK);
        ASSERT_EQ(event_->GetManager().SetOptionString("PDLKind", c.pdl), S_OK);
        ASSERT_EQ(event_->GetManager().SetOptionString("Velmora", c.velmora), S_OK);
        // The job number is 0, and no job was queued for this test.
        EXPECT_EQ(StartDocPost(0), c.result);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes);
        std::string velmora;
        // Read back after the event, because the event itself may change the setting.
        event_->GetManager().GetOptionString("Velmora", velmora);
        EXPECT_EQ(velmora, c.velmoraAfter);
    }
}

}  // namespace
