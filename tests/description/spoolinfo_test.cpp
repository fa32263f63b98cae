/*
 * Checks the wrappers that read driver, printer and job records through a printer handle. The
 * fixture registers one printer with four dependent files and opens it, so each fixture test
 * starts from the same records. Tests then pass either that open handle or a made-up one, and
 * expect a filled record in the first case and a null buffer or empty string in the second. File
 * lookup by extension is checked by handle, by an already fetched record and through the
 * pre-config helper, which must agree. The extension comparison itself is tested alone, without a
 * printer.
 */
#include "base/spoolinfo.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

class SpoolInfoTest : public KwTest::MachineTest {
protected:
    // The printer must be added before it can be opened by name. A failed assertion here skips the
    // test body, but TearDown still runs.
    void SetUp() override {
        KwPlat::PrinterDefinition printer;
        printer.name = u"KW Spool Printer";
        printer.driverName = u"KW PS Driver";
        // Two entries share an extension in different case, which tests match order and folding.
        // Three are bare names and one is a full path, so the lookup has both forms to return.
        printer.dependentFiles = {u"KWMODEL.DXD", u"kwmodel.cfg", u"C:\\Other\\help.chm", u"second.dxd"};
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        std::u16string name = printer.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override {
        // The handle is still null if SetUp stopped before or at the open.
        if (printer_) {
            ClosePrinter(printer_);
        }
    }
    HANDLE printer_ = nullptr;
};

TEST_F(SpoolInfoTest, DriverRecordsAndName) {
    Kwpf::CDriverInfo1 one(printer_);
    ASSERT_NE(one.GetInfo(), nullptr);
    EXPECT_EQ(std::u16string(one.GetInfo()->pName), u"KW PS Driver");
    Kwpf::CDriverInfo3 three(printer_);
    ASSERT_NE(three.GetInfo(), nullptr);
    EXPECT_EQ(std::u16string(three.GetInfo()->pName), u"KW PS Driver");
    EXPECT_EQ(Kwpf::GetPrinterDriverName(printer_), u"KW PS Driver");

    // Reloading frees the earlier record (checked by the leak sanitizer).
    three.Load(printer_, 3);
    EXPECT_NE(three.GetInfo(), nullptr);
}

TEST_F(SpoolInfoTest, UnavailableRecordsLeaveTheBufferNull) {
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777));
    Kwpf::CDriverInfo1 one(bogus);
    EXPECT_EQ(one.GetInfo(), nullptr);
    EXPECT_EQ(Kwpf::GetPrinterDriverName(bogus), u"");
    EXPECT_EQ(Kwpf::FindDependentFileByExtension(bogus, u".dxd"), u"");
    Kwpf::CDriverInfo3 unfetched;
    EXPECT_EQ(unfetched.GetInfo(), nullptr);
}

TEST_F(SpoolInfoTest, DependentFileByExtensionGivesTheFirstMatchAsStored) {
    const std::u16string folder = KwPlat::GetDriverFolder();
    // The list also holds second.dxd, so this needs the earlier entry. Its upper case survives,
    // and the bare name comes back with the driver folder in front.
    EXPECT_EQ(Kwpf::FindDependentFileByExtension(printer_, u".dxd"), folder + u"KWMODEL.DXD");
    EXPECT_EQ(Kwpf::FindDependentFileByExtension(printer_, u".CFG"), folder + u"kwmodel.cfg");
    EXPECT_EQ(Kwpf::FindDependentFileByExtension(printer_, u".chm"), u"C:\\Other\\help.chm");
    EXPECT_EQ(Kwpf::FindDependentFileByExtension(printer_, u".dxdb"), u"");
}

TEST_F(SpoolInfoTest, DependentFileInAFetchedRecordIsTheSameAsByHandle) {
    const Kwpf::CDriverInfo3 driver(printer_);
    ASSERT_NE(driver.GetInfo(), nullptr);
    for (const char16_t* extension : {u".dxd", u".CFG", u".chm", u".dxdb"}) {
        EXPECT_EQ(Kwpf::FindDependentFileByExtension(driver.GetInfo(), extension),
                  Kwpf::FindDependentFileByExtension(printer_, extension));
    }
    // The cast selects the record overload; a plain nullptr would fit the handle overload equally
    // well and not compile.
    EXPECT_EQ(Kwpf::FindDependentFileByExtension(static_cast<const DRIVER_INFO_3W*>(nullptr), u".cfg"), u"");
}

TEST_F(SpoolInfoTest, PreConfigFileAndDriverNameComeFromTheDriversRecord) {
    // Non-empty starting values show that both outputs are overwritten. The later call with the
    // bogus handle reuses the filled strings, so it proves that failure clears them.
    std::u16string path = u"stale", name = u"stale";
    Kwpf::FindPreConfigFile(printer_, path, name);
    EXPECT_EQ(path, Kwpf::FindDependentFileByExtension(printer_, u".cfg"));
    EXPECT_EQ(path, KwPlat::GetDriverFolder() + u"kwmodel.cfg");
    EXPECT_EQ(name, Kwpf::GetPrinterDriverName(printer_));
    EXPECT_FALSE(name.empty());
    Kwpf::FindPreConfigFile(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777)), path, name);
    EXPECT_EQ(path, u"");
    EXPECT_EQ(name, u"");
}

TEST(HasFileExtension, FoldsOnlyAsciiLettersAndNeedsADot) {
    struct Case {
        const char16_t* file;
        const char16_t* extension;
        bool expected;
    };
    const Case cases[] = {
        {u"C:\\drv\\MODEL.DXD", u".dxd", true},
        {u"model.dxd", u".DXD", true},
        {u"model.DxD", u".dXd", true},
        {u"modeldxd", u".dxd", false},
        {u"", u".dxd", false},
        {u"model.dxd.bak", u".dxd", false},
        {u"model.dxdb", u".dxd", false},
        {u"model.dx", u".dxd", false},
        {u"C:\\a.dxd\\model", u".dxd", false},
        {u"liste.Ä", u".ä", false},  // only A to Z fold
        {u"liste.ä", u".ä", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::HasFileExtension(c.file, c.extension), c.expected)
            << std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file));
    }
}

TEST_F(SpoolInfoTest, PrinterRecordIsFetchedAfresh) {
    Kwpf::CPrinterInfoBuffer info(printer_, 2);
    // Construction alone loads nothing; the buffer is null until Fetch succeeds.
    EXPECT_EQ(info.GetBuffer(), nullptr);
    ASSERT_TRUE(info.Fetch());
    // The cast must match the level given to the constructor, here 2.
    auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer());
    EXPECT_EQ(std::u16string(record->pPrinterName), u"KW Spool Printer");
    EXPECT_EQ(std::u16string(record->pDriverName), u"KW PS Driver");
    ASSERT_TRUE(info.Fetch());

    Kwpf::CPrinterInfoBuffer bogus(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777)), 2);
    EXPECT_FALSE(bogus.Fetch());
    EXPECT_EQ(bogus.GetBuffer(), nullptr);
}

TEST_F(SpoolInfoTest, JobRecord) {
    KwPlat::JobDefinition job;
    job.jobId = 42;
    job.document = u"Report.docx";
    job.userName = u"alice";
    ASSERT_TRUE(KwPlat::AddJob(u"KW Spool Printer", job));
    Kwpf::CJobInfoBuffer info(printer_, 42, 1);
    ASSERT_TRUE(info.Fetch());
    auto* record = reinterpret_cast<const JOB_INFO_1W*>(info.GetBuffer());
    EXPECT_EQ(record->JobId, 42u);
    EXPECT_EQ(std::u16string(record->pDocument), u"Report.docx");

    // Only job 42 was added, so a valid printer handle with an unknown job id must fail too.
    Kwpf::CJobInfoBuffer missing(printer_, 43, 1);
    EXPECT_FALSE(missing.Fetch());
    EXPECT_EQ(missing.GetBuffer(), nullptr);
}

}  // namespace
