// The saved-settings editor's tree rebuilt for an entry that stores every feature a saved
// setting keeps (each with another option than its default where it has one): the editor runs
// modally over the sample printer and the scripted user selects Standard and that entry in turn,
// so every iteration builds the tree twice, the current settings swapped in and put back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialogs/dspdlg.h"
#include "benchprinter.h"
#include "base/strutil.h"
#include "favorites/favoritestore.h"

namespace {

const char16_t kPrinter[] = u"KW Bench Saved Settings Tree";
using KwBench::SamplePrinter;
constexpr int kList = 48131;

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

void BM_TreeOfAnEntryWithEveryFeature(benchmark::State& state) {
    SamplePrinter sample;
    if (!sample.Open(kPrinter)) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    state.counters["features"] = static_cast<double>(StoreEverything(sample.Data(), u"Everything"));
    bool ran = false;
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        HWND list = GetDlgItem(dialog, kList);
        const LRESULT last = SendMessageW(list, LB_GETCOUNT, 0, 0) - 1;
        for (auto _ : state) {
            KwPlat::Pick(list, 0);
            KwPlat::DrainMessages();
            KwPlat::Pick(list, static_cast<int>(last));
            KwPlat::DrainMessages();
        }
        ran = dialog != nullptr && last > 0;
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D048_EditSetting"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    if (!ran) state.SkipWithError("the editor did not open");
}
BENCHMARK(BM_TreeOfAnEntryWithEveryFeature)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
