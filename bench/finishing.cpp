// A finishing preview refresh after a change: the collate box of the transparency separators
// dialog is clicked, the refresh it posts reads the preview's state from the settings, and the
// preview, whose state changed, composes its layers again over its background pattern. The
// dialog runs modally over the sample printer; the scripted user clicks the box in turn.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/user.h>
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/csthandler.h"
#include "coreprinters.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uiinfo.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

constexpr int kCollate = 4943;
const char16_t kPrinter[] = u"KW Bench Finishing";

// The data manager bound over the sample printer as a sheet binds it.
class SamplePrinter {
public:
    bool Open() {
        if (!KwTest::InstallSamplePrinter(kPrinter, "KW-MF4500")) return false;
        std::u16string name = kPrinter;
        if (!OpenPrinterW(name.data(), &printer_, nullptr)) return false;
        Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        if (!description || KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_) != S_OK) return false;
        manager_.SetCoreHelperPS(helper_);
        manager_.SetPrinterHandle(printer_);
        manager_.SetDeviceDescription(description);
        if (manager_.Init(Kwpf::kInitModeNormal) != S_OK) return false;
        cst_.reset(Kwpf::CCstHandler::Create(description, &manager_));
        if (!cst_ || !layout_.Init(description, &options_)) return false;
        resources_ = std::make_unique<Kwpf::CResourceHandler>(KwPlat::GetDriverFolder());
        data_.SetDeviceModelMgr(&manager_);
        data_.SetLayoutHandler(&layout_);
        data_.SetCstHandler(cst_.get());
        data_.SetResourceHandler(resources_.get());
        data_.SetResourcePath(KwPlat::GetDriverFolder());
        param_.cbSize = sizeof(param_);
        param_.hPrinter = printer_;
        host_ = std::make_unique<Kwpf::CSystemUIInfo>(nullptr, &param_, nullptr, 1);
        return true;
    }
    ~SamplePrinter() {
        host_.reset();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }
    Kwpf::CSystemUIInfo* Host() { return host_.get(); }
    Kwpf::CDataMgr* Data() { return &data_; }

private:
    KwTest::ScopedMachine machine_;
    HANDLE printer_ = nullptr;
    IPrintCoreHelperPS* helper_ = nullptr;
    Kwpf::CDeviceModelMgr manager_;
    Kwpf::CMgrCurrentOptionSource options_{&manager_};
    std::unique_ptr<Kwpf::CCstHandler> cst_;
    Kwpf::CLayoutHandler layout_;
    std::unique_ptr<Kwpf::CResourceHandler> resources_;
    Kwpf::CDataMgr data_;
    OEMUIPSPARAM param_{};
    std::unique_ptr<Kwpf::CSystemUIInfo> host_;
};

void BM_FinishingPreviewRefresh(benchmark::State& state) {
    SamplePrinter sample;
    if (!sample.Open()) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    bool ran = false;
    // The measured loop runs while the dialog waits for the user, then closes it.
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        HWND collate = GetDlgItem(dialog, kCollate);
        for (auto _ : state) {
            KwPlat::Click(collate);
            KwPlat::DrainMessages();
            UpdateWindow(dialog);
        }
        ran = collate != nullptr;
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D060_TransparencySeparators"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    if (!ran) state.SkipWithError("the finishing dialog did not open");
}
BENCHMARK(BM_FinishingPreviewRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
