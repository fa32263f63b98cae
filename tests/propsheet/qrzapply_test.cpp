// The security-watermark product's conflict check when printing preferences are applied: only a
// conflict it finds keeps the sheet open; a check that cannot run (the product fails, or has no
// handle for the printer) lets the apply go on. Printer properties never check.
// The product serves the printers whose page language it knows (PCL here, not PostScript).
#include <kwplat/control.h>

#include <fstream>
#include <iterator>

#include "base/printerdata.h"
#include "sheetfixture.h"

#ifdef KWTEST_QRZ_LIBRARY
namespace {

const char16_t kProductKey[] = u"SOFTWARE\\Tarrow\\Velmora Basic";
const std::u16string kLibrary = u"C:\\Program Files\\Tarrow\\Velmora\\qrzdrvif.dll";

class QrzApplyTest : public KwSheetTest::SheetTest {
protected:
    // Installs the product (this library), registers the sample's driver with it, lets the
    // description allow the interaction and stores a block of the product's settings.
    void Prepare(const char* library, bool postScript) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string path = kLibrary;
        RegSetValueExW(key, u"DRVIFInstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * 2));
        HKEY printers = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key, u"PRINTERS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &printers, nullptr),
                  ERROR_SUCCESS);
        const std::u16string driver = postScript ? u"\"KW-MF4500 PS\"" : u"\"KW-MF4500 PCL\"";
        RegSetValueExW(printers, u"TYPE_1", 0, REG_SZ, reinterpret_cast<const BYTE*>(driver.c_str()),
                       static_cast<DWORD>((driver.size() + 1) * 2));
        RegCloseKey(printers);
        RegCloseKey(key);
        std::ifstream in(library, std::ios::binary);
        KwTest::WriteHostFile(KwPlat::MapPath(kLibrary),
                              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        extraDescription_ = "*CapSupport_ENABLE_QRZ_INTERACTION: True\n";
        beforePlugin_ = [this] {
            const std::vector<BYTE> block = {1, 2, 3, 4};
            ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"QRZInfo", u"QRZInfoSize", 4));
            ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"QRZInfo", u"QRZInfo", block));
        };
        Install(postScript);
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        SheetTest::TearDown();
    }
};

// Whether the core was told of the accepted settings.
bool ReportedOk(const KwPlat::CoreSheetResult& result) {
    for (const std::string& line : result.log) {
        const std::string ok = " result 1";
        if (line.rfind("SET_RESULT page", 0) == 0 && line.size() > ok.size() &&
            line.compare(line.size() - ok.size(), ok.size(), ok) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(QrzApplyTest, ACheckThatCannotRunShowsTheProductsWarningAndTheApplyGoesOn) {
    Prepare(KWTEST_QRZ_FAILING_LIBRARY, false);
    KwPlat::ClearMessageBoxes();
    KwPlat::CoreSheetResult result = Run(true, DM_USER_DEFAULT, {PressOk});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_TRUE(ReportedOk(result));
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().style, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
}

TEST_F(QrzApplyTest, AConflictKeepsTheSheetOnThePage) {
    Prepare(KWTEST_QRZ_LIBRARY, false);
    bool stayed = false;
    KwPlat::CoreSheetResult result = Run(true, DM_USER_DEFAULT, {PressOk, [&] { stayed = Tabs() != nullptr; }, PressCancel});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result.sheet, 0);
    EXPECT_FALSE(ReportedOk(result));
}

// The product has no handle for a PostScript printer: the check cannot run, and a PostScript
// printer registered with the product applies its settings as any other.
TEST_F(QrzApplyTest, APrinterTheProductHasNoHandleForAppliesItsSettings) {
    Prepare(KWTEST_QRZ_LIBRARY, true);
    KwPlat::CoreSheetResult result = Run(true, DM_USER_DEFAULT, {PressOk});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_TRUE(ReportedOk(result));
}

TEST_F(QrzApplyTest, PrinterPropertiesAreNotChecked) {
    Prepare(KWTEST_QRZ_FAILING_LIBRARY, false);
    KwPlat::ClearMessageBoxes();
    KwPlat::CoreSheetResult result = Run(false, 0, {PressOk});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

}  // namespace
#endif
