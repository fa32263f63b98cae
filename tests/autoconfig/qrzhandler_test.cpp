// The bridge to the security-watermark product: when it may interact, the records it describes
// the driver's settings with (its own readings of items 8 and 262 first), the product's dialog,
// the conflict check and the output count, each with one product handle released at its end.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "devmode/devmodehandler.h"
#include "mgrfixture.h"
#include "model/settingrules.h"
#include "outside/devicemodelmgrddm.h"
#include "outside/qrzadapters.h"
#include "outside/qrzhandler.h"
#include "settings/secwatermark.h"

namespace {

const char16_t kQrzhandlerKey[] = u"SOFTWARE\\Tarrow\\Velmora Basic";
const std::u16string kQrzhandlerLibrary = u"C:\\Program Files\\Tarrow\\Velmora\\qrzdrvif.dll";
const std::u16string kPrinterName = u"KW Qrz A";
const std::u16string kDriver = u"KW-MF4500 Customised KW Qrz A";

// Paper numbers as the product would read them: one hexadecimal, one that is no number.
const char kOverlay[] = R"(*Feature: PaperSize
{
    *Option: A5
    {
        *DdmMap: 0x0F
    }
    *Option: Legal
    {
        *DdmMap: 1A
    }
}
)";

void SetText(HKEY key, const char16_t* name, const std::u16string& text) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * 2));
}

class QrzHandlerTest : public KwMgrTest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        if (HasFatalFailure()) return;
        printer_ = InstallCustomizedPrinter(kPrinterName, kOverlay);
        ASSERT_NE(printer_, nullptr);
        ASSERT_EQ(InitPS(manager_, printer_), S_OK);
        ASSERT_NE(manager_.GetQrzInfo(), nullptr);
    }
    void TearDown() override {
        if (set_) set_(nullptr, 0);
        if (window_) DestroyWindow(window_);
        KwPlat::ClearMessageBoxes();
        if (library_) FreeLibrary(library_);
        ManagerFixture::TearDown();
    }

    // The product installed (library and key) and, with `listed`, knowing the driver.
    void Install(bool listed = true, const char* built = KWTEST_QRZ_LIBRARY) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kQrzhandlerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        SetText(key, u"DRVIFInstallPath", kQrzhandlerLibrary);
        RegCloseKey(key);
        if (!library_) {
            std::ifstream in(built, std::ios::binary);
            KwTest::WriteHostFile(KwPlat::MapPath(kQrzhandlerLibrary),
                                  std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        if (listed) {
            HKEY printers = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kQrzhandlerKey) + u"\\PRINTERS").c_str(), 0, nullptr,
                                      0, KEY_ALL_ACCESS, nullptr, &printers, nullptr),
                      ERROR_SUCCESS);
            SetText(printers, u"TYPE_1", u"\"" + kDriver + u"\"");
            RegCloseKey(printers);
        }
        // The test holds the stand-in too, to script it and read what it was told.
        if (library_) return;
        library_ = LoadLibraryW(kQrzhandlerLibrary.c_str());
        ASSERT_NE(library_, nullptr);
        set_ = reinterpret_cast<void (*)(const char*, int32_t)>(
            reinterpret_cast<void*>(GetProcAddress(library_, "KwQrzStub_Set")));
        calls_ = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "KwQrzStub_Calls")));
        clear_ = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "KwQrzStub_ClearCalls")));
        setIds_ = reinterpret_cast<void (*)(const uint16_t*, int32_t)>(
            reinterpret_cast<void*>(GetProcAddress(library_, "KwQrzStub_SetFunctionIds")));
        ASSERT_TRUE(set_ && calls_ && clear_ && setIds_);
        clear_();
    }
    void Set(const std::string& feature, const std::string& option) {
        ASSERT_EQ(manager_.SetOptionString(feature, option), S_OK) << feature << " " << option;
    }
    std::string Calls() { return calls_ ? calls_() : ""; }

    Kwpf::CDeviceModelMgr manager_;
    HWND window_ = nullptr;
    HMODULE library_ = nullptr;
    void (*set_)(const char*, int32_t) = nullptr;
    const char* (*calls_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setIds_)(const uint16_t*, int32_t) = nullptr;
};

TEST_F(QrzHandlerTest, InteractionNeedsTheProductInstalledAndKnowingTheDriver) {
    {
        Kwpf::CQrzHandler bridge(printer_, &manager_);
        EXPECT_FALSE(bridge.IsInteractionEnabled()) << "not installed";
    }
    Install(false);
    {
        Kwpf::CQrzHandler bridge(printer_, &manager_);
        EXPECT_FALSE(bridge.IsInteractionEnabled()) << "the driver is not listed";
    }
    Install(true);
    Kwpf::CQrzHandler bridge(printer_, &manager_);
    EXPECT_TRUE(bridge.IsInteractionEnabled());
    Kwpf::CQrzHandler unmanaged(printer_, nullptr);
    EXPECT_FALSE(unmanaged.IsInteractionEnabled());
}

TEST_F(QrzHandlerTest, TheBridgesOwnReadingsOfPaperAndOutputPaper) {
    CDdmAdpt_PaperSizeForQRZ paper(&manager_);
    CDdmAdpt_OutputPaperSizeForQRZ output(&manager_);
    const struct {
        const char* paper;
        HRESULT hr;
        int32_t value;
    } papers[] = {
        {"A4", S_OK, 9},       // decimal
        {"A5", S_OK, 15},      // "0x0F"
        {"Env10", S_OK, 256},  // no number
        {"Legal", E_FAIL, -1}, // "1A" is no number
    };
    for (const auto& c : papers) {
        SCOPED_TRACE(c.paper);
        Set("PaperSize", c.paper);
        int32_t value = -1;
        EXPECT_EQ(paper.GetItemNumber(nullptr, 0, 8, &value), c.hr);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(paper.SetItemNumber(nullptr, 0, 8, 9), E_FAIL) << "read-only";
    }
    const int32_t a4 = Kwpf::StringToLongA(Kwpf::PaperSizeToDdmCode(&manager_, "A4"));
    const struct {
        const char* language;
        const char* fit;
        const char* output;
        int32_t value;
    } outputs[] = {
        {"PCL", "Off", "A4", 267},              // not fitted: follows the paper whatever is chosen
        {"ZRN", "Off", "SameAsPaperSize", 267},
        {"ZRN", "Off", "A4", a4},
        {"PCL", "On", "A4", a4},
    };
    for (const auto& c : outputs) {
        SCOPED_TRACE(std::string(c.language) + " " + c.fit + " " + c.output);
        Set("PDLKind", c.language);
        Set("FitToNewPage", c.fit);
        Set("OutputPaperSize", c.output);
        int32_t value = -1;
        EXPECT_EQ(output.GetItemNumber(nullptr, 0, 262, &value), S_OK);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(output.SetItemNumber(nullptr, 0, 262, 267), E_FAIL);
}

TEST_F(QrzHandlerTest, RecordsAreFilledThroughTheBridgesAdapters) {
    Install();
    Set("PDLKind", "ZRN");
    Set("OutputPaperSize", "SameAsPaperSize");
    Set("ProColorTemperature", "9300K");
    Set("ProGammaCorrection", "Dark");
    // The output paper, the paper, the colour temperature and gamma, the model number, and a
    // number with no item.
    const uint16_t ids[] = {262, 8, 287, 288, 1041, 0x7FF0};
    setIds_(ids, 6);
    Kwpf::CQrzHandler bridge(printer_, &manager_);
    ASSERT_TRUE(bridge.IsInteractionEnabled());
    struct Case {
        const char* paper;
        std::vector<int32_t> values;
        std::u16string trace;  // what a debugger is told
    };
    // An unreadable item ends the description: it and every setting after it go as 0.
    const Case cases[] = {{"A5", {267, 15, 2, 3, 0x7C3, 0}, u""},
                          {"Legal", {267, 0, 0, 0, 0, 0}, u"Fail to access Vrex Devmode from QRZ. a_wFuncID = 0008\n"}};
    KwPlat::CaptureDebugOutput(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        Set("PaperSize", c.paper);
        const Kwpf::QrzHandle handle = bridge.CreateHandle();
        ASSERT_NE(handle, 0u);
        KwPlat::TakeDebugOutput();
        EXPECT_TRUE(bridge.FillDriverSettings(handle));
        EXPECT_EQ(KwPlat::TakeDebugOutput(), c.trace);
        const auto& records = bridge.GetDriverSettings();
        ASSERT_EQ(records.size(), 6u);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].size, 12u);
            EXPECT_EQ(records[i].functionId, ids[i]);
            EXPECT_EQ(records[i].value, c.values[i]) << i;
        }
        Kwpf::KwqrzReleaseHandle(handle);
    }
    KwPlat::CaptureDebugOutput(false);
    const size_t adapters = bridge.BuildAdapterList();
    EXPECT_EQ(bridge.BuildAdapterList(), adapters) << "built once";
    EXPECT_NE(dynamic_cast<CDdmAdpt_PaperSizeForQRZ*>(bridge.GetAdapters().at(0)), nullptr);
    EXPECT_NE(dynamic_cast<CDdmAdpt_OutputPaperSizeForQRZ*>(bridge.GetAdapters().at(1)), nullptr);

    // A product that gives no list: the records keep 0; no count gives no records.
    set_("KWQRZ_GetIDList", 0);
    Kwpf::QrzHandle handle = bridge.CreateHandle();
    EXPECT_TRUE(bridge.FillDriverSettings(handle));
    ASSERT_EQ(bridge.GetDriverSettings().size(), 6u);
    EXPECT_EQ(bridge.GetDriverSettings()[0].functionId, 0);
    EXPECT_EQ(bridge.GetDriverSettings()[0].value, 0);
    for (int32_t count : {0, -1, 0x7FFFFFFF}) {
        set_("KWQRZ_GetNumOfIDs", count);
        EXPECT_TRUE(bridge.FillDriverSettings(handle));
        EXPECT_TRUE(bridge.GetDriverSettings().empty()) << count;
    }
    Kwpf::KwqrzReleaseHandle(handle);
    EXPECT_EQ(Kwpf::KwqrzOpenHandles(), 0);
}

TEST_F(QrzHandlerTest, TheHandleNamesThePrinterDriverAndPageLanguage) {
    Install();
    const struct {
        const char* language;
        const char* name;  // null: no handle
    } cases[] = {{"ZRN", "ORBEX"}, {"PCL", "PCLXL"}, {"PS", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        clear_();
        Set("PDLKind", c.language);
        Kwpf::CQrzHandler bridge(printer_, &manager_);
        ASSERT_TRUE(bridge.IsInteractionEnabled());
        const Kwpf::QrzHandle handle = bridge.CreateHandle();
        if (!c.name) {
            EXPECT_EQ(handle, 0u);
            EXPECT_EQ(Calls(), "");
            EXPECT_EQ(bridge.ShowSettingsDialog(nullptr), 2);
            EXPECT_EQ(bridge.CheckConflict(nullptr), -1);
            DWORD count = 7;
            EXPECT_FALSE(bridge.GetNumberOfOutputs({}, {}, &count));
            EXPECT_EQ(count, 7u);
            continue;
        }
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(Calls(), "KWQRZ_CreateHandle KW Qrz A|KW-MF4500 Customised KW Qrz A|" + std::string(c.name) +
                               "|1033\n");
        Kwpf::KwqrzReleaseHandle(handle);
    }
}

TEST_F(QrzHandlerTest, TheDialogKeepsAnAcceptedBlobAndTheInUseFlag) {
    Install();
    Set("PDLKind", "ZRN");
    Set("PaperSize", "A5");
    Set("OutputPaperSize", "SameAsPaperSize");
    const uint16_t ids[] = {8, 262};
    setIds_(ids, 2);
    Kwpf::CQrzInfo* holder = manager_.GetQrzInfo();
    struct Case {
        const char* what;
        int32_t answer;
        int32_t inUse;
        const char* velmora;
        std::string blob;
    };
    const std::string accepted("QRZBLOB\0", 8);
    const Case cases[] = {
        {"cancelled: nothing changes", 0, 1, "Off", ""},
        {"accepted, in use", 1, 1, "On", accepted},
        {"accepted, not in use", 1, 0, "Off", accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_();
        set_("KWQRZ_DisplayUI", c.answer);
        set_("inUse", c.inUse);
        Kwpf::CQrzHandler bridge(printer_, &manager_);
        ASSERT_TRUE(bridge.IsInteractionEnabled());
        EXPECT_EQ(bridge.ShowSettingsDialog(nullptr), c.answer);
        std::string velmora;
        manager_.GetOptionString("Velmora", velmora);
        EXPECT_EQ(velmora, c.velmora);
        const std::vector<BYTE>& blob = holder->GetData();
        EXPECT_EQ(std::string(blob.begin(), blob.end()), c.blob);
        EXPECT_EQ(Kwpf::KwqrzOpenHandles(), 0) << "released";
    }
    // The last run told the product the settings, then its blob, then showed the dialog.
    const std::string calls = Calls();
    EXPECT_NE(calls.find("KWQRZ_SetDriverSettings 0008=15 0106=267\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("KWQRZ_SetQRZSettings QRZBLOB"), std::string::npos) << calls;
    EXPECT_NE(calls.find("KWQRZ_DisplayUI 8\n"), std::string::npos) << calls;

    // A settings size the product cannot mean shows nothing and changes nothing.
    set_("KWQRZ_GetSizeOfSettings", 0x7FFFFFFF);
    Kwpf::CQrzHandler bridge(printer_, &manager_);
    ASSERT_TRUE(bridge.IsInteractionEnabled());
    EXPECT_EQ(bridge.ShowSettingsDialog(nullptr), 2);
}

TEST_F(QrzHandlerTest, ConflictCheckAndOutputCount) {
    Install();
    Set("PDLKind", "PCL");
    Kwpf::CQrzHandler bridge(printer_, &manager_);
    ASSERT_TRUE(bridge.IsInteractionEnabled());
    EXPECT_EQ(bridge.CheckConflict(nullptr), 1) << "no product settings yet";
    EXPECT_EQ(Calls().find("KWQRZ_CheckConflict"), std::string::npos);
    manager_.GetQrzInfo()->SetData({'B', 'L', 'O', 'B'});
    EXPECT_EQ(bridge.CheckConflict(nullptr), 0) << "the product's answer";
    EXPECT_NE(Calls().find("KWQRZ_CheckConflict BLOB"), std::string::npos);

    clear_();
    DWORD count = 0;
    EXPECT_TRUE(bridge.GetNumberOfOutputs({'S'}, {'J', 'D'}, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Calls(), "KWQRZ_CreateHandle KW Qrz A|KW-MF4500 Customised KW Qrz A|PCLXL|1033\n"
                       "KWQRZ_SetQRZSettings S JD\nKWQRZ_GetNumOfOutputs\nKWQRZ_ReleaseHandle\n");
    set_("KWQRZ_GetNumOfOutputs", -1);
    EXPECT_FALSE(bridge.GetNumberOfOutputs({'S'}, {}, &count));
    set_("KWQRZ_GetNumOfOutputs", 3);
    set_("KWQRZ_SetQRZSettings", 0);
    EXPECT_FALSE(bridge.GetNumberOfOutputs({'S'}, {}, &count));
    EXPECT_EQ(Kwpf::KwqrzOpenHandles(), 0);
}

TEST_F(QrzHandlerTest, AFailingDialogWarnsAndChangesNothing) {
    Install(true, KWTEST_QRZ_FAILING_LIBRARY);
    Set("PDLKind", "ZRN");
    manager_.GetQrzInfo()->SetData({'O', 'L', 'D'});
    window_ = CreateWindowExW(0, u"STATIC", u"owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    Kwpf::CQrzHandler bridge(printer_, &manager_);
    ASSERT_TRUE(bridge.IsInteractionEnabled());
    EXPECT_EQ(bridge.ShowSettingsDialog(window_), -1);
    EXPECT_EQ(bridge.CheckConflict(window_), -1) << "no conflict check in this product";
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 2u);
    EXPECT_EQ(KwPlat::GetMessageBoxes()[0].caption, u"警告");
    std::string velmora;
    manager_.GetOptionString("Velmora", velmora);
    EXPECT_EQ(velmora, "Off");
    EXPECT_EQ(manager_.GetQrzInfo()->GetData(), (std::vector<BYTE>{'O', 'L', 'D'}));
    EXPECT_EQ(Kwpf::KwqrzOpenHandles(), 0);
}

// ---- The bridge's items beside the settings manager's ------------------------------------------

// A sample printer kind as the driver host installs it: the description files its driver adds to
// the model's (and text of its own), and the core it runs on.
struct PrinterKind {
    const char* label;
    const char16_t* printer;  // the last character keeps the kinds' drivers apart
    std::vector<std::string> variants;
    std::string extra;
    bool postScript;
};

void PrintTo(const PrinterKind& kind, std::ostream* out) { *out << kind.label; }

class QrzBridgeItemsTest : public KwMgrTest::ManagerFixture, public ::testing::WithParamInterface<PrinterKind> {
protected:
    HRESULT Init(Kwpf::CDeviceModelMgr& manager, HANDLE printer, DEVMODEW* shown, void* privatePart = nullptr) {
        return GetParam().postScript ? InitPS(manager, printer, shown, std::u16string(), privatePart)
                                     : InitUni(manager, printer, shown, privatePart);
    }
};

// The adapter that serves each item in the bridge's list: the first that lists it.
std::map<Kwpf::DdmItemId, Kwpf::CDdmAdapter*> ServedItems(const Kwpf::CQrzHandler& bridge) {
    std::map<Kwpf::DdmItemId, Kwpf::CDdmAdapter*> served;
    for (Kwpf::CDdmAdapter* adapter : bridge.GetAdapters()) {
        std::list<Kwpf::DdmItemId> ids;
        adapter->GetItemIds(ids);
        for (Kwpf::DdmItemId id : ids) {
            if (id != 0) served.emplace(id, adapter);
        }
    }
    return served;
}

// The product reads through the bridge every setting an outside program reads through the
// settings manager, with the same answer, the bridge's own readings of the paper and output paper
// aside.
TEST_P(QrzBridgeItemsTest, TheBridgeAnswersEveryItemTheManagerAnswers) {
    std::string overlay = GetParam().extra;
    for (const std::string& variant : GetParam().variants) {
        overlay += KwTest::ReadHostFile(KwTest::ModelPath("variants/" + variant)) + "\n";
    }
    HANDLE printer = InstallCustomizedPrinter(GetParam().printer, overlay);
    ASSERT_NE(printer, nullptr);
    // The bridge works over the property sheet's manager, which answers no items itself; the
    // settings manager of outside programs works over the same printer and the same settings.
    DEVMODEW shown{};
    shown.dmSize = sizeof shown;
    shown.dmFields = DM_ORIENTATION | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLLATE;
    shown.dmOrientation = DMORIENT_LANDSCAPE;
    shown.dmCopies = 3;
    shown.dmPrintQuality = 600;
    shown.dmYResolution = 600;
    shown.dmCollate = DMCOLLATE_TRUE;
    DEVMODEW shownToOutside = shown;
    Kwpf::CDeviceModelMgr page;
    Kwpf::CDeviceModelMgrDdm outside;
    // Each over a private part of its own, as a sheet's DEVMODE has one: the settings kept in it
    // (toner saving among them) are read from there.
    Kwpf::CDeviceModelMgr probe;  // only makes the default part
    ASSERT_EQ(Init(probe, printer, &shown), S_OK);
    Kwpf::CDevmodeHandler handler(printer, Kwpf::kHandlerSideConfiguration);
    std::vector<BYTE> pagePrivate(handler.GetPrivateDevmodeSize(), 0);
    OEMDMPARAM request{};
    request.cbSize = sizeof request;
    request.hPrinter = printer;
    request.pPublicDMIn = &shown;
    request.pOEMDMOut = pagePrivate.data();
    request.cbBufSize = static_cast<DWORD>(pagePrivate.size());
    ASSERT_EQ(handler.BuildDefault(&request, &probe), S_OK);
    std::vector<BYTE> outsidePrivate = pagePrivate;
    ASSERT_EQ(Init(page, printer, &shown, pagePrivate.data()), S_OK);
    ASSERT_EQ(Init(outside, printer, &shownToOutside, outsidePrivate.data()), S_OK);
    // The settings as a property sheet loads them, with some changed from their defaults (a
    // change the kind's rules refuse is refused by both).
    page.LoadSettings(printer, 4, true, false);
    outside.LoadSettings(printer, 4, true, false);
    const std::pair<const char*, const char*> changes[] = {
        {"ProColorTemperature", "9300K"},  {"RGBGammaCorrection", "Dark"},  {"ProGammaCorrection", "Light"},
        {"MixPageOrientation", "Landscape"}, {"GradationCorrection", "On"}, {"FoldingType", "CTriFoldSingleInside"},
        {"PunchHoleInMenu", "2Hole"},        {"TrayComposition", "4TrayHC"},
    };
    for (const auto& [feature, option] : changes) {
        EXPECT_EQ(page.SetOptionString(feature, option), outside.SetOptionString(feature, option)) << feature;
    }
    Kwpf::CQrzHandler bridge(printer, &page);
    bridge.BuildAdapterList();
    const std::map<Kwpf::DdmItemId, Kwpf::CDdmAdapter*> served = ServedItems(bridge);

    std::list<DWORD> listed;
    outside.DdmEnumItemIds(listed);
    const std::set<DWORD> items(listed.begin(), listed.end());
    std::set<DWORD> answered;
    for (DWORD item : items) {
        auto found = served.find(static_cast<Kwpf::DdmItemId>(item));
        if (found == served.end()) {
            ADD_FAILURE() << "item " << item << " is not served by the bridge";
            continue;
        }
        if (item == 8 || item == 262) continue;  // the product's own readings
        LONG expected = -12345;
        const HRESULT expectedResult = outside.DdmGetItemNumber(nullptr, 0, item, &expected);
        int32_t value = -12345;
        EXPECT_EQ(found->second->GetItemNumber(nullptr, 0, static_cast<Kwpf::DdmItemId>(item), &value),
                  expectedResult)
            << "item " << item;
        if (SUCCEEDED(expectedResult)) {
            EXPECT_EQ(value, expected) << "item " << item;
            answered.insert(item);
        }
    }
    // Both lists serve the same items.
    for (const auto& [item, adapter] : served) {
        if (item == 8 || item == 262) continue;
        EXPECT_EQ(items.count(item), 1u) << "item " << item << " only in the bridge";
    }
    // Among them the colour temperature and gamma, toner saving, the tray module and the first
    // tray's paper, which the product once got as 0.
    for (DWORD item : {287u, 288u, 1320u, 4357u, 6145u}) {
        EXPECT_EQ(answered.count(item), 1u) << "item " << item;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SamplePrinters, QrzBridgeItemsTest,
    ::testing::Values(PrinterKind{"PS", u"KW Qrz Items S", {"kwmf4500_ps.dxdt"}, "", true},
                      PrinterKind{"PCL", u"KW Qrz Items P", {"kwmf4500_pcl.dxdt"}, "", false},
                      PrinterKind{"ZRN", u"KW Qrz Items Z", {"kwmf4500_pcl.dxdt", "kwmf4500_zrn.dxdt"}, "", false},
                      PrinterKind{"ZRNFit",
                                  u"KW Qrz Items F",
                                  {"kwmf4500_pcl.dxdt", "kwmf4500_zrn.dxdt", "kwmf4500_zrn_second.dxdt"},
                                  "",
                                  false},
                      PrinterKind{"PCLLocked",
                                  u"KW Qrz Items L",
                                  {"kwmf4500_pcl.dxdt", "kwmf4500_customised.dxdt", "kwmf4500_locked.dxdt"},
                                  "",
                                  false},
                      PrinterKind{"Mono", u"KW Qrz Items M", {"kwmf4500_ps.dxdt", "kwmf4500_mono.dxdt"}, "", true},
                      // Another model family: the other tray-module adapter, the plain codes.
                      PrinterKind{"OtherFamily", u"KW Qrz Items O", {"kwmf4500_pcl.dxdt"}, "*ModelID: 0x803\n", false}),
    [](const ::testing::TestParamInfo<PrinterKind>& info) { return std::string(info.param.label); });

}  // namespace
