// A sample printer with its description, and device model managers initialised over it with
// the PostScript or the Unidrv core.
#pragma once
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "defaultpart.h"
#include "description/dxdloader.h"
#include "devmode/devmodehandler.h"
#include "model/devicemodelmgr.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace KwMgrTest {

class ManagerFixture : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(kPrinter, "KW-MF4500"));
        printer_ = descriptionOverlay_.empty() ? Open(kPrinter)
                                               : InstallCustomizedPrinter(u"KW-MF4500 Overlay O", descriptionOverlay_);
        ASSERT_NE(printer_, nullptr);
        description_ = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
    }

    void TearDown() override {
        for (IPrintCoreHelper* helper : helpers_) {
            helper->Release();
        }
        for (HANDLE printer : opened_) {
            ClosePrinter(printer);
        }
    }

    HANDLE Open(const std::u16string& name) {
        std::u16string copy = name;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(copy.data(), &printer, nullptr)) {
            return nullptr;
        }
        opened_.push_back(printer);
        return printer;
    }

    // A printer of the sample model whose description also says "*CustomizedDriver: True" (or
    // carries the given text); its description is loaded separately from the plain one.
    HANDLE InstallCustomizedPrinter(const std::u16string& name,
                                    const std::string& overlay = "*CustomizedDriver: True\n") {
        // A driver of its own: printers of one driver share its dependent files.
        const std::u16string driver = u"KW-MF4500 Customised " + name;
        if (!KwTest::InstallSamplePrinter(name, "KW-MF4500", driver)) {
            return nullptr;
        }
        const std::u16string file =
            KwTest::WriteDriverFileNamedByText(u"kwmf4500_zcustom_" + name.substr(name.size() - 1) + u"_", overlay,
                                               u".dxdt");
        KwPlat::PrinterDefinition printer;
        printer.name = name;
        printer.driverName = driver;
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        printer.dependentFiles.push_back(file);
        if (!KwPlat::DeletePrinter(name) || !KwPlat::AddPrinter(printer)) {
            return nullptr;
        }
        return Open(name);
    }

    IPrintCoreHelperPS* NewPSHelper(const std::u16string& ppd = std::u16string()) {
        IPrintCoreHelperPS* helper = nullptr;
        if (KwPlat::CreatePSCoreHelper(ppd.empty() ? KwTest::SamplePPDPath() : ppd, nullptr, &helper) != S_OK) {
            return nullptr;
        }
        helpers_.push_back(helper);
        return helper;
    }

    IPrintCoreHelperUni* NewUniHelper() {
        IPrintCoreHelperUni* helper = nullptr;
        if (KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &helper) != S_OK) {
            return nullptr;
        }
        helpers_.push_back(helper);
        return helper;
    }

    // Binds the manager as the configuration plug-in does and initialises it.
    HRESULT InitPS(Kwpf::CDeviceModelMgr& manager, HANDLE printer = nullptr, DEVMODEW* publicDevmode = nullptr,
                   const std::u16string& ppd = std::u16string(), void* privateDevmode = nullptr) {
        IPrintCoreHelperPS* helper = NewPSHelper(ppd);
        if (!helper) {
            return E_UNEXPECTED;
        }
        return InitWith(manager, printer, publicDevmode, helper, nullptr, privateDevmode);
    }

    HRESULT InitUni(Kwpf::CDeviceModelMgr& manager, HANDLE printer = nullptr, DEVMODEW* publicDevmode = nullptr,
                    void* privateDevmode = nullptr) {
        IPrintCoreHelperUni* helper = NewUniHelper();
        if (!helper) {
            return E_UNEXPECTED;
        }
        return InitWith(manager, printer, publicDevmode, nullptr, helper, privateDevmode);
    }

    HRESULT InitWith(Kwpf::CDeviceModelMgr& manager, HANDLE printer, DEVMODEW* publicDevmode,
                     IPrintCoreHelperPS* ps, IPrintCoreHelperUni* uni, void* privateDevmode = nullptr) {
        printer = printer ? printer : printer_;
        Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer);
        if (ps) {
            manager.SetCoreHelperPS(ps);
        }
        if (uni) {
            manager.SetCoreHelperUni(uni);
        }
        manager.SetPublicDevmode(publicDevmode);
        manager.SetPrinterHandle(printer);
        manager.SetOemDevmode(privateDevmode);
        manager.SetDeviceDescription(description);
        return manager.Init(Kwpf::kInitModeNormal);
    }

    // The private part of a new DEVMODE over this public one of the PostScript or the Unidrv
    // core, built as the plug-in builds it: only over one does a manager read and write the
    // settings the DEVMODE keeps.
    std::vector<BYTE> NewPrivatePart(DEVMODEW* publicDevmode, bool postScript) {
        Kwpf::CDeviceModelMgr probe;  // only makes the default part
        EXPECT_EQ(postScript ? InitPS(probe) : InitUni(probe), S_OK);
        std::vector<BYTE> part;
        EXPECT_EQ(KwTest::BuildDefaultPrivatePart(printer_, publicDevmode, probe, part), S_OK);
        return part;
    }

    // The settings a manager without a DEVMODE and without printer data cannot read, as a new
    // DEVMODE and a new printer hold them: the sample's features that its pages offer and that the
    // private DEVMODE (or the printer's data, for the finisher and the installed options) keeps,
    // each at its default option.
    static std::map<std::string, std::string> KeptDefaults(Kwpf::CDeviceModelMgr& manager) {
        static const char* const kKept[] = {
            "AppZoomValue", "ApplicationZoom", "BindPosition", "BindingPosition", "BodyPaperSize", "Booklet",
            "BookletFinishing", "BookletTrim", "CMYKColorCorrection", "CenterMarginWidth", "CollateOffset",
            "ContrastAll", "CoverPaperSize", "CoverPaperTray", "CoverPositionShift_Horizontal",
            "CoverPositionShift_Vertical", "Creep", "CreepMarginSize", "CreepPaperType", "CreepSize", "CutMethod",
            "Divide", "DualColorHue", "EdgeErase", "EdgeEraseWidth", "EnableCoverPositionShift",
            "EnableFinishingSizeShift", "EnableImagePositionShift", "EnableMixSizePrint", "EnablePerfectBinding",
            "EnableTrimAngleShift_Fore", "EnableTrimAngleShift_HeadTail", "EnableTrimPositionShift", "Finisher",
            "FinishingSize", "FinishingSizeLength", "FinishingSizeShift_Fore", "FinishingSizeShift_HeadTail",
            "FinishingSizeWidth", "FitToOrientation", "FontSetupNotAppFontSize", "FormFolder", "GraphicsMode",
            "HFPrintedItems", "ImageAdjustmentMode", "ImagePositionShift_Height", "ImagePositionShift_Width",
            "ImageQuality", "ImageType", "ImageTypeList", "InsertSeparators", "InstalledOptions", "LeftRightShift",
            "LightnessAll", "MailboxNumber", "MailboxPassword", "OHPInsertEnabled",
            "OHPInsertPrint", "OffsetStacking", "OpenAdvancedPaperSelection", "PageOffset", "PageOrder",
            "PerfectBindingUnits", "RGBColorCorrection", "RetrieveDocName", "SaturationAll", "SeparatorLocations",
            "SheetsPerSubsets", "SkipBlankPages", "SpecifyURL", "SpecifyZoomValue", "TabMarginShift",
            "TabMarginShiftValue", "TargetColor", "TrimAngleShift_Fore", "TrimAngleShift_Head",
            "TrimAngleShift_Tail", "TrimPositionShift_HeadTail", "TrimWidth", "UpDownShift",
        };
        std::map<std::string, std::string> defaults;
        for (const char* feature : kKept) {
            std::vector<std::string> option;
            if (manager.GetFeatureAttributeList(feature, "DefaultOption", option) != S_OK || option.empty()) continue;
            defaults.emplace(feature, option.front());
        }
        return defaults;
    }

    static std::vector<std::string> Features(Kwpf::CDeviceModelMgr& manager) {
        std::vector<std::string> names;
        EXPECT_EQ(manager.EnumFeatures(names), S_OK);
        return names;
    }

    static std::string Option(Kwpf::CDeviceModelMgr& manager, const std::string& feature) {
        std::string option;
        EXPECT_EQ(manager.GetOptionString(feature, option), S_OK) << feature;
        return option;
    }

    static constexpr const char16_t* kPrinter = u"KW Manager";
    HANDLE printer_ = nullptr;
    // Description text a test adds to the sample's: set before SetUp, the fixture's printer then
    // has a driver of its own whose description carries it.
    std::string descriptionOverlay_;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    std::vector<IPrintCoreHelper*> helpers_;
    std::vector<HANDLE> opened_;
};

}  // namespace KwMgrTest
