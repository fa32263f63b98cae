// The settings exchange of outside programs, scripted as such a program runs it: the presence
// mutex, a device context on the printer and request blocks sent with ExtEscape 4608, which the
// stand-in delivers to the configuration plug-in as document events.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/printdc.h>
#include <sys/stat.h>
#include <windows.h>
#include <win/oemui.h>
#include <win/printerdefaults.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "docevents/docevent.h"
#include "entry/oemui.h"
#include "base/scramble.h"
#include "outside/ddmsession.h"
#include "outside/qrzhandler.h"
#include "model/mgradapters.h"
#include "settings/secwatermark.h"
#include "watermark/wmuserdef.h"
#include "outside/ddmdeviceadapters.h"
#include "outside/devicemodelmgrddm.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "valueowner.h"

namespace {

const std::u16string kPrinter = u"KW Ddm PS";
const std::u16string kOverlayName = u"kwmf4500_ddmtest.dxdt";

// Items for the generic adapter: numbers by option, integers, texts, a font, a duplicate id,
// the item PostScript devices leave out and an input type the table does not know.
const char kOverlay[] = R"(*PDCTID: "KWTEST01"

*Feature: DdmStaple
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *DdmMap: 0x133
    *Option: Off
    {
        *DdmMap: 0
    }
    *Option: Corner
    {
        *DdmMap: 5
    }
    *Option: Unnumbered
    *DefaultOption: Off
}

*Feature: DdmStapleTwin
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *DdmMap: 307
    *Option: A
    *DefaultOption: A
}

*Feature: DdmCopies
{
    *OEMDataType: OEMDM_MUST
    *InputType: Integer
    *DataType: DWORD
    *DdmMap: 260
    *MinValue: 1
    *MaxValue: 999
    *DefaultOption: 1
}

*Feature: DdmUserName
{
    *OEMDataType: OEMDM_MUST
    *InputType: Text
    *DataType: STR(32)
    *DdmMap: 261
    *DefaultOption: "ann"
}

*Feature: DdmBoolean
{
    *OEMDataType: OEMDM_MUST
    *InputType: Boolean
    *DdmMap: 308
    *DefaultOption: 0
}

*Feature: DdmColour
{
    *OEMDataType: OEMDM_MUST
    *InputType: Integer
    *DataType: DWORD
    *DdmMap: 270
    *DefaultOption: 1
}

*Feature: DdmColourConfirm
{
    *OEMDataType: OEMDM_MUST
    *InputType: Integer
    *DataType: DWORD
    *DdmMap: 29259
    *DefaultOption: 9
}

*Feature: DdmColourAsk
{
    *OEMDataType: OEMDM_MUST
    *InputType: Integer
    *DataType: DWORD
    *DdmMap: 29261
    *DefaultOption: 0
}

*Feature: DdmLocked
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *DdmMap: 300
    *CustomizeFlag: NotChange
    *Option: Off
    {
        *DdmMap: 0
    }
    *Option: On
    {
        *DdmMap: 1
    }
    *DefaultOption: On
}

*Feature: DdmPclOnly
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *DdmMap: 8210
    *Option: Off
    {
        *DdmMap: 0
    }
    *DefaultOption: Off
}
)";

#pragma pack(push, 1)
struct BlockHead {
    uint16_t count;
    uint16_t reserved;
    uint32_t dataSize;
};
struct BlockEntry {
    uint16_t number;
    uint16_t type;
    uint32_t size;
    uint32_t offset;
};
#pragma pack(pop)

class DdmExchangeTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(pcl_ ? KwTest::InstallSamplePCLPrinter(u"KW Ddm Base") : KwTest::InstallSamplePSPrinter(u"KW Ddm Base"));
        const std::string folder = KwPlat::MapPath(KwPlat::GetDriverFolder());
        std::ofstream(folder + "/" + std::string(kOverlayName.begin(), kOverlayName.end()), std::ios::binary)
            << kOverlay << Variant();
        KwPlat::PrinterDefinition printer;
        printer.name = kPrinter;
        printer.driverName = pcl_ ? u"KW-MF4500 PCL" : u"KW-MF4500 PS";
        printer.dataFile = pcl_ ? KwTest::SampleGPDPath() : KwTest::SamplePPDPath();
        printer.dependentFiles = KwTest::SampleDependentFiles(KwTest::kCoreSampleModel);
        printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + kOverlayName);
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        if (pcl_) {
            IPrintCoreHelperUni* uni = nullptr;
            ASSERT_EQ(KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &uni), S_OK);
            helper_ = uni;
        } else {
            IPrintCoreHelperPS* ps = nullptr;
            ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &ps), S_OK);
            helper_ = ps;
        }
        ui_ = new Kwpf::IOemUI();
        ASSERT_EQ(ui_->PublishDriverInterface(helper_), S_OK);
        MakeDevmode();
        // The spooler's install step: the driver's default becomes the printer's global default.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE admin = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
        PRINTER_INFO_8W record{Devmode()};
        ASSERT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<BYTE*>(&record), 0));
        ClosePrinter(admin);
        KwPlat::SetDocumentEventRoute(kPrinter, [this](HDC__* hdc, int event, unsigned long inSize, void* in,
                                                       unsigned long outSize, void* out) {
            INT result = DOCUMENTEVENT_UNSUPPORTED;
            ui_->DocumentEvent(printer_, hdc, event, inSize, in, outSize, out, &result);
            return result;
        });
    }
    // What a variant of the sample adds to the overlay.
    virtual std::string Variant() const { return ""; }
    void TearDown() override {
        if (dc_) DeleteDC(dc_);
        Kwpf::CDocEvent::Remove(printer_);
        KwPlat::SetDocumentEventRoute(kPrinter, nullptr);
        if (mutex_) CloseHandle(mutex_);
        if (ui_) ui_->Release();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }

    void MakeDevmode() {
        OEMDMPARAM request{};
        request.cbSize = sizeof request;
        request.hPrinter = printer_;
        ASSERT_EQ(ui_->DevMode(OEMDM_SIZE, &request), S_OK);
        const DWORD privateSize = request.cbBufSize;
        const DWORD coreEnd = sizeof(DEVMODEW) + CoreExtra();
        devmode_.assign(coreEnd + privateSize, 0);
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, Devmode(), coreEnd, kPrinter));
        request.pOEMDMOut = devmode_.data() + coreEnd;
        request.cbBufSize = privateSize;
        request.pPublicDMIn = Devmode();
        ASSERT_EQ(ui_->DevMode(OEMDM_DEFAULT, &request), S_OK);
        Devmode()->dmDriverExtra = static_cast<WORD>(CoreExtra() + privateSize);
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

    // The outside program: its mutex, then a device context (GDI sends the events around it).
    void Connect(bool withMutex = true) {
        if (withMutex) mutex_ = CreateMutexA(nullptr, TRUE, pcl_ ? Kwpf::kDdmMutexUni : Kwpf::kDdmMutexPS);
        DOCEVENT_CREATEDCPRE create{};
        create.pszDriver = const_cast<PWSTR>(u"WINSPOOL");
        create.pszDevice = const_cast<PWSTR>(kPrinter.c_str());
        create.pdm = Devmode();
        INT result = 0;
        ASSERT_EQ(ui_->DocumentEvent(printer_, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, 0, nullptr,
                                     &result),
                  S_OK);
        dc_ = CreateDCW(u"WINSPOOL", kPrinter.c_str(), nullptr, Devmode());
        ASSERT_NE(dc_, nullptr);
    }

    // One request: (ExtEscape's answer, result field); `data` is the data area in and out.
    struct Answer {
        int escape;
        int32_t result;
        uint32_t size;
    };
    Answer Send(uint16_t kind, uint16_t item, uint32_t flags, std::vector<BYTE>& data, int32_t preset = 77) {
        std::vector<BYTE> block(sizeof(Kwpf::DdmEscapeRequest) + data.size());
        Kwpf::DdmEscapeRequest head{preset, kind, item, flags, static_cast<uint32_t>(data.size())};
        std::memcpy(block.data(), &head, sizeof head);
        if (!data.empty()) std::memcpy(block.data() + sizeof head, data.data(), data.size());
        Answer answer{ExtEscape(dc_, Kwpf::kDdmEscape, static_cast<int>(block.size()),
                                reinterpret_cast<LPCSTR>(block.data()), 0, nullptr),
                      0, 0};
        std::memcpy(&head, block.data(), sizeof head);
        answer.result = head.result;
        answer.size = head.size;
        std::copy(block.begin() + sizeof head, block.end(), data.begin());
        return answer;
    }
    Answer Control(uint16_t item, uint32_t flags = 0) {
        std::vector<BYTE> none;
        return Send(Kwpf::kDdmRequestControl, item, flags, none);
    }
    uint32_t SizeOf(uint16_t item) {
        std::vector<BYTE> none;
        const Answer answer = Send(Kwpf::kDdmRequestSize, item, 0, none);
        EXPECT_EQ(answer.result, 1);
        return answer.size;
    }
    std::vector<BYTE> Get(uint16_t item, uint32_t flags = 0, int32_t* result = nullptr) {
        std::vector<BYTE> data(SizeOf(item));
        const Answer answer = Send(Kwpf::kDdmRequestGet, item, flags, data);
        if (result) {
            *result = answer.result;
        } else {
            EXPECT_EQ(answer.result, 1);
        }
        return data;
    }
    // Names, each with its zero byte, then one more zero byte.
    static std::vector<BYTE> WatermarkNames(const std::vector<std::string>& names) {
        std::vector<BYTE> bytes;
        for (const std::string& name : names) {
            bytes.insert(bytes.end(), name.begin(), name.end());
            bytes.push_back(0);
        }
        bytes.push_back(0);
        return bytes;
    }
    // The sample's predefined watermarks, in name order.
    static std::vector<std::string> SamplePredefinedWatermarks() {
        return {"Confidential", "Draft", "Logo", "Plain", "Printed on"};
    }
    Kwpf::CDdmEscapeSession* Session() {
        Kwpf::CDocEvent* event = Kwpf::CDocEvent::Find(printer_);
        return event ? event->GetDdmSession() : nullptr;
    }
    std::vector<BYTE> StoredDevmode(DWORD level) {
        DWORD needed = 0;
        GetPrinterW(printer_, level, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterW(printer_, level, buffer.data(), needed, &needed)) return {};
        DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
        if (!devmode) return {};
        const BYTE* begin = reinterpret_cast<const BYTE*>(devmode);
        return std::vector<BYTE>(begin, begin + devmode->dmSize + devmode->dmDriverExtra);
    }
    // The item block as (public number, type, number value or text).
    struct Item {
        uint16_t number;
        uint16_t type;
        uint32_t size;
        std::string value;
    };
    static std::vector<Item> Items(const std::vector<BYTE>& block) {
        BlockHead head;
        std::memcpy(&head, block.data(), sizeof head);
        std::vector<Item> items;
        const BYTE* area = block.data() + sizeof head + sizeof(BlockEntry) * head.count;
        for (uint16_t i = 0; i < head.count; ++i) {
            BlockEntry entry;
            std::memcpy(&entry, block.data() + sizeof head + sizeof entry * i, sizeof entry);
            std::string value;
            if (entry.type == 1) {
                int32_t number;
                std::memcpy(&number, area + entry.offset, 4);
                value = std::to_string(number);
            } else {
                value.assign(reinterpret_cast<const char*>(area + entry.offset), strnlen(reinterpret_cast<const char*>(area + entry.offset), entry.size));
            }
            items.push_back({entry.number, entry.type, entry.size, value});
        }
        return items;
    }
    static const Item* Find(const std::vector<Item>& items, uint16_t number) {
        for (const Item& item : items) {
            if (item.number == number) return &item;
        }
        return nullptr;
    }
    static std::string Value(const std::vector<Item>& items, uint16_t number) {
        const Item* item = Find(items, number);
        return item ? item->value : "(none)";
    }
    static std::vector<BYTE> NumberBlock(const std::vector<std::pair<uint16_t, int32_t>>& entries) {
        std::vector<BYTE> block(sizeof(BlockHead) + entries.size() * (sizeof(BlockEntry) + 4));
        BlockHead head{static_cast<uint16_t>(entries.size()), 0, static_cast<uint32_t>(entries.size() * 4)};
        std::memcpy(block.data(), &head, sizeof head);
        BYTE* area = block.data() + sizeof head + sizeof(BlockEntry) * entries.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            BlockEntry entry{entries[i].first, 1, 4, static_cast<uint32_t>(i * 4)};
            std::memcpy(block.data() + sizeof head + sizeof entry * i, &entry, sizeof entry);
            std::memcpy(area + i * 4, &entries[i].second, 4);
        }
        return block;
    }

    HANDLE printer_ = nullptr;
    WORD CoreExtra() const { return pcl_ ? KwPlat::kUniCoreDevmodeExtra : KwPlat::kPSCoreDevmodeExtra; }

    // The printer runs on the Unidrv core over the model's GPD (else the PostScript core).
    bool pcl_ = false;
    IPrintCoreHelper* helper_ = nullptr;
    Kwpf::IOemUI* ui_ = nullptr;
    std::vector<BYTE> devmode_;
    HANDLE mutex_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(DdmExchangeTest, WithoutThePresenceMutexEscapesNeverReachTheDriver) {
    Connect(false);
    const Answer answer = Control(Kwpf::kDdmItemOpen);
    EXPECT_EQ(answer.escape, 0);
    EXPECT_EQ(answer.result, 77);
    EXPECT_EQ(Session(), nullptr);
}

TEST_F(DdmExchangeTest, OpenLoadTwiceAndRequestsBeforeOpen) {
    Connect();
    // A load before the exchange is open is not handled and opens nothing.
    Answer answer = Control(Kwpf::kDdmItemLoad);
    EXPECT_EQ(answer.escape, 0);
    EXPECT_EQ(answer.result, 77);
    EXPECT_EQ(Session(), nullptr);
    EXPECT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(Session()->GetMode(), 0);
    // Before the load: the DEVMODE item has size 0; item 1 needs the manager.
    EXPECT_EQ(SizeOf(Kwpf::kDdmItemDevmode), 0u);
    std::vector<BYTE> none;
    EXPECT_EQ(Send(Kwpf::kDdmRequestSize, Kwpf::kDdmItemAll, 0, none).result, -10);
    EXPECT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    const DWORD size = Session()->GetDevmodeSize();
    EXPECT_EQ(size, devmode_.size());
    EXPECT_EQ(Control(Kwpf::kDdmItemLoad).result, -10);
    EXPECT_EQ(Session()->GetDevmodeSize(), size);
    // A second open on an open exchange is not handled; unknown items and kinds neither.
    EXPECT_EQ(Control(Kwpf::kDdmItemOpen).escape, 0);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSize, 7, 0, none).escape, 0);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSize, Kwpf::kDdmItemWatermark, 0, none).escape, 0);
}

TEST_F(DdmExchangeTest, BlockOfAllItemsThroughTheGenericAdapter) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    std::vector<BYTE> block = Get(Kwpf::kDdmItemAll);
    const std::vector<Item> items = Items(block);
    // The generic adapter's items come first, in ascending order, then those of the specialised
    // adapters; 8210 is left out on PostScript and "Boolean" is not an item; the first of two
    // features with item 307 serves it and it is listed once.
    std::vector<uint16_t> numbers;
    for (const Item& item : items) numbers.push_back(item.number);
    const auto generic = std::is_sorted_until(numbers.begin(), numbers.end());
    for (uint16_t number : {260, 261, 307}) EXPECT_NE(std::find(numbers.begin(), generic, number), generic) << number;
    EXPECT_NE(std::find(generic, numbers.end(), 331), numbers.end());
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 307), 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 308), 0);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 1428), 0);
    EXPECT_EQ(Value(items, 260), "1");
    EXPECT_EQ(Value(items, 307), "0");
    const Item* text = Find(items, 261);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, 2);
    EXPECT_EQ(text->size, 32u);
    EXPECT_EQ(text->value, "ann");
    // Item 29259 has public number 8240.
    EXPECT_EQ(Value(items, 8240), "9");
    uint32_t sizes = 0;
    for (const Item& item : items) sizes += item.size;
    EXPECT_EQ(block.size(), 8u + 12u * items.size() + sizes);

    // Wrong sizes: -10.
    std::vector<BYTE> shorter(block.size() - 1);
    EXPECT_EQ(Send(Kwpf::kDdmRequestGet, Kwpf::kDdmItemAll, 0, shorter).result, -10);

    // Set: option numbers and integers; public numbers without an item change nothing.
    std::vector<BYTE> set = NumberBlock({{307, 5}, {260, 42}, {570, 3}, {0, 9}});
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, set).result, 1);
    const std::vector<Item> after = Items(Get(Kwpf::kDdmItemAll));
    EXPECT_EQ(Value(after, 260), "42");
    EXPECT_EQ(Value(after, 307), "5");
    // A number no option carries: the value stays.
    set = NumberBlock({{307, 4}});
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, set).result, 1);
    EXPECT_EQ(Value(Items(Get(Kwpf::kDdmItemAll)), 307), "5");
}

TEST_F(DdmExchangeTest, ColourChangeIsConfirmedOrUndone) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, int32_t>> block;
        const char* colour;
        const char* confirm;
    } cases[] = {
        // 270 reads 1 before each block (the previous case is undone by the next block's start).
        {"confirmed", {{270, 6}, {9490, 1}}, "6", "2"},
        {"not asked: undone", {{270, 1}, {270, 6}}, "1", "2"},
        {"asked with another value: undone", {{270, 7}, {9490, 2}}, "1", "2"},
        {"outside 4 to 9: kept", {{270, 3}}, "3", "2"},
        {"4 confirms with 0", {{270, 4}, {9490, 1}}, "4", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> reset = NumberBlock({{270, 1}});
        ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, reset).result, 1);
        std::vector<BYTE> block = NumberBlock(c.block);
        ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, block).result, 1);
        const std::vector<Item> items = Items(Get(Kwpf::kDdmItemAll));
        EXPECT_EQ(Value(items, 270), c.colour);
        EXPECT_EQ(Value(items, 8240), c.confirm);
    }
}

TEST_F(DdmExchangeTest, LockedSettingsKeepTheirValue) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    std::vector<BYTE> block = NumberBlock({{300, 0}});
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, block).result, 1);
    EXPECT_EQ(Value(Items(Get(Kwpf::kDdmItemAll)), 300), "1");
    // Nor through a whole DEVMODE handed back.
    std::vector<BYTE> devmode = Get(Kwpf::kDdmItemDevmode);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemDevmode, 0, devmode).result, 1);
    EXPECT_EQ(Value(Items(Get(Kwpf::kDdmItemAll)), 300), "1");
}

TEST_F(DdmExchangeTest, BlocksWhoseEntriesLeaveTheirDataAreaAreRefused) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    struct Case {
        const char* name;
        uint32_t offset;
        uint32_t size;
        uint16_t type;
        int32_t expected;
    } cases[] = {
        {"inside", 0, 4, 1, 1},
        {"offset past the area", 8, 4, 1, -10},
        {"size past the area", 2, 4, 1, -10},
        {"text without its zero", 0, 4, 2, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> block = NumberBlock({{260, 0x61626364}});
        BlockEntry entry{c.type == 2 ? uint16_t(261) : uint16_t(260), c.type, c.size, c.offset};
        std::memcpy(block.data() + sizeof(BlockHead), &entry, sizeof entry);
        EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, block).result, c.expected);
    }
    // A header whose sizes disagree with the block, and a size field beyond the escape's input.
    std::vector<BYTE> block = NumberBlock({{260, 7}});
    block.push_back(0);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, block).result, -10);
    std::vector<BYTE> request(sizeof(Kwpf::DdmEscapeRequest));
    Kwpf::DdmEscapeRequest head{0, Kwpf::kDdmRequestGet, Kwpf::kDdmItemDevmode, 0, 100000};
    std::memcpy(request.data(), &head, sizeof head);
    ExtEscape(dc_, Kwpf::kDdmEscape, static_cast<int>(request.size()), reinterpret_cast<LPCSTR>(request.data()), 0,
              nullptr);
    std::memcpy(&head, request.data(), sizeof head);
    EXPECT_EQ(head.result, -10);
}

TEST_F(DdmExchangeTest, DevmodeItemSizesAndTheTemporarySettingsFile) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    const uint32_t size = SizeOf(Kwpf::kDdmItemDevmode);
    ASSERT_EQ(size, devmode_.size());
    std::vector<BYTE> small(size - 1);
    EXPECT_EQ(Send(Kwpf::kDdmRequestGet, Kwpf::kDdmItemDevmode, 0, small).result, -5);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemDevmode, 0, small).result, -8);

    // Flag 2: the DEVMODE handed out names the exchange's own file, which only its owner may open.
    std::vector<BYTE> out = Get(Kwpf::kDdmItemDevmode, 2);
    const std::u16string temp = Session()->GetTempFilePath();
    ASSERT_FALSE(temp.empty());
    struct stat info {};
    ASSERT_EQ(stat(KwPlat::MapPath(temp).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    PCSTR handed = nullptr, kept = nullptr;
    auto* manager = Session()->GetManager();
    ASSERT_EQ(manager->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(out.data()), size, "DocPropFileName", &handed), S_OK);
    EXPECT_NE(std::string(handed).find("ddm"), std::string::npos);
    std::vector<BYTE> own(Session()->GetDevmode()->dmSize + Session()->GetDevmode()->dmDriverExtra);
    std::memcpy(own.data(), Session()->GetDevmode(), own.size());
    ASSERT_EQ(manager->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(own.data()), size, "DocPropFileName", &kept), S_OK);
    EXPECT_STREQ(kept, "");

    // Set: a DEVMODE whose layout differs is refused; one naming a foreign file is taken but
    // that file is never read.
    std::vector<BYTE> changed = out;
    reinterpret_cast<DEVMODEW*>(changed.data())->dmDriverExtra -= 1;
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemDevmode, 1, changed).result, -10);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemDevmode, 1, out).result, 1);
    ASSERT_EQ(manager->SetOptionInDevmode(reinterpret_cast<DEVMODEW*>(out.data()), size, "DocPropFileName",
                                          "C:\\Windows\\win.ini"),
              S_OK);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemDevmode, 1, out).result, 1);

    // The file goes with the exchange.
    Kwpf::CDocEvent::Remove(printer_);
    EXPECT_NE(stat(KwPlat::MapPath(temp).c_str(), &info), 0);
}

TEST_F(DdmExchangeTest, StoreInBothModes) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    std::vector<BYTE> set = NumberBlock({{260, 12}});
    ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, set).result, 1);
    // Mode 0 writes the user's own default, with PrinterPreference set.
    EXPECT_TRUE(StoredDevmode(9).empty());
    EXPECT_EQ(Control(Kwpf::kDdmItemStore).result, 1);
    std::vector<BYTE> mine = StoredDevmode(9);
    ASSERT_EQ(mine.size(), devmode_.size());
    auto* manager = Session()->GetManager();
    PCSTR value = nullptr;
    ASSERT_EQ(manager->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(mine.data()), mine.size(), "DdmCopies", &value), S_OK);
    EXPECT_STREQ(value, "12");
    ASSERT_EQ(manager->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(mine.data()), mine.size(), "PrinterPreference", &value), S_OK);
    EXPECT_STREQ(value, "True");
    EXPECT_EQ(StoredDevmode(8), devmode_);
}

TEST_F(DdmExchangeTest, AllUsersModeNeedsThePrinterReopened) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen, 1).result, 1);
    EXPECT_EQ(Session()->GetMode(), 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    std::vector<BYTE> set = NumberBlock({{260, 7}});
    ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAll, 0, set).result, 1);
    EXPECT_EQ(Control(Kwpf::kDdmItemStore, 0).result, -10);
    EXPECT_EQ(StoredDevmode(8), devmode_);
    EXPECT_EQ(Control(Kwpf::kDdmItemStore, 1).result, 1);
    std::vector<BYTE> global = StoredDevmode(8);
    PCSTR value = nullptr;
    ASSERT_EQ(Session()->GetManager()->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(global.data()), global.size(),
                                                            "DdmCopies", &value),
              S_OK);
    EXPECT_STREQ(value, "7");
    EXPECT_TRUE(StoredDevmode(9).empty());
}

TEST_F(DdmExchangeTest, ListItems) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    // Margins entries: the papers of the entries in use, then "0", zero, zero. A fresh document's
    // first entry holds Letter (1), as the margins dialog shows it.
    std::vector<BYTE> margins = Get(Kwpf::kDdmItemMarginsList);
    EXPECT_EQ(margins, (std::vector<BYTE>{'1', 0, '0', 0, 0}));
    // The margins record: get and set of 8 bytes, -5 below that.
    std::vector<BYTE> record = {1, 0, 2, 0, 3, 0, 4, 0};
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemMarginsRecord, 0, record).result, 1);
    std::vector<BYTE> back(8);
    EXPECT_EQ(Send(Kwpf::kDdmRequestGet, Kwpf::kDdmItemMarginsRecord, 0, back).result, 1);
    EXPECT_EQ(back, record);
    std::vector<BYTE> small(7);
    EXPECT_EQ(Send(Kwpf::kDdmRequestGet, Kwpf::kDdmItemMarginsRecord, 0, small).result, -5);
    // Font substitutions: a pair is set up to its list end; data that stops early is -10.
    std::vector<BYTE> pair = {'A', 'r', 'i', 'a', 'l', 0, 'H', 'e', 'l', 'v', 0, 0};
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemFontSubstitution, 0, pair).result, 1);
    std::vector<BYTE> cut(pair.begin(), pair.end() - 1);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemFontSubstitution, 0, cut).result, -10);
    std::vector<BYTE> table = Get(Kwpf::kDdmItemFontSubstitution);
    EXPECT_EQ(table, pair);
    // Watermarks: no such watermark; security-watermark bytes need data.
    std::vector<BYTE> name = {'X', 0};
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemWatermark, 4, name).result, -22);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemWatermark, 0, name).result, -10);
    EXPECT_EQ(Get(Kwpf::kDdmItemWatermarkNames), WatermarkNames(SamplePredefinedWatermarks()));
    std::vector<BYTE> empty;
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemSecurityWatermark, 0, empty).result, -10);
    // Auto-configuration: without an address -28; without the device-communication library in
    // the driver folder the run fails (-27). The run against a device is tested with it.
    std::vector<BYTE> address(600, 0);
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAutoConfig, 0, address).result, -28);
    address[0] = '1';
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemAutoConfig, 0, address).result, -27);
}

TEST_F(DdmExchangeTest, SecurityWatermarkSettingsLargerThanTheProductGivesAreRefused) {
    // An outside program's 16 MB block would go into the user's hive: refused, and what the
    // exchange held stays; the largest block the product's own dialog may give is taken.
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    std::vector<BYTE> largest(Kwpf::kQrzMaxSettingsSize, 'q');
    ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemSecurityWatermark, 0, largest).result, 1);
    std::vector<BYTE> huge(16u << 20, 'x');
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemSecurityWatermark, 0, huge).result, -10);
    std::vector<BYTE> over(Kwpf::kQrzMaxSettingsSize + 1, 'x');
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemSecurityWatermark, 0, over).result, -10);
    EXPECT_EQ(SizeOf(Kwpf::kDdmItemSecurityWatermark), Kwpf::kQrzMaxSettingsSize);
    ASSERT_EQ(Control(Kwpf::kDdmItemStore).result, 1);
    Kwpf::CMgrQrzSettingSource source(Session()->GetManager());
    Kwpf::CQrzInfo stored(&source);
    ASSERT_TRUE(stored.Load(printer_, 2));
    EXPECT_EQ(stored.GetData(), largest);
}

// The same exchange on the model's PCL printer.
class DdmExchangePclTest : public DdmExchangeTest {
protected:
    DdmExchangePclTest() { pcl_ = true; }
};

// The PCL printer's font substitutions start from the device's own table: the installed face its
// device font stands in for, by the device font's display name; a set pair joins them and the
// table keeps its order by face.
TEST_F(DdmExchangePclTest, FontSubstitutionsStartFromTheDevicesTable) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    auto bytes = [](std::initializer_list<const char*> texts) {
        std::vector<BYTE> out;
        for (const char* text : texts) out.insert(out.end(), text, text + std::strlen(text) + 1);
        out.push_back(0);
        return out;
    };
    EXPECT_EQ(Get(Kwpf::kDdmItemFontSubstitution), bytes({"DejaVu Sans Mono", "KW Mincho"}));
    std::vector<BYTE> pair = bytes({"Arial", "Helv"});
    EXPECT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemFontSubstitution, 0, pair).result, 1);
    EXPECT_EQ(Get(Kwpf::kDdmItemFontSubstitution), bytes({"Arial", "Helv", "DejaVu Sans Mono", "KW Mincho"}));
}

// Margins entries: claimed, written, selected and deleted by paper number; the record turns with
// the DEVMODE's orientation.
TEST_F(DdmExchangeTest, MarginsEntriesInBothOrientations) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    auto* manager = Session()->GetManager();
    auto text = [](const char* number) { return std::vector<BYTE>(number, number + std::strlen(number) + 1); };
    auto entry = [&](uint32_t flags, const char* number) {
        std::vector<BYTE> data = text(number);
        return Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemMarginsEntry, flags, data).result;
    };
    auto setRecord = [&](std::vector<uint16_t> values) {
        std::vector<BYTE> data(8);
        std::memcpy(data.data(), values.data(), 8);
        ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemMarginsRecord, 0, data).result, 1);
    };
    auto record = [&]() {
        std::vector<BYTE> data(8);
        EXPECT_EQ(Send(Kwpf::kDdmRequestGet, Kwpf::kDdmItemMarginsRecord, 0, data).result, 1);
        std::vector<uint16_t> values(4);
        std::memcpy(values.data(), data.data(), 8);
        return values;
    };
    auto sides = [&](const std::string& base) {
        std::vector<int> values;
        for (const char* side : {"_Left", "_Top", "_Right", "_Bottom"}) {
            int value = -1;
            EXPECT_EQ(manager->GetOptionInt(base + side, value), S_OK) << base << side;
            values.push_back(value);
        }
        return values;
    };

    // A fresh document's first entry holds Letter (1); deleted, both entries are free.
    EXPECT_EQ(Get(Kwpf::kDdmItemMarginsList), (std::vector<BYTE>{'1', 0, '0', 0, 0}));
    EXPECT_EQ(entry(4, "1"), 1);
    EXPECT_EQ(Get(Kwpf::kDdmItemMarginsList), (std::vector<BYTE>{'0', 0, 0}));
    // Upright: A4 (9) claims the first free entry; a number naming no paper claims nothing.
    setRecord({10, 20, 30, 40});
    EXPECT_EQ(entry(2, "9"), 1);
    EXPECT_EQ(sides("MarginsEntry1"), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(entry(2, "77"), -21);
    EXPECT_EQ(Get(Kwpf::kDdmItemMarginsList), (std::vector<BYTE>{'9', 0, '0', 0, 0}));
    EXPECT_EQ(entry(2, "1"), 1);
    EXPECT_EQ(Get(Kwpf::kDdmItemMarginsList), (std::vector<BYTE>{'9', 0, '1', 0, '0', 0, 0}));
    // Every entry in use: a new paper finds no free entry.
    EXPECT_EQ(entry(2, "8"), -10);
    // The entry for every other size is "0" and keeps its own margins.
    EXPECT_EQ(entry(1, "0"), 1);
    EXPECT_EQ(record(), (std::vector<uint16_t>{42, 42, 42, 42}));
    EXPECT_EQ(entry(1, "9"), 1);
    EXPECT_EQ(record(), (std::vector<uint16_t>{10, 20, 30, 40}));
    // Delete: the entry is freed once; the entry for other sizes stays; no bit is refused.
    EXPECT_EQ(entry(4, "9"), 1);
    EXPECT_EQ(entry(4, "9"), -10);
    EXPECT_EQ(entry(4, "0"), -10);
    EXPECT_EQ(entry(0, "1"), -10);
    EXPECT_EQ(entry(1, "9"), -10);
    EXPECT_EQ(Get(Kwpf::kDdmItemMarginsList), (std::vector<BYTE>{'1', 0, '0', 0, 0}));

    // Landscape: the record holds bottom, left, top, right.
    std::vector<BYTE> devmode = Get(Kwpf::kDdmItemDevmode);
    ASSERT_EQ(manager->SetOptionInDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()),
                                          static_cast<DWORD>(devmode.size()), "Orientation", "Landscape"),
              S_OK);
    ASSERT_EQ(Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemDevmode, 0, devmode).result, 1);
    manager = Session()->GetManager();
    setRecord({1, 2, 3, 4});
    EXPECT_EQ(entry(2, "9"), 1);
    std::vector<BYTE> list = Get(Kwpf::kDdmItemMarginsList);
    const std::string base = list[0] == '9' ? "MarginsEntry1" : "MarginsEntry2";
    EXPECT_EQ(sides(base), (std::vector<int>{2, 3, 4, 1}));
    setRecord({0, 0, 0, 0});
    EXPECT_EQ(entry(1, "9"), 1);
    EXPECT_EQ(record(), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(entry(1, "0"), 1);
    EXPECT_EQ(record(), (std::vector<uint16_t>{42, 42, 42, 42}));
}

TEST(DdmPublicNumbers, RunsBothWays) {
    struct Case {
        uint16_t number;
        Kwpf::DdmItemId id;
    } cases[] = {{1, 1}, {25, 25}, {26, 0}, {289, 1832}, {337, 1829}, {570, 0}, {981, 0}, {4097, 448},
                 {4105, 458}, {463, 4129}, {1281, 8201}, {1282, 0}, {36869, 29185}, {9490, 29261}, {8240, 29259},
                 {2560, 2560}, {1063, 5159}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::CDdmEscapeSession::PublicNumberToItemId(c.number), c.id) << c.number;
        if (c.id) {
            EXPECT_EQ(Kwpf::CDdmEscapeSession::ItemIdToPublicNumber(c.id), c.number) << c.number;
        }
    }
    EXPECT_EQ(Kwpf::CDdmEscapeSession::ItemIdToPublicNumber(60000), 0);
}

// Items 5 and 6 over the description's predefined watermarks and the user store: applied,
// kept and deleted in the exchange's copies; the store writes the user watermarks; loading
// leaves the current watermark settings as they were.
TEST_F(DdmExchangeTest, WatermarkItems) {
    Connect();
    ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
    auto* manager = Session()->GetManager();
    auto value = [&](const char* setting) {
        std::string text;
        EXPECT_EQ(manager->GetOptionString(setting, text), S_OK) << setting;
        return text;
    };
    // Every watermark went through the settings; the defaults are back.
    EXPECT_EQ(value("wmName"), "");
    EXPECT_EQ(value("wmType"), "Text");
    EXPECT_EQ(value("wmAngle"), "45");
    EXPECT_EQ(Get(Kwpf::kDdmItemWatermarkNames), WatermarkNames(SamplePredefinedWatermarks()));
    auto item = [&](uint32_t flags, const char* name) {
        std::vector<BYTE> data(name, name + std::strlen(name) + 1);
        return Send(Kwpf::kDdmRequestSet, Kwpf::kDdmItemWatermark, flags, data).result;
    };
    EXPECT_EQ(item(1, "Logo"), 1);  // applied at once
    EXPECT_EQ(value("wmName"), "Logo");
    EXPECT_EQ(value("wmType"), "Bitmap");
    EXPECT_EQ(value("wmScale"), "50");
    EXPECT_EQ(item(2, "Draft"), -10);  // a predefined name is no user watermark
    EXPECT_EQ(item(4, "Draft"), -22);
    EXPECT_EQ(item(2, "Mine"), 1);
    EXPECT_EQ(item(2, "Gone"), 1);
    EXPECT_EQ(item(4, "Gone"), 1);
    std::vector<std::string> names = SamplePredefinedWatermarks();
    names.push_back("Mine");
    EXPECT_EQ(Get(Kwpf::kDdmItemWatermarkNames), WatermarkNames(names));

    ASSERT_EQ(Control(Kwpf::kDdmItemStore, 1).result, 1);
    Kwpf::CWaterMarkUserDef store(u"Software\\Kawa Print\\KW-MF4500\\WaterMark");
    std::vector<std::u16string> stored;
    ASSERT_EQ(store.GetNames(stored), S_OK);
    EXPECT_EQ(stored, std::vector<std::u16string>{u"Mine"});
    EXPECT_EQ(value("wmName"), "Logo");  // the store leaves the current watermark

    // A deletion in the exchange removes it from the store at the next store.
    ASSERT_EQ(manager->SetOptionString("wmType", "Text"), S_OK);
    EXPECT_EQ(item(1, "Mine"), 1);
    EXPECT_EQ(value("wmType"), "Bitmap");
    EXPECT_EQ(item(4, "Mine"), 1);
    ASSERT_EQ(Control(Kwpf::kDdmItemStore, 1).result, 1);
    EXPECT_EQ(store.GetCount(), 0u);
}

}  // namespace

// ---- The specialised items on the sample's DEVMODE ---------------------------------------------

// The exchange's manager over a copy of the DEVMODE it loaded.
class DdmSampleItemsTest : public DdmExchangeTest {
protected:
    void Open() {
        Connect();
        ASSERT_EQ(Control(Kwpf::kDdmItemOpen).result, 1);
        ASSERT_EQ(Control(Kwpf::kDdmItemLoad).result, 1);
        manager_ = Session()->GetManager();
        ASSERT_NE(manager_, nullptr);
        const BYTE* loaded = reinterpret_cast<const BYTE*>(Session()->GetDevmode());
        held_.assign(loaded, loaded + Session()->GetDevmodeSize());
    }
    DEVMODEW* Held() { return reinterpret_cast<DEVMODEW*>(held_.data()); }
    DWORD HeldSize() const { return static_cast<DWORD>(held_.size()); }
    LONG Number(DWORD item) {
        LONG value = -12345;
        EXPECT_EQ(manager_->DdmGetItemNumber(Held(), HeldSize(), item, &value), S_OK) << item;
        return value;
    }
    HRESULT SetNumber(DWORD item, LONG value) { return manager_->DdmSetItemNumber(Held(), HeldSize(), item, value); }
    std::string Text(DWORD item) {
        char buffer[128] = {};
        DWORD length = sizeof buffer;
        EXPECT_EQ(manager_->DdmGetItemText(Held(), HeldSize(), item, buffer, &length), S_OK) << item;
        return buffer;
    }
    std::string Option(const char* feature) {
        PCSTR option = nullptr;
        EXPECT_EQ(manager_->GetOptionFromDevmode(Held(), HeldSize(), feature, &option), S_OK) << feature;
        return option ? option : "(none)";
    }

    Kwpf::CDeviceModelMgrDdm* manager_ = nullptr;
    std::vector<BYTE> held_;
};

TEST_F(DdmSampleItemsTest, PostScriptSampleFinishingLayoutAndIdentity) {
    Open();
    // PostScript: the page-language groups; no N-up item, the system not being the newer one.
    for (DWORD item : {1313u, 1291u, 326u, 1858u}) EXPECT_NE(manager_->DdmFindAdapter(item), nullptr) << item;
    for (DWORD item : {334u, 1304u, 5153u, 385u, 264u}) {
        EXPECT_EQ(manager_->DdmFindAdapter(item), nullptr) << item;
    }
    // The output paper is the PostScript adapter's, with its own booklet switch.
    EXPECT_NE(dynamic_cast<Kwpf::CDdmAdpt_OutputPaperSize_PS*>(manager_->DdmFindAdapter(262)), nullptr);

    ASSERT_EQ(SetNumber(326, 2570), S_OK);
    EXPECT_EQ(Option("StapleInMenu"), "Staple4");
    EXPECT_EQ(Option("2Staple"), "P_B_L_L");
    EXPECT_EQ(Number(326), 2570);
    EXPECT_EQ(Number(342), 0);
    // The fold kind keeps the side item's value, and the side the kind's.
    ASSERT_EQ(SetNumber(448, 3), S_OK);
    EXPECT_EQ(Option("FoldingType"), "CTriFoldSingleInside");
    ASSERT_EQ(SetNumber(450, 1), S_OK);
    ASSERT_EQ(SetNumber(448, 2), S_OK);
    EXPECT_EQ(Option("FoldingType"), "ZTriFoldSingleOutside");
    EXPECT_EQ(Number(450), 1);
    // The binding edge from the orientation and pages-per-sheet items.
    ASSERT_EQ(SetNumber(7, 2), S_OK);
    ASSERT_EQ(SetNumber(295, 2), S_OK);
    ASSERT_EQ(SetNumber(325, 1), S_OK);
    EXPECT_EQ(Number(267), 6);
    EXPECT_EQ(Number(325), 1);
    EXPECT_EQ(SetNumber(295, 3), S_OK);
    EXPECT_EQ(SetNumber(325, 2), E_FAIL);
    // Coil punching on tab paper.
    ASSERT_EQ(SetNumber(1360, 1), S_OK);
    EXPECT_EQ(Number(445), 3);
    ASSERT_EQ(SetNumber(445, 3), S_OK);
    EXPECT_EQ(Option("PunchHoleInMenu"), "CoilPunchTab");
    ASSERT_EQ(SetNumber(1338, 1), S_OK);
    EXPECT_EQ(Option("WatermarkOptions"), "Background");

    // Identity and aliases.
    for (DWORD item : {258u, 257u, 8204u, 1793u}) EXPECT_EQ(Number(item), 25153) << item;
    EXPECT_EQ(Number(5137), 0x7C3);
    EXPECT_EQ(Text(259), "KW-MF4500 PS");
    EXPECT_EQ(Text(298), "Confidential");
    EXPECT_EQ(Number(301), 255);
    EXPECT_EQ(Number(14), Held()->dmPrintQuality * 65536 + Held()->dmYResolution);

    // A password travels in its protected form only; its room follows "*MaxLength:" (16).
    EXPECT_EQ(manager_->DdmGetItemType(5159, nullptr), 25u);
    const std::string shown = Kwpf::ScrambleToBase64("4711");
    ASSERT_EQ(manager_->DdmSetItemText(Held(), HeldSize(), 5159, shown.c_str(), static_cast<DWORD>(shown.size())),
              S_OK);
    EXPECT_EQ(Text(5159), shown);
}

// A variant of the sample: another model family, PCL as its page language, and job types.
class DdmPclVariantItemsTest : public DdmSampleItemsTest {
protected:
    std::string Variant() const override {
        return R"(
*ModelID: 0x803

*Feature: PDLKind
{
    *DefaultOption: PCL
}

*Feature: JobType
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DataType: BYTE
    *Option: NormalPrint
    *Option: SecurePrint
    *Option: SamplePrint
    *Option: SaveToMailBox
    *Option: DelayedPrint
    *Option: Fax
    *Option: Form
    *DefaultOption: NormalPrint
}
)";
    }
};

TEST_F(DdmPclVariantItemsTest, PclVariantJobTypeOutputPaperAndFonts) {
    Open();
    EXPECT_EQ(Number(5137), 0x803);
    for (DWORD item : {262u, 334u, 1304u, 5153u, 385u, 1313u, 264u}) {
        EXPECT_NE(manager_->DdmFindAdapter(item), nullptr) << item;
    }
    EXPECT_EQ(Number(5153), 0);
    EXPECT_EQ(Number(5126), 516);
    ASSERT_EQ(SetNumber(334, 5), S_OK);
    EXPECT_EQ(Option("JobType"), "Fax");
    ASSERT_EQ(SetNumber(336, 1), S_OK);
    EXPECT_EQ(Number(334), 0);
    EXPECT_EQ(Number(336), 1);
    ASSERT_EQ(SetNumber(262, 311), S_OK);
    EXPECT_EQ(Option("FitToNewPage"), "On");
    EXPECT_EQ(Option("OutputPaperSize"), "LONG_A");
    ASSERT_EQ(SetNumber(262, 267), S_OK);
    EXPECT_EQ(Number(262), 267);
    ASSERT_EQ(SetNumber(385, 105), S_OK);
    EXPECT_EQ(Option("FontSetupNotAppFontSize"), "10.5");
    EXPECT_EQ(Number(385), 105);
    ASSERT_EQ(SetNumber(451, 10), S_OK);
    ASSERT_EQ(SetNumber(452, 30), S_OK);
    EXPECT_EQ(Option("DelayedPrintTime"), "2590");
    ASSERT_EQ(SetNumber(1314, 1), S_OK);
    ASSERT_EQ(SetNumber(280, 5), S_OK);
    EXPECT_EQ(Number(273), 2);
    ASSERT_EQ(SetNumber(1304, 1), S_OK);
    EXPECT_EQ(Option("ProfileInputImage"), "FileName");
    ASSERT_EQ(SetNumber(264, 4), S_OK);
    EXPECT_EQ(Option("ImageOrder"), "Regular_Vert");
    EXPECT_EQ(Option("MultipleUp"), "None");
}

// ---- Device and tray items on the sample's DEVMODE ---------------------------------------------

TEST_F(DdmSampleItemsTest, PostScriptSampleDeviceAndTrayItems) {
    Open();
    // The sample's family (0x7C0) knows only the plain four-tray module, and its imager is not
    // monochrome: no negative image.
    EXPECT_EQ(Number(4357), 1);
    EXPECT_EQ(manager_->DdmFindAdapter(29215), nullptr);
    EXPECT_EQ(manager_->DdmFindAdapter(4355), nullptr);  // the memory is not an item on PostScript
    ASSERT_EQ(SetNumber(287, 2), S_OK);
    EXPECT_EQ(Option("RGBColorTemperature"), "9300K");
    EXPECT_EQ(Option("ProColorTemperature"), "6500K");
    EXPECT_EQ(SetNumber(321, 1), E_FAIL);  // no posters on PostScript
    EXPECT_EQ(Option("PageLayout"), "None");
    ASSERT_EQ(SetNumber(396, 16384), S_OK);
    EXPECT_EQ(Option("MiddleDensity_Magenta"), "3");
    EXPECT_EQ(Number(1856), 1000);  // wmScale 100

    // Trays: tray 3's size is a device option of its own; positions 5 and 6 belong to the
    // high-capacity module, which is not installed.
    EXPECT_EQ(Number(6147), 9);
    EXPECT_EQ(Number(6149), 273);
    ASSERT_EQ(SetNumber(6145, 8), S_OK);
    EXPECT_EQ(Option("PaperSize_Tray1"), "A3");
    EXPECT_EQ(Number(6145), 8);
    ASSERT_EQ(SetNumber(6160, 2), S_OK);
    EXPECT_EQ(Option("PaperDirection_Tray1"), "SEF");
    ASSERT_EQ(SetNumber(6175, 16), S_OK);  // a bypass type
    EXPECT_EQ(Option("PaperType_Tray1"), "Transparency");
    EXPECT_EQ(Number(6175), 28);
    ASSERT_EQ(SetNumber(6296, 2), S_OK);
    EXPECT_EQ(Option("PaperColor_Tray2"), "Blue");
    // A custom size from the tray's width and length.
    ASSERT_EQ(SetNumber(6191, 2000), S_OK);
    ASSERT_EQ(SetNumber(6206, 1000), S_OK);
    ASSERT_EQ(SetNumber(6146, 275), S_OK);
    EXPECT_EQ(Option("PaperSize_Tray2"), "*Size:100000,200000");
    EXPECT_EQ(Number(6146), 275);

    // The write-only passwords take the text and never give it back.
    ASSERT_EQ(manager_->DdmSetItemText(Held(), HeldSize(), 29186, "1234", 4), S_OK);
    EXPECT_EQ(Option("SecurePrintPasscode"), "1234");
    EXPECT_EQ(Text(29186), "");
}

// The monochrome model of the "RV" feature set (a variant of the sample).
class DdmMonoItemsTest : public DdmSampleItemsTest {
protected:
    std::string Variant() const override {
        return KwTest::ReadHostFile(KwTest::ModelPath("variants/kwmf4500_mono.dxdt"));
    }
};

TEST_F(DdmMonoItemsTest, NegativeImageAndTheBidirectionalSwitch) {
    Open();
    ASSERT_NE(manager_->DdmFindAdapter(29215), nullptr);
    EXPECT_EQ(Number(29215), 0);
    ASSERT_EQ(SetNumber(29215, 1), S_OK);
    EXPECT_EQ(Option("NegativeImage"), "True");
    EXPECT_EQ(Number(5199), 1);
    ASSERT_EQ(SetNumber(5199, 0), S_OK);
    EXPECT_EQ(Option("BiDirectionalCommunication"), "Off");
    EXPECT_EQ(Option("GetTrayInfomation"), "On");
}

// ---- The generic adapter's fonts, integers and paper numbers -----------------------------------

// A variant with a font item of the generic adapter kept in the DEVMODE, and the paper size as an
// item of its own whose options carry numbers of their own.
class DdmGenericItemsTest : public DdmSampleItemsTest {
protected:
    std::string Variant() const override {
        return R"(
*Feature: DdmNoteFont
{
    *OEMDataType: OEMDM_MUST
    *InputType: Logfont
    *DataType: BYTE(92)
    *DdmMap: 0x7E02
    *DefaultOption: ""
}

*Feature: PaperSize
{
    *DdmMap: 0x7E01
    *Option: A4
    {
        *DdmMap: 7001
    }
    *Option: Letter
    {
        *DdmMap: 7002
    }
}
)";
    }
    static constexpr DWORD kFontItem = 0x7E02;
    static constexpr DWORD kPaperItem = 0x7E01;
};

TEST_F(DdmGenericItemsTest, AFontItemKeepsItsRecordInBothForms) {
    Open();
    // 60 bytes of the font class to outside programs.
    DWORD valueClass = 99;
    EXPECT_EQ(manager_->DdmGetItemType(kFontItem, &valueClass), 60u);
    EXPECT_EQ(valueClass, 2u);

    LOGFONTW font{};
    font.lfHeight = -24;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 128;
    font.lfPitchAndFamily = 0x31;
    const std::u16string arial = u"Arial";
    std::memcpy(font.lfFaceName, arial.c_str(), (arial.size() + 1) * sizeof(char16_t));
    ASSERT_EQ(manager_->DdmSetItemRecord(kFontItem, font), S_OK);
    LOGFONTW back;
    std::memset(&back, 0x5A, sizeof back);
    ASSERT_EQ(manager_->DdmGetItemRecord(kFontItem, &back), S_OK);
    EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
    LOGFONTA shortForm;
    std::memset(&shortForm, 0x5A, sizeof shortForm);
    ASSERT_EQ(manager_->DdmGetItemShortRecord(kFontItem, &shortForm), S_OK);
    EXPECT_EQ(shortForm.lfHeight, -24);
    EXPECT_EQ(shortForm.lfWeight, 700);
    EXPECT_EQ(shortForm.lfItalic, 1);
    EXPECT_EQ(shortForm.lfCharSet, 128);
    EXPECT_EQ(shortForm.lfPitchAndFamily, 0x31);
    EXPECT_STREQ(shortForm.lfFaceName, "Arial");

    // The short form in: the full record holds the same font.
    LOGFONTA courier{};
    courier.lfHeight = -10;
    courier.lfWeight = 400;
    std::strcpy(courier.lfFaceName, "Courier New");
    ASSERT_EQ(manager_->DdmSetItemShortRecord(kFontItem, courier), S_OK);
    ASSERT_EQ(manager_->DdmGetItemRecord(kFontItem, &back), S_OK);
    EXPECT_EQ(back.lfHeight, -10);
    EXPECT_EQ(back.lfWeight, 400);
    EXPECT_EQ(back.lfItalic, 0);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"Courier New");
    // A name with no end inside its field is refused, and the font stays.
    std::memset(courier.lfFaceName, 'A', sizeof courier.lfFaceName);
    EXPECT_EQ(manager_->DdmSetItemShortRecord(kFontItem, courier), E_FAIL);
    ASSERT_EQ(manager_->DdmGetItemRecord(kFontItem, &back), S_OK);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"Courier New");

    // A font is no number, and a number item takes no font.
    LONG number = 5;
    EXPECT_EQ(manager_->DdmGetItemNumber(Held(), HeldSize(), kFontItem, &number), E_FAIL);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(manager_->DdmSetItemRecord(260, font), E_FAIL);
    EXPECT_EQ(manager_->DdmGetItemRecord(260, &back), E_FAIL);
}

TEST_F(DdmGenericItemsTest, PaperSizesAreNumberedByTheirFormNumbers) {
    Open();
    // Outside programs see the forms' numbers, not the description's option numbers.
    ASSERT_EQ(manager_->SetOptionInDevmode(Held(), HeldSize(), "PaperSize", "A4"), S_OK);
    EXPECT_EQ(Number(kPaperItem), DMPAPER_A4);
    ASSERT_EQ(SetNumber(kPaperItem, DMPAPER_LETTER), S_OK);
    EXPECT_EQ(Option("PaperSize"), "Letter");
    EXPECT_EQ(Number(kPaperItem), DMPAPER_LETTER);
    EXPECT_EQ(SetNumber(kPaperItem, 7001), E_FAIL);
    EXPECT_EQ(Option("PaperSize"), "Letter");
    std::list<std::string> values;
    ASSERT_TRUE(manager_->DdmEnumItemValues(kPaperItem, values));
    EXPECT_NE(std::find(values.begin(), values.end(), std::to_string(DMPAPER_A4)), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(), std::to_string(DMPAPER_LETTER)), values.end());
    EXPECT_EQ(std::find(values.begin(), values.end(), "7001"), values.end());
    EXPECT_EQ(std::find(values.begin(), values.end(), "7002"), values.end());
}

TEST_F(DdmSampleItemsTest, AnIntegerItemReadsTheNumberAtTheStartOfItsText) {
    Open();
    // The copies item (260) of the test's description read from texts the test sets.
    KwTest::ValueOwner owner;
    owner.SetDeviceDescription(manager_->GetDeviceDescription());
    Kwpf::CDdmFeature items(&owner);
    Kwpf::CDdmAdapter_SimpleMap adapter(&owner, &items);
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"  -7 pages", -7}, {"+40", 40}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        owner.values["DdmCopies"] = c.text;
        int32_t value = -1;
        EXPECT_EQ(adapter.GetItemNumber(nullptr, 0, 260, &value), S_OK);
        EXPECT_EQ(value, c.value);
    }
    // A number in is written as its decimal text.
    ASSERT_EQ(adapter.SetItemNumber(nullptr, 0, 260, -35), S_OK);
    EXPECT_EQ(owner.values["DdmCopies"], "-35");
}
