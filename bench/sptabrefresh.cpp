// The special-pages list at its fullest (2 covers, 250 inserts, 250 exceptions) in the special
// pages dialog, which holds the tab's controls: a click on the list with the refresh it posts (the
// selection copied, every button's test run), and the same refresh when the list was changed
// and every line is built again. The dialog runs modally over the sample printer.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <memory>

#include "benchprinter.h"
#include "dialogs/dspdlg.h"
#include "specialpages/spelements.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sptabcontrols.h"

namespace {

constexpr int kList = 60430;
const char16_t kPrinter[] = u"KW Bench Special Pages";

// Stores the fullest list in the setting.
bool StoreFullList(Kwpf::CDataMgr* data) {
    Kwpf::CSP_ListViewDisplayInfo list;
    list.LoadFromSetting(data);
    auto& elements = list.Elements();
    elements.clear();
    elements.push_back(std::make_unique<Kwpf::CSP_CoverElement>("Both", "A4", "White", "Plain", "Printed", "Off",
                                                                "Millimeters", 2970, 2100, Kwpf::SP_KIND_FRONT_COVER, 0));
    for (int page = 1; page <= 250; ++page) {
        elements.push_back(std::make_unique<Kwpf::CSP_InsertElement>("After", "A4", "White", "Plain", "Off",
                                                                     "Millimeters", 1, page, 2970, 2100, 0));
    }
    for (int page = 251; page <= 500; ++page) {
        elements.push_back(std::make_unique<Kwpf::CSP_ExceptionElement>("A4", "White", "Plain", "Millimeters", 2970,
                                                                        2100, "Off", page, page, 0));
    }
    elements.push_back(std::make_unique<Kwpf::CSP_CoverElement>("Both", "A4", "White", "Plain", "Printed", "Off",
                                                                "Millimeters", 2970, 2100, Kwpf::SP_KIND_BACK_COVER, 0));
    return Kwpf::WriteSpecialPagesList(data, &list);
}

void RunRefreshes(benchmark::State& state, bool rebuild) {
    KwBench::SamplePrinter sample;
    if (!sample.Open(kPrinter) || !StoreFullList(sample.Data())) {
        state.SkipWithError("the sample printer or its list did not open");
        return;
    }
    int lines = 0;
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        HWND list = GetDlgItem(dialog, kList);
        KwPlat::DrainMessages();
        for (auto _ : state) {
            if (rebuild) Kwpf::GetTabSpecialPages()->SetModified(true);
            KwPlat::ClickAt(list, 5, 300);
            KwPlat::DrainMessages();
        }
        lines = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D045_SpecialPages"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    if (lines != 502) state.SkipWithError("the dialog did not show the whole list");
    state.counters["lines"] = lines;
}

void BM_FullListRefreshAfterClick(benchmark::State& state) { RunRefreshes(state, false); }
void BM_FullListRebuild(benchmark::State& state) { RunRefreshes(state, true); }
BENCHMARK(BM_FullListRefreshAfterClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullListRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
