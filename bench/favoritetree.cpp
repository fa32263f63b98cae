// The saved-settings editor over the sample printer, run modally while a scripted user clicks
// entries in its list:
// - BM_TreeOfAnEntryWithEveryFeature: the tree rebuilt for an entry that stores every feature a
//   saved setting keeps (each with another option than its default where it has one); the user
//   selects Standard and that entry in turn, so every iteration builds the tree twice, the
//   current settings swapped in and put back.
// - BM_SelectEntry/N: one click in the list of a store that holds N user entries besides the
//   predefined ones, alternately on the last entry (which stores every feature) and on Standard;
//   the summary states the goal for 1,000 entries.
// Each run installs its own printer in a machine root of this program's own, removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dialogs/dspdlg.h"
#include "benchprinter.h"
#include "benchreport.h"
#include "base/strutil.h"
#include "favorites/favoritestore.h"

namespace {

namespace fs = std::filesystem;

const char16_t kPrinter[] = u"KW Bench Saved Settings Tree";
using KwBench::SamplePrinter;
constexpr int kList = 48131;
// The store sizes of BM_SelectEntry and the one its goal is stated for.
constexpr int kEntryCounts[] = {1, 100, 1000};
constexpr int kGoalEntries = 1000;
constexpr double kGoalSeconds = 50e-3;

std::string g_root;

// Stores every feature of the features-to-save list under the name; the count stored.
size_t StoreEverything(Kwpf::IDataMgr* data, const std::u16string& name) {
    Kwpf::CUICmd_Favorite store(data);
    store.SetOrderLast(name);
    store.WriteComment(name, u"every saved feature");
    size_t stored = 0;
    for (const std::string& feature : store.GetSharedState()) {
        std::u16string value = store.GetDefaultValue(feature);
        std::vector<std::string> options;
        if (SUCCEEDED(data->EnumOptions(feature, options, 0))) {
            for (const std::string& option : options) {
                if (Kwpf::Utf8ToWString(option) != value) {
                    value = Kwpf::Utf8ToWString(option);
                    break;
                }
            }
        }
        if (store.WriteSetting(name, feature, value)) ++stored;
    }
    return stored;
}

// Opens the editor over the sample printer and runs `clicks` on its list (the dialog, the list
// and the index of its last entry) while it is shown; false when it did not open.
template <typename Clicks>
bool WithEditor(SamplePrinter& sample, Clicks clicks) {
    bool ran = false;
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        HWND list = GetDlgItem(dialog, kList);
        const LRESULT last = SendMessageW(list, LB_GETCOUNT, 0, 0) - 1;
        if (dialog != nullptr && last > 0) {
            clicks(list, static_cast<int>(last));
            ran = true;
        }
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D048_EditSetting"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    return ran;
}

void BM_TreeOfAnEntryWithEveryFeature(benchmark::State& state) {
    SamplePrinter sample;
    if (!sample.Open(kPrinter)) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    state.counters["features"] = static_cast<double>(StoreEverything(sample.Data(), u"Everything"));
    const bool ran = WithEditor(sample, [&](HWND list, int last) {
        for (auto _ : state) {
            KwPlat::Pick(list, 0);
            KwPlat::DrainMessages();
            KwPlat::Pick(list, last);
            KwPlat::DrainMessages();
        }
    });
    if (!ran) state.SkipWithError("the editor did not open");
}
BENCHMARK(BM_TreeOfAnEntryWithEveryFeature)->Unit(benchmark::kMillisecond);

void BM_SelectEntry(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SamplePrinter sample;
    const std::u16string printer = std::u16string(u"KW Bench Saved Settings ") + Kwpf::Utf8ToWString(std::to_string(count));
    if (!sample.Open(printer.c_str())) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    // Entries as users save them: a comment and a setting of their own. One registry change, so
    // that the hive is written once and not once a value.
    KwPlat::BeginRegistryChange();
    bool stored = true;
    {
        Kwpf::CUICmd_Favorite store(sample.Data());
        for (int i = 1; stored && i < count; ++i) {
            const std::u16string name = u"Saved " + Kwpf::Utf8ToWString(std::to_string(i));
            stored = store.SetOrderLast(name) && store.WriteComment(name, u"saved for the benchmark") &&
                     store.WriteSetting(name, "ColorBalance", i % 2 ? u"Warm" : u"Cool");
        }
    }
    state.counters["features"] = static_cast<double>(StoreEverything(sample.Data(), u"Everything"));
    if (!KwPlat::EndRegistryChange() || !stored) {
        state.SkipWithError("the saved settings could not be stored");
        return;
    }
    state.counters["entries"] = count;
    const bool ran = WithEditor(sample, [&](HWND list, int last) {
        bool onLast = false;
        for (auto _ : state) {
            onLast = !onLast;
            KwPlat::Pick(list, onLast ? last : 0);
            KwPlat::DrainMessages();
        }
    });
    if (!ran) state.SkipWithError("the editor did not open");
}
BENCHMARK(BM_SelectEntry)->Arg(kEntryCounts[0])->Arg(kEntryCounts[1])->Arg(kEntryCounts[2])->Unit(benchmark::kMillisecond);

void Summary(const KwBench::RatioReporter& r) {
    KwBench::PrintGoalHeading();
    for (int count : kEntryCounts) {
        const std::string name = "BM_SelectEntry/" + std::to_string(count);
        const double cpu = r.CpuSeconds(name);
        char measure[96];
        std::snprintf(measure, sizeof measure, "a selection in the editor, %d saved setting%s", count,
                      count == 1 ? "" : "s");
        if (count == kGoalEntries) {
            KwBench::PrintGoal(measure, r.Seconds(name) * 1e3, cpu * 1e3, "ms", "< 50ms", cpu >= 0 && cpu < kGoalSeconds);
        } else {
            KwBench::PrintGoal(measure, r.Seconds(name) * 1e3, cpu * 1e3, "ms", "-", false, "-");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string root = (fs::temp_directory_path() / "kwpf-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_root = root;
    KwPlat::SetMachineRoot(root + "/machine");
    const int result = KwBench::RunWithSummary(argc, argv, Summary);
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return result;
}
