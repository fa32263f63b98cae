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

#include "benchprinter.h"
#include "constraints/csthandler.h"
#include "coreprinters.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "dialogs/dspdlg.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "uihost/uiinfo.h"

namespace {

constexpr int kCollate = 4943;
const char16_t kPrinter[] = u"KW Bench Finishing";

void BM_FinishingPreviewRefresh(benchmark::State& state) {
    KwBench::SamplePrinter sample;
    if (!sample.Open(kPrinter)) {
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
