// A sample printer with a device model manager over the PostScript or the Unidrv core, and a
// clock the test sets, for the DeviceCapabilities tests.
#pragma once
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "description/dxdloader.h"
#include "model/devicemodelmgr.h"
#include "sampleprinter.h"
#include "settings/userregistry.h"
#include "testmachine.h"

namespace KwDevCapsTest {

// The settings the capabilities read, with the values a test changes through the manager.
inline const char* const kCapabilityOverlay = R"(
*Feature: CapsOtherChanged
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
*Feature: CapsInputBinsChanged
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
*Feature: CapsExtentChanged
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
*Feature: CapsPapersChanged
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
*Feature: DuplexOption
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: True
    *Option: False
    *Option: TRUE
    *DefaultOption: True
}
*Feature: Finisher
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: None
    *Option: FS1
    *DefaultOption: FS1
}
*Feature: pfsst_ImagerType
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Color
    *Option: Mono
    *DefaultOption: Color
}
*Feature: RamDisk
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: False
    *Option: True
    *DefaultOption: False
}
*Feature: PaperTraySelectionMethod
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Printer
    *Option: Application
    *DefaultOption: Printer
}
*Feature: DefaultSource
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: FormSource
    {
        *rcNameID: 0
    }
    *DefaultOption: FormSource
}
*Feature: PaperSize
{
    *InputType: PickOne
    *PPDKeywordMap: PageSize
    *GPDKeywordMap: PaperSize
    *Option: A4
    {
        *Name: 1202
        *PPDKeywordMap: A4
        *GPDKeywordMap: A4
        *dmPaperSize: 9
    }
    *Option: Letter
    {
        *Name: 1203
        *PPDKeywordMap: Letter
        *GPDKeywordMap: LETTER
        *dmPaperSize: 1
    }
    *DefaultOption: A4
}
*Feature: InputBin
{
    *InputType: PickOne
    *GPDKeywordMap: InputBin
    *Option: AUTO
    {
        *Name: 1202
        *GPDKeywordMap: AUTO
        *DdmMap: 10
    }
    *Option: Tray1
    {
        *Name: 1203
        *GPDKeywordMap: Tray1
        *DdmMap: 0x10
    }
    *Option: Tray2
    {
        *GPDKeywordMap: Tray2
        *Name: 1211
    }
    *DefaultOption: AUTO
}
*Feature: Resolution
{
    *InputType: PickOne
    *GPDKeywordMap: Resolution
    *Option: DPI300
    {
        *GPDKeywordMap: DPI300
    }
    *Option: DPI600
    {
        *GPDKeywordMap: DPI600
    }
    *Option: DPI1200
    {
        *GPDKeywordMap: DPI1200
    }
    *DefaultOption: DPI600
}
*% Without a finisher the first tray is not offered.
*ConstraintsArray: CstDevCapsTest_NoFinisherNoTray1
{
    *Constraint: LIST(Finisher.None, NORMAL, NONE)
    *Constraint: LIST(InputBin.Tray1, HIDE, NONE)
}
)";

// Gives each test a printer whose description includes the overlay text, and keeps everything a
// test creates until TearDown. Tests derive from it, replace Overlay() for other description text,
// and call NewManager, MakeUserKey or the clock helpers as needed. The cache tests use only the
// printer and the clock, so managers are built on request and not in SetUp.
class DevCapsFixture : public KwTest::MachineTest {
protected:
    // Description text added to the sample's own for this test's printer (a driver of its own,
    // so that no other printer sees it).
    virtual std::string Overlay() { return kCapabilityOverlay; }

    // A failed ASSERT leaves SetUp early, but googletest still runs TearDown, so members not yet
    // reached keep their null or empty defaults.
    void SetUp() override {
        const std::u16string driver = u"KW-MF4500 DevCaps";
        ASSERT_TRUE(KwTest::InstallSamplePrinter(kPrinter, "KW-MF4500", driver));
        // The path is one the platform sees in its driver folder; MapPath turns it into the host
        // file that is actually written.
        const std::u16string file = KwPlat::GetDriverFolder() + u"kwmf4500_zdevcapstest.dxdt";
        KwTest::WriteHostFile(KwPlat::MapPath(file), Overlay());
        KwPlat::PrinterDefinition definition;
        definition.name = kPrinter;
        definition.driverName = driver;
        definition.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        // Listing the file among the driver's dependent files is what ties the overlay to this
        // driver; writing it to the folder alone would not name it in the printer's definition.
        definition.dependentFiles.push_back(file);
        // InstallSamplePrinter has already made a printer of this name, so it is deleted and added
        // again with the longer file list.
        ASSERT_TRUE(KwPlat::DeletePrinter(kPrinter));
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        // OpenPrinterW takes a pointer to non-const characters, hence the local copy of the
        // constant name.
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        // Has to come after the printer is added again, so that the handle and the description
        // belong to the definition with the overlay.
        description_ = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
    }

    void TearDown() override {
        // Managers go first because they were given the helpers and the printer handle as raw
        // values; releasing those earlier could leave a manager's destructor with dead pointers.
        managers_.clear();
        for (IPrintCoreHelper* helper : helpers_) {
            helper->Release();
        }
        if (printer_) {
            ClosePrinter(printer_);
        }
        // The clock belongs to the platform and not to the fixture object, so a time left set
        // would carry over into the next test.
        KwPlat::SetClock(nullptr);
    }

    // A manager bound as the configuration plug-in binds it, over the PostScript or Unidrv core.
    Kwpf::CDeviceModelMgr* NewManager(bool postScript, DEVMODEW* publicDevmode = nullptr) {
        // Failures come back as null, since googletest's ASSERT macros work only in functions
        // returning void. The caller therefore has to check the pointer before using it.
        auto manager = std::make_unique<Kwpf::CDeviceModelMgr>();
        if (postScript) {
            IPrintCoreHelperPS* helper = nullptr;
            if (KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper) != S_OK) {
                return nullptr;
            }
            // Recorded before anything else can fail, so TearDown releases the helper even when
            // Init below does not succeed.
            helpers_.push_back(helper);
            manager->SetCoreHelperPS(helper);
        } else {
            IPrintCoreHelperUni* helper = nullptr;
            if (KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &helper) != S_OK) {
                return nullptr;
            }
            helpers_.push_back(helper);
            manager->SetCoreHelperUni(helper);
        }
        // The devmodes, printer handle and description are all set before Init, which is the point
        // where the manager is asked to work with them.
        manager->SetPublicDevmode(publicDevmode);
        manager->SetPrinterHandle(printer_);
        manager->SetOemDevmode(nullptr);
        manager->SetDeviceDescription(description_);
        if (manager->Init(Kwpf::kInitModeNormal) != S_OK) {
            return nullptr;
        }
        managers_.push_back(std::move(manager));
        // The fixture stays the owner and the pointer is good until TearDown. Further managers may
        // make the vector grow, but that moves only the unique_ptrs and not the managers they
        // point to.
        return managers_.back().get();
    }

    // Creates the printer's per-user key, without which nothing is cached per user.
    void MakeUserKey() {
        std::u16string path;
        // A failed ASSERT here returns from this helper only; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(printer_, path));
        ASSERT_TRUE(Kwpf::EnsurePrinterUserKey(printer_, path));
    }

    static SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        // The fields without a parameter, day of week and milliseconds, stay zero, so times built
        // here are whole seconds.
        SYSTEMTIME time{};
        time.wYear = year;
        time.wMonth = month;
        time.wDay = day;
        time.wHour = hour;
        time.wMinute = minute;
        time.wSecond = second;
        return time;
    }

    static void SetClock(const SYSTEMTIME& time) { KwPlat::SetClock(&time); }

    // The host's real UTC time moved by some seconds: registry keys take their last-write
    // times from the real clock, so a test compares them with a platform clock set near it.
    static SYSTEMTIME RealNowPlus(long long seconds) {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) +
                                static_cast<std::time_t>(seconds);
        std::tm parts{};
        gmtime_r(&now, &parts);
        // tm counts years from 1900 and months from 0, so March 2026 arrives as 126 and 2 and
        // becomes 2026 and 3.
        return Utc(static_cast<WORD>(parts.tm_year + 1900), static_cast<WORD>(parts.tm_mon + 1),
                   static_cast<WORD>(parts.tm_mday), static_cast<WORD>(parts.tm_hour),
                   static_cast<WORD>(parts.tm_min), static_cast<WORD>(parts.tm_sec));
    }

    // Makes (or touches) the system forms key, whose last-write time stands for the forms
    // database's last change.
    static void TouchFormsKey() {
        HKEY key = nullptr;
        // Opens the key if it exists and creates it otherwise, so a test can call this repeatedly.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD value = 1;
        // Setting a value is what moves the last-write time of a key that already exists; opening
        // it would not. The value stays 1 and has no meaning of its own.
        RegSetValueExW(key, u"Touched", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }

    static constexpr const char16_t* kPrinter = u"KW DevCaps";
    HANDLE printer_ = nullptr;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    // Each entry stands for one reference obtained from a Create call and is released once in
    // TearDown.
    std::vector<IPrintCoreHelper*> helpers_;
    std::vector<std::unique_ptr<Kwpf::CDeviceModelMgr>> managers_;
};

}  // namespace KwDevCapsTest
