// The special-page rules over a full list: 2 covers, 250 inserts and 250 exceptions, with every
// capability list loaded and the settings in memory, so that the time is the evaluator's own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/datamgr.h"
#include "specialpages/spelements.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"

namespace {

using namespace Kwpf;

// Times the special-page rules against settings held in a plain map. BM_EvaluateFullList first
// seeds each constraint flag, then FillFullList puts the list into the shared registry, and the
// timed loop builds an evaluator over the map and runs it. The seeding has to come first, because
// reads and writes of a name that is not in the map fail. The evaluator is handed just the
// settings manager, so the list reaches it by way of the registry.
class MemoryDataMgr : public CDataMgr {
public:
    std::unordered_map<std::string, std::string> values;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        // A write updates an existing entry and refuses an unknown name instead of adding it, so a
        // flag that was not seeded gives E_FAIL.
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        it->second = option;
        return S_OK;
    }
    bool ChangeOptionSilently(const std::string& feature, const std::string& option, ICstHandler*) override {
        return SUCCEEDED(SetOptionString(feature, option));
    }
    // The macro name is ignored. Any feature other than PaperSize gets the media list, and both
    // lists leave out a value that FillFullList uses, "Tabloid" for paper and "Thin" for media.
    bool EvaluateMacro(const std::string&, const std::string& feature, std::vector<std::string>& options) override {
        if (feature == "PaperSize") {
            options = {"A4", "Letter", "A3", "B4", "B5", "Legal"};
        } else {
            options = {"Plain", "Bond", "Recycled", "Thick1", "Thick2", "Coated"};
        }
        return true;
    }
    int GetFeatureState(const std::string&) override { return 0; }
    IDeviceModelMgr* GetDeviceModelMgr() override { return nullptr; }
    ICstHandler* GetCstHandler() override { return nullptr; }
};

void FillFullList() {
    const int32_t key = 0;
    CSP_ListViewDisplayInfo* model = GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    // The benchmark library may call the function several times while it settles the iteration
    // count. Without the clear, each call would add another 502 elements to the registry's list.
    model->Clear();
    SPElementList& list = model->Elements();
    list.push_back(std::make_unique<CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0,
                                                      0, SP_KIND_FRONT_COVER, SP_SELECT_NONE));
    // Each pass adds an exception and an insert for the same odd page, 2 * i + 1, so i = 0 gives
    // page 1 and i = 249 gives page 499. Every seventh exception is "Tabloid" (36 of 250) and
    // every fifth insert is "Thin" (50 of 250), which mixes unlisted values with listed ones.
    for (int i = 0; i < 250; ++i) {
        list.push_back(std::make_unique<CSP_ExceptionElement>(i % 7 ? "A4" : "Tabloid", "White", "Plain",
                                                              "Millimeter", 0, 0, "None", 2 * i + 1, 2 * i + 1,
                                                              SP_SELECT_NONE));
        list.push_back(std::make_unique<CSP_InsertElement>("After", "Letter", "White", i % 5 ? "Bond" : "Thin", "Off",
                                                           "Millimeter", 1, 2 * i + 1, 0, 0, SP_SELECT_NONE));
    }
    list.push_back(std::make_unique<CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0,
                                                      0, SP_KIND_BACK_COVER, SP_SELECT_NONE));
}

void BM_EvaluateFullList(benchmark::State& state) {
    MemoryDataMgr dm;
    // Seeded once, outside the loop, so from the second iteration on the evaluator starts from the
    // flag values the previous one left.
    for (const char* flag : CSPConstraintEvaluator::FlagNames()) dm.values[flag] = "False";
    FillFullList();
    for (auto _ : state) {
        // Built inside the loop, so its construction is part of the measured time.
        CSPConstraintEvaluator evaluator(&dm);
        evaluator.Evaluate();
        benchmark::DoNotOptimize(dm.values["SP_CNST_7031"]);
    }
}
BENCHMARK(BM_EvaluateFullList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
