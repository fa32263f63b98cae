// A printer of the sample PostScript model, its core helper and a core-initialised DEVMODE: what
// the rendering side's device model manager is built over.
#pragma once
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <string>
#include <vector>

#include "coreprinters.h"
#include "testmachine.h"

namespace KwRenderTest {

class SamplePSPrinterTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(kPrinterName));
        std::u16string name = kPrinterName;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        devmode_.resize(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra);
        ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_), S_OK);
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, Devmode(), static_cast<DWORD>(devmode_.size())));
    }
    void TearDown() override {
        if (helper_) helper_->Release();
        ClosePrinter(printer_);
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

    static constexpr const char16_t* kPrinterName = u"KW Render PS";
    HANDLE printer_ = nullptr;
    IPrintCoreHelperPS* helper_ = nullptr;
    std::vector<BYTE> devmode_;
};

}  // namespace KwRenderTest
