// One choice in a combo box of the largest control sample dialog with the refresh it posts: the
// rules checked, the setting written, then every control of the dialog read back from the
// settings, as a person's click costs it. The dialog runs modally over the sample printer; the
// scripted user picks the two tones in turn.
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

constexpr int kToneCombo = 3611;
const char16_t kPrinter[] = u"KW Bench Controls";

void BM_ComboChoiceWithRefresh(benchmark::State& state) {
    KwBench::SamplePrinter sample;
    if (!sample.Open(kPrinter)) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    bool ran = false;
    // The measured loop runs while the dialog waits for the user, then closes it.
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        HWND tone = GetDlgItem(dialog, kToneCombo);
        bool vivid = false;
        for (auto _ : state) {
            vivid = !vivid;
            KwPlat::PickText(tone, vivid ? u"&Vivid" : u"&Standard");
            KwPlat::DrainMessages();
        }
        ran = tone != nullptr;
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D901_Controls"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    if (!ran) state.SkipWithError("the sample dialog did not open");
}
BENCHMARK(BM_ComboChoiceWithRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
