// The cost of one resolve of the constraint handler over the sample model's rules, and over the
// same rules with 10 and 100 times as many rules: rules that do not touch the changed feature,
// and rules that do (each one is evaluated for the change). Every row must come to what the
// sample's rules alone give (the change made, with the same solutions), so that the rows differ
// only in the rules looked at; a row that does not fails, and the program exits with status 2.
// "per_rule" is the CPU time of a resolve over the count of rules. The summary compares it at
// 10x and 100x with 1x: the goal is a resolve linear in the rules, per_rule at most 1.5 times
// the sample's.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <utility>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "benchreport.h"
#include "constraints/csthandler.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "model/devicemodelmgr.h"

namespace {

using namespace Kwpf;

// The change that every run resolves: the second staple position, which moves the job to the
// automatic tray (a rule with two solutions, each evaluated in turn).
const char kFeature[] = "Staple";
const char kOption[] = "DualLeft";
// The settings it starts from (other overlays give some features defaults of their own).
const std::pair<const char*, const char*> kStart[] = {
    {"OutputColor", "Color"}, {"Duplex", "LongEdge"}, {"InputSlot", "Tray1"}, {"Staple", "None"},
    {"SortMode", "Off"},      {"PaperSize", "A4"},    {"CopyCount", "1"},
};

const std::filesystem::path kModelFolder =
    std::filesystem::path(KWBENCH_MODELS_DIR) / "KW-MF4500";

std::string g_root;
int g_sampleRules = 0;

// Features, options and values read from the description itself: the engine's view needs no
// more of a model than that.
class DescriptionModel : public IDeviceModelMgr {
public:
    explicit DescriptionModel(CDeviceDescription_PlugIn* description) : access_(description) {
        std::vector<DXDNODE> nodes;
        access_.EnumChildNodes(nullptr, "*Feature:", nodes);
        for (const DXDNODE& node : nodes) {
            std::string name;
            if (!access_.GetNodeValue(&node, name) || features_.count(name)) continue;
            Feature& f = features_[name];
            f.node = node;
            access_.GetValues(&node, "*Option:", f.options, false);
            if (!access_.GetChildValue(&node, "*DefaultOption:", 0, f.value) && !f.options.empty()) {
                f.value = f.options.front();
            }
            names_.push_back(features_.find(name)->first.c_str());
        }
    }

    void Set(const std::string& feature, const std::string& value) { features_[feature].value = value; }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = features_.find(feature);
        if (it == features_.end()) {
            option.clear();
            return E_FAIL;
        }
        option = it->second.value;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        std::string text;
        HRESULT hr = GetOptionString(feature, text);
        option = Utf8ToWString(text);
        return hr;
    }
    HRESULT GetFeatureArray(PCSTR** out, DWORD* count) override {
        if (!out || !count) return E_INVALIDARG;
        *out = names_.data();
        *count = static_cast<DWORD>(names_.size());
        return S_OK;
    }
    HRESULT EnumFeatures(std::vector<std::string>& out) override {
        out.insert(out.end(), names_.begin(), names_.end());
        return S_OK;
    }
    HRESULT EnumFeaturesList(std::list<std::string>& out) override {
        out.insert(out.end(), names_.begin(), names_.end());
        return S_OK;
    }
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& out, DWORD) override {
        auto it = features_.find(feature);
        if (it == features_.end()) return E_FAIL;
        out.insert(out.end(), it->second.options.begin(), it->second.options.end());
        return S_OK;
    }
    HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& out, DWORD) override {
        std::vector<std::string> options;
        HRESULT hr = EnumOptions(feature, options, 0);
        out.insert(out.end(), options.begin(), options.end());
        return hr;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        return access_.GetChildValue(nullptr, attribute.c_str(), 0, value) ? S_OK : E_FAIL;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        auto it = features_.find(feature);
        if (it == features_.end()) return E_FAIL;
        return access_.GetValues(&it->second.node, attribute.c_str(), values, false) && !values.empty() ? S_OK
                                                                                                         : E_FAIL;
    }
    HRESULT GetOptionAttributeList(const std::string&, const std::string&, const std::string&,
                                   std::vector<std::string>&) override {
        return E_FAIL;
    }
    bool IsCustomizedDriver() override { return false; }

    // Nothing else is asked by the engine.
    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    void SetDeviceDescription(CDeviceDescription_PlugIn*) override {}
    void SetPublicDevmode(DEVMODEW*) override {}
    void SetOemDevmode(void*) override {}
    HRESULT Init(BYTE) override { return S_OK; }
    HRESULT GetOptionValue(const std::string&, BYTE*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetOptionInt(const std::string&, int&) override { return E_NOTIMPL; }
    HRESULT GetOption(PCSTR, PCSTR*) override { return E_NOTIMPL; }
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, PCSTR, PCSTR*) override { return E_NOTIMPL; }
    HRESULT SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT ApplyOptionUpdate(const std::string&, const BYTE*, DWORD) override { return E_NOTIMPL; }
    HRESULT SetOptionW(const std::string&, const std::u16string&) override { return E_NOTIMPL; }
    HRESULT SetOptionInt(const std::string&, int) override { return E_NOTIMPL; }
    HRESULT SetOptionString(const std::string&, const std::string&) override { return E_NOTIMPL; }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetOption(PCSTR, PCSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, PCSTR, PCSTR) override { return E_NOTIMPL; }
    HRESULT GetOptionArray(PCSTR, PCSTR**, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetGlobalAttribute(PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetGlobalNode(PCSTR, CDDAttribute&) override { return E_NOTIMPL; }
    HRESULT GetFeatureAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetOptionAttribute(PCSTR, PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    DWORD GetFeatureTypeOf(const std::string&) override { return 0; }
    DWORD GetFeatureType(PCSTR) override { return 0; }
    DWORD GetFeatureInputTypeOf(const std::string&) override { return 11; }
    DWORD GetFeatureInputType(PCSTR) override { return 11; }
    DWORD GetOptionIndexOf(const std::string&, const std::string&) override { return 0; }
    DWORD GetOptionIndex(PCSTR, PCSTR) override { return 0; }
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    HRESULT GetFeatureDisplayName(PCSTR, PCWSTR*) override { return E_NOTIMPL; }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string&) override { return false; }
    HRESULT GetOptionDisplayName(PCSTR, PCSTR, PCWSTR*) override { return E_NOTIMPL; }
    COptionSnapshot* SnapshotOptions() override { return nullptr; }
    HRESULT RestoreOptions(const COptionSnapshot*) override { return E_NOTIMPL; }
    bool SaveSettings(HANDLE, DWORD) override { return false; }
    void LoadSettings(HANDLE, DWORD, bool, bool) override {}
    void SetPrinterHandle(HANDLE) override {}
    HANDLE GetPrinterHandle() override { return nullptr; }
    CDeviceDescription_PlugIn* GetDeviceDescription() override { return access_.GetDescription(); }
    bool IsLoaded() override { return true; }
    HRESULT GetFontSubstitution(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
    HRESULT SetFontSubstitution(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
    DEVMODEW* GetPublicDevmode() override { return nullptr; }
    HRESULT EnumDeviceFonts(std::vector<std::string>&) override { return E_NOTIMPL; }
    HRESULT GetSubstFontList(const std::string&, std::list<std::u16string>&) override { return E_NOTIMPL; }
    HRESULT GetDeviceFontAttributeString(const std::string&, const std::string&, std::vector<std::string>&) override {
        return E_NOTIMPL;
    }
    HRESULT GetDeviceFontAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    DWORD GetLastStoreKind() override { return 10; }
    BYTE GetInitMode() override { return 1; }
    bool IsDevmodeEmulationOn() override { return false; }
    CQrzInfo* GetQrzInfo() override { return nullptr; }

private:
    struct Feature {
        DXDNODE node;
        std::vector<std::string> options;
        std::string value;
    };
    CDXDAccess access_;
    std::map<std::string, Feature> features_;
    std::vector<PCSTR> names_;
};

void WriteHost(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountRules(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("*Constraint:"); at != std::string::npos; at = text.find("*Constraint:", at + 1)) {
        ++count;
    }
    return count;
}

// Rules in arrays of four entries like the sample's, over features of their own (defined too,
// so that the engine finds their current options). Touching rules begin with the change itself,
// so that every one of them is evaluated for it; each array also holds a condition that the
// settings do not meet (another feature at an option other than its current one), so that none
// of them acts and the change resolves as with the sample's rules alone: every row does the same
// work, and only the number of rules to look at grows.
std::string MakeExtraRules(int count, bool touching) {
    std::string t;
    for (int f = 0; f < 13; ++f) {
        t += "*Feature: BenchOther" + std::to_string(f) + "\n{\n";
        for (int o = 0; o < 5; ++o) t += "    *Option: Option" + std::to_string(o) + "\n";
        t += "    *DefaultOption: Option0\n}\n";
    }
    for (int i = 0; i < count; ++i) {
        if (i % 4 == 0) t += "*ConstraintsArray: BenchExtra" + std::to_string(i / 4) + "\n{\n";
        const std::string other = "BenchOther" + std::to_string(i / 4 % 13);
        if (touching && i % 4 == 0) {
            t += "    *Constraint: LIST(" + other + ".Option" + std::to_string(1 + i / 4 % 4) + ", NORMAL, NONE)\n";
        } else {
            const std::string first = touching ? std::string(kFeature) + "." + kOption
                                               : "BenchFeature" + std::to_string(i % 97) + ".Option" + std::to_string(i % 5);
            const char* action = i % 4 == 0 ? "NORMAL" : i % 4 == 1 ? "SILENTCHANGE" : i % 4 == 2 ? "DIMOUT" : "CHANGE";
            t += "    *Constraint: LIST(" + first + ", " + action + ", " + other + ".Option" + std::to_string(1 + i % 4) +
                 ")\n";
        }
        if (i % 4 == 3 || i + 1 == count) t += "}\n";
    }
    return t;
}

// The sample model's description files (the .dxd first, then the overlays in name order) with
// `extra` rules added as one more overlay.
std::unique_ptr<CDeviceDescription_PlugIn> LoadSample(int extra, bool touching) {
    std::vector<std::filesystem::path> overlays;
    for (const auto& entry : std::filesystem::directory_iterator(kModelFolder)) {
        if (entry.path().extension() == ".dxdt") overlays.push_back(entry.path());
    }
    std::sort(overlays.begin(), overlays.end());
    const std::u16string folder = u"C:\\bench\\";
    const std::u16string main = folder + u"kwmf4500.dxd";
    WriteHost(KwPlat::MapPath(main), ReadHost(kModelFolder / "kwmf4500.dxd"));
    if (std::filesystem::exists(kModelFolder / "kwmf4500_ui.inc")) {
        WriteHost(KwPlat::MapPath(folder + u"kwmf4500_ui.inc"), ReadHost(kModelFolder / "kwmf4500_ui.inc"));
    }
    CDxdTree tree(main.c_str());
    int rules = CountRules(ReadHost(kModelFolder / "kwmf4500.dxd"));
    for (const auto& path : overlays) {
        const std::string text = ReadHost(path);
        rules += CountRules(text);
        const std::u16string name = folder + Utf8ToWString(path.filename().string());
        WriteHost(KwPlat::MapPath(name), text);
        tree.AddDescriptionFile(name.c_str());
    }
    g_sampleRules = rules;
    if (extra > 0) {
        const std::u16string name = folder + u"bench_extra.dxdt";
        WriteHost(KwPlat::MapPath(name), MakeExtraRules(extra, touching));
        tree.AddDescriptionFile(name.c_str());
    }
    auto* image = new CDxdImage();
    image->BuildFromTree(tree);
    return std::make_unique<CDeviceDescription_PlugIn_bin>(image);
}

// What one resolve of the change gives: whether it could be made, and its solutions.
struct Outcome {
    bool resolved = false;
    std::vector<std::pair<std::string, std::string>> solutions;
    bool operator==(const Outcome&) const = default;
};

struct Resolver {
    std::unique_ptr<CDeviceDescription_PlugIn> description;
    std::unique_ptr<DescriptionModel> model;
    std::unique_ptr<CCstHandler> handler;

    Resolver(int extra, bool touching) : description(LoadSample(extra, touching)) {
        model = std::make_unique<DescriptionModel>(description.get());
        for (const auto& [feature, value] : kStart) model->Set(feature, value);
        handler.reset(CCstHandler::Create(description.get(), model.get()));
    }
    Outcome Resolve() {
        Outcome outcome;
        CFinalSolutionsInfo final;
        outcome.resolved = handler->Resolve(0, 0, kFeature, kOption, final);
        for (const auto& record : final.GetSolutions()) outcome.solutions.emplace_back(record.feature, record.value);
        return outcome;
    }
};

// The change resolved over the sample's rules alone: what every row must come to.
const Outcome& SampleOutcome() {
    static const Outcome outcome = [] {
        Resolver resolver(0, false);
        return resolver.handler ? resolver.Resolve() : Outcome();
    }();
    return outcome;
}

// range(0): how many times the sample's rule count the description holds (1, 10, 100);
// range(1): 1 when the added rules touch the changed feature.
void BM_Resolve(benchmark::State& state) {
    const Outcome& expected = SampleOutcome();
    const int extra = g_sampleRules * static_cast<int>(state.range(0) - 1);
    Resolver resolver(extra, state.range(1) == 1);
    if (!resolver.handler || !expected.resolved) {
        state.SkipWithError(resolver.handler ? "the change does not resolve over the sample's rules" : "no handler");
        return;
    }
    Outcome outcome;
    for (auto _ : state) {
        CFinalSolutionsInfo final;
        benchmark::DoNotOptimize(resolver.handler->Resolve(0, 0, kFeature, kOption, final));
    }
    // The added rules only add work: the change comes to what the sample's rules alone give.
    outcome = resolver.Resolve();
    if (!(outcome == expected)) {
        state.SkipWithError("the change does not resolve as over the sample's rules alone");
    }
    state.counters["rules"] = g_sampleRules + extra;
    // CPU time of a resolve shared out over the rules: the same in each row when the resolve is
    // linear in them.
    state.counters["per_rule"] = benchmark::Counter(g_sampleRules + extra,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["resolved"] = outcome.resolved ? 1 : 0;
    state.counters["solutions"] = static_cast<double>(outcome.solutions.size());
}
constexpr int kScales[] = {1, 10, 100};
BENCHMARK(BM_Resolve)
    ->ArgsProduct({{std::begin(kScales), std::end(kScales)}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Linear in the rules: per_rule (CPU time over the rules, median of the repetitions) at 10x and
// 100x at most this many times that over the sample's rules alone.
constexpr double kMostGrowth = 1.5;
constexpr const char* kGrowthGoal = "<= 1.5x";

void Summary(const KwBench::RatioReporter& r) {
    KwBench::PrintGoalHeading();
    for (int touching = 0; touching < 2; ++touching) {
        std::printf("added rules %s:\n", touching ? "touching the changed feature" : "not touching it");
        auto name = [&](int scale) { return "BM_Resolve/" + std::to_string(scale) + "/" + std::to_string(touching); };
        double wall1 = -1, cpu1 = -1;
        for (int scale : kScales) {
            const double rules = static_cast<double>(g_sampleRules) * scale;
            const double wall = r.Seconds(name(scale)) / rules, cpu = r.CpuSeconds(name(scale)) / rules;
            if (cpu < 0) continue;
            const std::string row = "  per_rule at " + std::to_string(scale) + "x (" +
                                    std::to_string(g_sampleRules * scale) + " rules)";
            KwBench::PrintGoal(row, wall * 1e9, cpu * 1e9, "ns", "-", true, "-");
            if (scale == 1) {
                wall1 = wall;
                cpu1 = cpu;
            } else if (cpu1 > 0) {
                KwBench::PrintGoal("    against 1x", wall / wall1, cpu / cpu1, "x", kGrowthGoal, cpu / cpu1 <= kMostGrowth);
            }
        }
    }
}

void Setup() {
    std::string root = (std::filesystem::temp_directory_path() / "kwpf-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) throw std::runtime_error("no temporary folder");
    g_root = root;
    KwPlat::SetMachineRoot(root);
}

}  // namespace

int main(int argc, char** argv) {
    Setup();
    // The sample's rule count, which the summary divides by, also when its row is filtered out.
    SampleOutcome();
    const int result = KwBench::RunWithSummary(argc, argv, Summary);
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return result;
}
