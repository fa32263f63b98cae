// A sample printer with the configuration plug-in's object made as the driver core makes it, its
// DEVMODE, and the core's property sheet run over it with the scripted user's actions.
#pragma once
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/cpsui.h>
#include <kwplat/user.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "entry/oemui.h"
#include "testmachine.h"

namespace KwSheetTest {

class SheetTest : public KwTest::MachineTest {
protected:
    // Installs the printer (PostScript or PCL core) and makes the DEVMODE: the core's default,
    // the plug-in's size and default.
    void Install(bool postScript) {
        postScript_ = postScript;
        name_ = postScript ? u"Sheet PS" : u"Sheet PCL";
        ASSERT_TRUE(postScript ? KwTest::InstallSamplePSPrinter(name_, extraDescription_)
                               : KwTest::InstallSamplePCLPrinter(name_, extraDescription_));
        if (!logSwitch_.empty()) {
            // The driver's log switch, read when the plug-in makes its first DEVMODE handler.
            const std::string cfg = KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwmf4500.cfg");
            std::string text = KwTest::ReadHostFile(cfg);
            const size_t at = text.find("Log=0");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 5, "Log=" + logSwitch_);
            KwTest::WriteHostFile(cfg, text);
        }
        ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, nullptr));
        if (beforePlugin_) beforePlugin_();
        const WORD coreSize = postScript ? KwPlat::kPSCoreDevmodeExtra : KwPlat::kUniCoreDevmodeExtra;
        // The size of the plug-in's part, asked of an object over the core's own DEVMODE (the
        // core's helper keeps the address of the DEVMODE it was made over).
        DWORD pluginSize = 0;
        {
            std::vector<BYTE> coreOnly(sizeof(DEVMODEW) + coreSize, 0);
            IPrintCoreHelper* helper = MakeHelper(reinterpret_cast<DEVMODEW*>(coreOnly.data()), coreSize);
            ASSERT_NE(helper, nullptr);
            auto* probe = new Kwpf::IOemUI();
            EXPECT_EQ(probe->PublishDriverInterface(helper), S_OK);
            OEMDMPARAM param{};
            param.cbSize = sizeof param;
            param.hPrinter = printer_;
            EXPECT_EQ(probe->DevMode(OEMDM_SIZE, &param), S_OK);
            pluginSize = param.cbBufSize;
            probe->Release();
            helper->Release();
        }
        ASSERT_GT(pluginSize, 0u);
        devmode_.assign(sizeof(DEVMODEW) + coreSize + pluginSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode_.data());
        helper_ = MakeHelper(dm, coreSize);
        ASSERT_NE(helper_, nullptr);
        ui_ = new Kwpf::IOemUI();
        ASSERT_EQ(ui_->PublishDriverInterface(helper_), S_OK);
        OEMDMPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = printer_;
        param.pPublicDMIn = dm;
        param.pPublicDMOut = dm;
        param.pOEMDMOut = devmode_.data() + sizeof(DEVMODEW) + coreSize;
        param.cbBufSize = pluginSize;
        ASSERT_EQ(ui_->DevMode(OEMDM_DEFAULT, &param), S_OK);
        dm->dmDriverExtra = static_cast<WORD>(coreSize + pluginSize);
        privateOffset_ = sizeof(DEVMODEW) + coreSize;
    }

    // The core's helper over a DEVMODE with the core's default in its first coreSize extra bytes.
    IPrintCoreHelper* MakeHelper(DEVMODEW* dm, WORD coreSize) {
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = coreSize;
        IPrintCoreHelper* helper = nullptr;
        if (postScript_) {
            IPrintCoreHelperPS* ps = nullptr;
            if (KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), dm, &ps) != S_OK) return nullptr;
            helper = ps;
        } else {
            IPrintCoreHelperUni* uni = nullptr;
            if (KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), dm, &uni) != S_OK) return nullptr;
            helper = uni;
        }
        if (!KwPlat::InitCoreDevmode(helper, dm, sizeof(DEVMODEW) + coreSize, name_)) {
            helper->Release();
            return nullptr;
        }
        return helper;
    }

    void TearDown() override {
        KwPlat::ClearActions();
        if (ui_) ui_->Release();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }

    // Runs the sheet with these actions of the user (each runs when the sheet waits).
    KwPlat::CoreSheetResult Run(bool document, DWORD flags, const std::vector<std::function<void()>>& actions) {
        KwPlat::ClearActions();
        for (const auto& action : actions) KwPlat::QueueAction(action);
        KwPlat::CoreSheetRequest request;
        request.plugin = ui_;
        request.document = document;
        request.printer = printer_;
        request.printerName = name_;
        request.publicDevmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
        request.privatePart = devmode_.data() + privateOffset_;
        request.flags = flags;
        KwPlat::CoreSheetResult result;
        EXPECT_EQ(KwPlat::RunCorePropertySheets(request, result), S_OK);
        KwPlat::ClearActions();
        return result;
    }

    std::string Setting(const std::string& feature) {
        std::string value;
        if (ui_->GetDataMgr().GetOptionString(feature, value) != S_OK) return "(unreadable)";
        return value;
    }

    // The sheet's tab control and the page shown.
    static HWND Tabs() {
        HWND top = KwPlat::TopWindow();
        return top ? GetDlgItem(top, 0x3020) : nullptr;
    }
    static HWND Page() {
        HWND top = KwPlat::TopWindow();
        for (HWND child = top ? GetWindow(top, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[32] = {};
            GetClassNameW(child, name, 32);
            if (std::u16string(name) == u"#32770" && IsWindowVisible(child)) return child;
        }
        return nullptr;
    }
    static void ShowTab(const std::u16string& title) { EXPECT_TRUE(KwPlat::PickText(Tabs(), title)) << "tab"; }
    static void PressOk() { EXPECT_TRUE(KwPlat::PressOk(KwPlat::TopWindow())); }
    static void PressCancel() { EXPECT_TRUE(KwPlat::PressCancel(KwPlat::TopWindow())); }
    // Selects the tree item of the Nth row (from 0) of the tree page.
    static void SelectTreeItem(int row) {
        HWND tree = KwPlat::FindControl(Page(), KwPlat::kTreePageTree);
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(KwPlat::Pick(tree, row)) << "tree row " << row;
    }
    // Picks the Nth entry of the selected tree item's list.
    static void PickTreeOption(int index) {
        EXPECT_TRUE(KwPlat::Pick(KwPlat::FindControl(Page(), KwPlat::kTreePageCombo), index));
    }

    bool postScript_ = true;
    std::string logSwitch_;  // the value of Log in the driver's .cfg (decimal); empty: as installed
    std::string extraDescription_;            // description text added to the installed sample
    std::function<void()> beforePlugin_;      // runs once the printer is open, before the plug-in
    std::u16string name_;
    HANDLE printer_ = nullptr;
    Kwpf::IOemUI* ui_ = nullptr;
    IPrintCoreHelper* helper_ = nullptr;
    std::vector<BYTE> devmode_;
    size_t privateOffset_ = 0;
};

}  // namespace KwSheetTest
