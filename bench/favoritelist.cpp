// A refresh of the page that holds the saved-setting list while a user's saved setting is
// chosen: every control read back from the settings, and the list comparing every setting a
// saved setting stores with the chosen one (and rebuilding nothing, as the store is unchanged).
// The samples dialog of the Paper/Output tab's controls runs modally over the sample printer.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/user.h>
#include <windows.h>

#include <memory>
#include <string>

#include "benchprinter.h"
#include "constraints/csthandler.h"
#include "controls/msginfo.h"
#include "coreprinters.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "dialogs/dspdlg.h"
#include "favorites/favoritestore.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "uihost/uiinfo.h"

namespace {

const char16_t kPrinter[] = u"KW Bench Saved Settings";
using KwBench::SamplePrinter;

void BM_RefreshWithUserSavedSetting(benchmark::State& state) {
    SamplePrinter sample;
    if (!sample.Open(kPrinter)) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    {
        Kwpf::CUICmd_Favorite store(sample.Data());
        store.SetOrderLast(u"Bench");
        store.WriteComment(u"Bench", u"saved for the benchmark");
        store.WriteSetting(u"Bench", "ColorBalance", u"Warm");
    }
    sample.Data()->SetOptionW("FavoriteCurrentSelName", u"Bench");
    bool ran = false;
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        for (auto _ : state) {
            PostMessageW(dialog, Kwpf::WM_DSP_REFRESH, 0, 0);
            KwPlat::DrainMessages();
        }
        ran = dialog != nullptr;
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D943_FavoriteSamples"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    if (!ran) state.SkipWithError("the samples dialog did not open");
}
BENCHMARK(BM_RefreshWithUserSavedSetting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
