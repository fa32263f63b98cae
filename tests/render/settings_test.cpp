// The rendering side's own memory and the printer-data values it reads.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstring>

#include "common/devicemodelmgrps.h"
#include "common/memory.h"
#include "common/pdvalue.h"
#include "coreprinters.h"
#include "psprinterfixture.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

// Checks the growable buffer and memory blocks on the rendering side's private heap, then the
// printer-data readers, then the PostScript device model manager over a real printer entry. The
// memory tests need no printer, but each works on a heap of its own and puts back the previous
// rendering heap if it replaced it. The printer-data tests write a value through the spooler call
// and read it back through the value classes, so the handle opened in the fixture's setup is their
// shared state. The manager tests use the sample printer's handle, helper and DEVMODE.
TEST(RenderMemory, BufferGrowsByDoublingAndKeepsItsBytes) {
    KwRenderTest::ScopedRenderingHeap heap;
    Kwpf::CKwpsBuffer buffer(0x10000);
    ASSERT_TRUE(buffer.Append("abc", 3));
    ASSERT_TRUE(buffer.Reserve(200000));
    // The capacity doubles until the request fits: 0x10000 is 65536, then 131072, then 262144
    // (0x40000), the first that holds 200000.
    EXPECT_EQ(buffer.Capacity(), 0x40000u);
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0);
    // Doubling a capacity of zero never gets anywhere, so a buffer created empty refuses even one
    // byte.
    Kwpf::CKwpsBuffer empty(0);
    EXPECT_FALSE(empty.Reserve(1));
}

TEST(RenderMemory, BufferThatCannotGrowKeepsItsContents) {
    // The second argument caps this heap at 0x10000 bytes; the other tests pass 0 and can grow.
    HANDLE heap = Kwpf::CreatePrivateHeap(0x10000, 0x10000);
    HANDLE previous = Kwpf::GetRenderingHeap();
    Kwpf::SetRenderingHeap(heap);
    {
        // The inner scope ends the buffer's life before its heap is destroyed below.
        Kwpf::CKwpsBuffer buffer(0x10000);
        ASSERT_TRUE(buffer.Append("keep", 4));
        // Four bytes are already used, so this needs 0x10004 and the next doubling, 0x20000,
        // exceeds the heap. The append is all or nothing: no part of the new bytes may be counted
        // as used.
        EXPECT_FALSE(buffer.Append(std::string(0x10000, 'x').data(), 0x10000));
        EXPECT_EQ(buffer.Used(), 4u);
        EXPECT_EQ(buffer.Capacity(), 0x10000u);
        EXPECT_EQ(std::memcmp(buffer.Data(), "keep", 4), 0);
    }
    Kwpf::SetRenderingHeap(previous);
    Kwpf::DestroyPrivateHeap(heap);
}

TEST(RenderMemory, ValidityTestRefusesFreedAndForeignBlocks) {
    KwRenderTest::ScopedRenderingHeap heap;
    // A null heap stands for the current rendering heap, which the scoped object has just set.
    Kwpf::MemBlockHeader* block = Kwpf::AllocMemBlock(nullptr, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(Kwpf::IsValidMemBlock(block));
    EXPECT_EQ(block->magic, Kwpf::kMemBlockMagic);
    // The payload starts directly behind the header, in the same allocation.
    EXPECT_EQ(block->data, block + 1);
    // Growing may move the block, so only the returned pointer is used from here on.
    Kwpf::MemBlockHeader* grown = Kwpf::ReallocMemBlock(block, 4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->size, 4096u);
    Kwpf::FreeMemBlock(grown);
    EXPECT_FALSE(Kwpf::IsValidMemBlock(grown));
    Kwpf::FreeMemBlock(grown);  // a second free is refused
    // This header on the stack has the right magic and a data pointer in the right place, so
    // looking at those two fields alone would accept it. Freeing it must do nothing.
    Kwpf::MemBlockHeader foreign{Kwpf::kMemBlockMagic, nullptr, 0, nullptr};
    foreign.data = &foreign + 1;
    EXPECT_FALSE(Kwpf::IsValidMemBlock(&foreign));
    Kwpf::FreeMemBlock(&foreign);
    EXPECT_FALSE(Kwpf::IsValidMemBlock(nullptr));
}

TEST(RenderMemory, DestroyingTheHeapFreesItsBlocks) {
    HANDLE heap = Kwpf::CreatePrivateHeap(0x10000, 0);
    Kwpf::MemBlockHeader* block = Kwpf::AllocMemBlock(heap, 100);
    ASSERT_NE(block, nullptr);
    // The block is not freed first: destroying the heap takes it along, and asking about the stale
    // pointer or heap handle afterwards must still give a plain refusal.
    Kwpf::DestroyPrivateHeap(heap);
    EXPECT_FALSE(Kwpf::IsValidMemBlock(block));
    EXPECT_FALSE(Kwpf::IsPrivateHeap(heap));
    EXPECT_EQ(Kwpf::AllocMemBlock(heap, 10), nullptr);
}

class PrinterDataTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::PrinterDefinition definition;
        definition.name = u"KW Values";
        definition.driverName = u"KW Render Test";
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        std::u16string name = definition.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override { ClosePrinter(printer_); }
    void SetDword(const char16_t* name, DWORD value) {
        // The spooler call takes a non-const name, hence the writable copy.
        std::u16string copy = name;
        ASSERT_EQ(SetPrinterDataW(printer_, copy.data(), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value)),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    void SetText(const char16_t* name, const std::u16string& text) {
        std::u16string copy = name;
        ASSERT_EQ(SetPrinterDataW(printer_, copy.data(), REG_SZ,
                                  reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.c_str())),
                                  static_cast<DWORD>((text.size() + 1) * 2)),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    HANDLE printer_ = nullptr;
};

TEST_F(PrinterDataTest, PostScriptFeaturesSwitchedOffByBitZeroOrThirtyOne) {
    EXPECT_FALSE(Kwpf::CKwpsPDValue::IsPSFeaturesDisabled(printer_));  // absent
    // Value 2 sets only bit 1 and must leave the features on, so a test for merely nonzero would
    // fail here.
    const struct {
        DWORD value;
        bool disabled;
    } cases[] = {{0x80000000, true}, {1, true}, {2, false}, {0, false}, {0x80000001, true}};
    for (const auto& c : cases) {
        SetDword(u"OEMDisablePSFeatures", c.value);
        EXPECT_EQ(Kwpf::CKwpsPDValue::IsPSFeaturesDisabled(printer_), c.disabled) << std::hex << c.value;
    }
}

TEST_F(PrinterDataTest, MissingValueFallsBackButTooLargeOneIsAnError) {
    Kwpf::CKwpsPDValue values(printer_);
    WCHAR text[32] = {};
    // The size is in bytes, 64 here.
    ASSERT_TRUE(values.GetJobOwnerName(text, sizeof(text)));
    EXPECT_EQ(std::u16string(text), u"UnknownUser");
    // "UnknownUser" with its terminator takes 24 bytes, more than 16. Counted in characters it
    // would have fitted.
    EXPECT_FALSE(values.GetJobOwnerName(text, 16));  // the default does not fit either
    SetText(u"OEMJobOwnerName", u"carol");
    ASSERT_TRUE(values.GetJobOwnerName(text, sizeof(text)));
    EXPECT_EQ(std::u16string(text), u"carol");
    // Forty characters and the terminator take 82 bytes against 64. The stored value exists, so
    // the default must not hide the failure.
    SetText(u"OEMJobOwnerName", std::u16string(40, u'x'));
    EXPECT_FALSE(values.GetJobOwnerName(text, sizeof(text)));
    BYTE raw[4];
    EXPECT_FALSE(values.GetValue(u"OEMSpecifyJobOwner", raw, sizeof(raw), 5));
    DWORD owner = 0;
    // Nothing stored this value, so 7 is the built-in default.
    ASSERT_TRUE(values.GetSpecifyJobOwner(&owner));
    EXPECT_EQ(owner, 7u);
}

TEST_F(PrinterDataTest, CapabilitiesReadThePrinterOnlyInThePrinterForm) {
    // Bits 1 and 28 of the first word are set. Capability 25 is reported below although bit 25 is
    // clear, so the numbers in the method names are not bit positions.
    const DWORD words[4] = {0x2 | 0x10000000, 0, 0, 0};
    std::u16string name = u"OEMSupportCapability";
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(const_cast<DWORD*>(words)),
                              sizeof(words)),
              static_cast<DWORD>(ERROR_SUCCESS));
    Kwpf::CKwpsPDValue values(printer_);
    EXPECT_TRUE(values.IsCapability01());
    EXPECT_FALSE(values.IsCapability02());
    EXPECT_TRUE(values.IsCapability25());
    EXPECT_TRUE(values.IsFunction02(Kwpf::kPDSourcePrinterData));  // default "OEMEnableFunction" 2
    EXPECT_FALSE(values.TestFunction(5, 1, Kwpf::kPDSourcePrinterData));
    // Same printer handle, but this form ignores what the printer stores, and its function default
    // differs too.
    Kwpf::CKwpsPDValueDefaults defaults(printer_);
    EXPECT_FALSE(defaults.IsCapability01());
    EXPECT_FALSE(defaults.IsFunction02(Kwpf::kPDSourcePrinterData));
}

}  // namespace

namespace {

using PSManagerTest = KwRenderTest::SamplePSPrinterTest;

TEST_F(PSManagerTest, ManagerOverThePrinterReadsThePaperKeywordMap) {
    Kwpf::CDeviceModelMgrPS manager(printer_, helper_, Devmode(), nullptr);
    ASSERT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.GetPrinterHandle(), printer_);
    const auto& papers = manager.GetPaperKeywordMap();
    ASSERT_EQ(papers.count("Letter"), 1u);
    EXPECT_EQ(papers.at("Letter"), "Letter");
    // The paper the printer starts with is not fixed here, so only the success of the first read
    // is checked.
    std::string paper;
    EXPECT_EQ(manager.GetOptionString("PaperSize", paper), S_OK);
    EXPECT_EQ(manager.SetMappedOption("PaperSize", "Letter"), S_OK);
    EXPECT_EQ(manager.GetOptionString("PaperSize", paper), S_OK);
    EXPECT_EQ(paper, "Letter");
    EXPECT_EQ(manager.SyncMappedFeatures(), S_OK);
}

// A printer whose driver lists a description file that is not there has no description: the
// manager is not set up (the process's description of another model is not taken for it).
TEST_F(PSManagerTest, PrinterWithoutDescriptionGivesNoManager) {
    KwPlat::PrinterDefinition definition;
    definition.name = u"No Description";
    definition.driverName = u"KW Missing PS";
    definition.dependentFiles = {u"C:\\d\\missing.dxd"};
    ASSERT_TRUE(KwPlat::AddPrinter(definition));
    std::u16string name = definition.name;
    HANDLE printer = nullptr;
    // Opening succeeds even without the description, so the refusal below comes from the manager
    // itself.
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    Kwpf::CDeviceModelMgrPS manager(printer, helper_, Devmode(), nullptr);
    EXPECT_FALSE(manager.IsInitialised());
    ClosePrinter(printer);
}

}  // namespace
