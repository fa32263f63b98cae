// What a description costs: parsing and compiling descriptions made of the sample model's own
// files (its base file and the overlays that override its entries) at three sizes, beside
// libcups' PPD reader on PPDs of the same sizes; and the real loader on the sample printer:
// cold from the text files, from the compiled cache, asked again, and on a printer opened anew.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "benchreport.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdloader.h"
#include "description/dxdtree.h"

#ifdef KWBENCH_SAMPLE_PRINTER
#include "sampleprinter.h"
#endif

#ifdef KWPF_HAVE_CUPS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kModelFolder = fs::path(KWBENCH_MODELS_DIR) / "KW-MF4500";
// Copies of the unit description per input: about 80 KB, 800 KB and 8 MB of text.
const int kScales[] = {1, 10, 100};
// The unit: the sample's files, each cut at a statement so that all of them together hold
// about this much text (the whole sample while it is smaller). The sample grows with the
// product; a fixed unit keeps the sizes the goals are stated at, and keeps 100 copies within
// the compiled format's string slots.
constexpr size_t kUnitBytes = 80 * 1024;

std::string g_root;

struct Input {
    std::vector<std::u16string> files;  // in load order
    size_t textBytes = 0;
    std::string ppdPath;
    size_t ppdBytes = 0;
};
std::map<int, Input> g_inputs;

void WriteHost(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample's description files in the loader's order: the .dxd, then the overlays by name.
std::vector<fs::path> SampleFiles() {
    std::vector<fs::path> overlays;
    for (const auto& entry : fs::directory_iterator(kModelFolder)) {
        if (entry.path().extension() == ".dxdt") overlays.push_back(entry.path());
    }
    std::sort(overlays.begin(), overlays.end());
    overlays.insert(overlays.begin(), kModelFolder / "kwmf4500.dxd");
    return overlays;
}

// The text with `suffix` appended to the value of every top-level entry, so that each copy of
// the sample adds features, layouts and rule arrays of its own while its overlays still
// override and extend its own base entries, as in the sample.
std::string Renamed(const std::string& text, const std::string& suffix) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    int depth = 0;
    bool quoted = false;
    bool escape = false;
    size_t i = 0;
    while (i < text.size()) {
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        if (lineStart && !quoted && depth == 0) {
            size_t p = i;
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
            size_t keyEnd = p;
            while (keyEnd < text.size() && !std::strchr(" \t\r\n{", text[keyEnd])) ++keyEnd;
            const std::string keyword = text.substr(p, keyEnd - p);
            const bool entry = keyword.size() > 1 && keyword.back() == ':' && keyword != "*INCLUDE:" &&
                               keyword.compare(0, 2, "*%") != 0;
            if (entry) {
                size_t v = keyEnd;
                while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
                size_t valueEnd = v;
                const bool quotedValue = v < text.size() && text[v] == '"';
                if (quotedValue) {
                    for (valueEnd = v + 1; valueEnd < text.size() && text[valueEnd] != '"'; ++valueEnd) {
                        if (text[valueEnd] == '%') ++valueEnd;
                    }
                } else {
                    while (valueEnd < text.size() && !std::strchr(" \t\r\n{", text[valueEnd])) ++valueEnd;
                }
                if (valueEnd > v && valueEnd < text.size()) {
                    // The statement up to the value's end, the suffix, and a closing quote.
                    out.append(text, i, valueEnd - i);
                    out += suffix;
                    i = valueEnd;
                    if (quotedValue) {
                        out += '"';
                        ++i;
                    }
                }
            }
        }
        const char c = text[i];
        out += c;
        ++i;
        if (quoted) {
            if (escape) {
                escape = false;
            } else if (c == '%') {
                escape = true;
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if ((c == '*' && i < text.size() && text[i] == '%') || (c == '/' && i < text.size() && text[i] == '/')) {
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string::npos ? text.size() : end;
            out.append(text, i, stop - i);
            i = stop;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
    return out;
}

// The offsets at which a statement of the top level may start: line starts outside braces,
// quotes and comments.
std::vector<size_t> StatementStarts(const std::string& text) {
    std::vector<size_t> starts;
    int depth = 0;
    bool quoted = false;
    bool escape = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((i == 0 || text[i - 1] == '\n') && !quoted && depth == 0) starts.push_back(i);
        const char c = text[i];
        if (quoted) {
            if (escape) {
                escape = false;
            } else if (c == '%') {
                escape = true;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if ((c == '*' && i + 1 < text.size() && text[i + 1] == '%') ||
                   (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            const size_t end = text.find('\n', i);
            i = (end == std::string::npos ? text.size() : end) - 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
    starts.push_back(text.size());
    return starts;
}

// The text up to the last statement start within `bytes`.
std::string CutAtStatement(const std::string& text, size_t bytes) {
    if (bytes >= text.size()) return text;
    const std::vector<size_t> starts = StatementStarts(text);
    auto last = std::upper_bound(starts.begin(), starts.end(), bytes);
    return text.substr(0, last == starts.begin() ? 0 : *(last - 1));
}

// A PPD of about `size` bytes shaped like the sample's: UI groups of options with PostScript
// code and constraints between them.
std::string MakePpd(size_t size) {
    std::string t;
    t.reserve(size + 4096);
    t += "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Kawa\"\n*Product: \"(Bench)\"\n"
         "*ModelName: \"Kawa Bench\"\n*ShortNickName: \"Kawa Bench\"\n*NickName: \"Kawa Bench\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: CMYK\n"
         "*FileSystem: False\n*Throughput: \"40\"\n*TTRasterizer: Type42\n";
    int f = 0;
    while (t.size() < size * 85 / 100) {
        const std::string feature = "Feature" + std::to_string(f);
        t += "*OpenUI *" + feature + "/Feature " + std::to_string(f) + ": PickOne\n*OrderDependency: 20 AnySetup *" +
             feature + "\n*Default" + feature + ": Option0\n";
        for (int o = 0; o < 6; ++o) {
            const std::string option = "Option" + std::to_string(o);
            t += "*" + feature + " " + option + "/Option " + std::to_string(o) + ": \"<< /" + feature + " (" + option +
                 ") >> setpagedevice\"\n*End\n";
        }
        t += "*CloseUI: *" + feature + "\n";
        ++f;
    }
    int c = 0;
    while (t.size() < size) {
        t += "*UIConstraints: *Feature" + std::to_string(c % f) + " Option" + std::to_string(c % 6) + " *Feature" +
             std::to_string((c * 7) % f) + " Option" + std::to_string((c / 6) % 6) + "\n";
        ++c;
    }
    return t;
}

void MakeInputs() {
    const std::vector<fs::path> sample = SampleFiles();
    // The unit: every file of the sample keeps the same share of its text.
    std::vector<std::string> unit;
    size_t sampleBytes = 0;
    for (const fs::path& file : sample) {
        unit.push_back(ReadHost(file));
        sampleBytes += unit.back().size();
    }
    if (sampleBytes > kUnitBytes) {
        for (std::string& text : unit) {
            text = CutAtStatement(text, static_cast<size_t>(static_cast<double>(text.size()) * kUnitBytes / sampleBytes));
        }
    }
    for (int scale : kScales) {
        Input& input = g_inputs[scale];
        const std::u16string folder = u"C:\\bench\\x" + Kwpf::Utf8ToWString(std::to_string(scale)) + u"\\";
        // The included file is shared by every copy, as its entries merge into the same place.
        WriteHost(KwPlat::MapPath(folder + u"kwmf4500_ui.inc"), ReadHost(kModelFolder / "kwmf4500_ui.inc"));
        // Each of the sample's files holds `scale` copies, so that every size has as many files
        // as the sample, each of them larger.
        for (size_t f = 0; f < sample.size(); ++f) {
            const fs::path& file = sample[f];
            const std::string& original = unit[f];
            std::string text;
            for (int copy = 0; copy < scale; ++copy) {
                text += Renamed(original, copy == 0 ? std::string() : '_' + std::to_string(copy));
                text += "\n";
            }
            const std::u16string name = folder + Kwpf::Utf8ToWString(file.filename().string());
            WriteHost(KwPlat::MapPath(name), text);
            input.files.push_back(name);
            input.textBytes += text.size();
        }
        const std::string ppd = MakePpd(input.textBytes);
        input.ppdBytes = ppd.size();
        input.ppdPath = g_root + "/bench" + std::to_string(scale) + ".ppd";
        WriteHost(input.ppdPath, ppd);
    }
}

// range(0): copies of the sample. Parse and compile, as the loader does without a cache.
void BM_ParseAndCompile(benchmark::State& state) {
    const Input& input = g_inputs.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Kwpf::CDxdTree tree(input.files[0].c_str());
        for (size_t i = 1; i < input.files.size(); ++i) {
            tree.AddDescriptionFile(input.files[i].c_str());
        }
        Kwpf::CDxdImage image;
        image.BuildFromTree(tree);
        benchmark::DoNotOptimize(image.GetNodeCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.textBytes));
    state.counters["text_bytes"] = static_cast<double>(input.textBytes);
}
BENCHMARK(BM_ParseAndCompile)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

#ifdef KWPF_HAVE_CUPS
void BM_CupsPpdOpenFile(benchmark::State& state) {
    const Input& input = g_inputs.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ppd_file_t* ppd = ppdOpenFile(input.ppdPath.c_str());
        if (!ppd) {
            state.SkipWithError("libcups cannot read the PPD");
            break;
        }
        benchmark::DoNotOptimize(ppd->num_groups);
        ppdClose(ppd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.ppdBytes));
    state.counters["ppd_bytes"] = static_cast<double>(input.ppdBytes);
}
BENCHMARK(BM_CupsPpdOpenFile)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
#endif

// What the host's own file calls cost for the 80 KB input, with no stand-in and no parsing:
// open, size, one read and close of each of its files, as the parser needs at the least. A
// parse of many files cannot be faster than this on the machine, whatever the parser does.
void BM_HostReadsOfTheInput(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const std::u16string& file : g_inputs.at(1).files) paths.push_back(KwPlat::MapPath(file));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || fstat(fd, &st) != 0) {
                state.SkipWithError("cannot read an input file");
                break;
            }
            benchmark::DoNotOptimize(pread(fd, buffer.data(), buffer.size(), 0));
            ::close(fd);
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_HostReadsOfTheInput)->Unit(benchmark::kMicrosecond);

#ifdef KWBENCH_SAMPLE_PRINTER
// The real loader on the sample printer.
class SamplePrinter {
public:
    SamplePrinter() {
        if (!KwTest::InstallSamplePrinter(kName, "KW-MF4500")) {
            throw std::runtime_error("cannot install the sample printer");
        }
        handle_ = Open();
        Kwpf::CDxdFileInfo files(handle_);
        for (DWORD i = 0; i < files.GetCacheLocationCount(); ++i) {
            caches_.push_back(KwPlat::MapPath(files.GetCacheFilePath(i)));
        }
    }
    ~SamplePrinter() { ClosePrinter(handle_); }
    HANDLE handle() const { return handle_; }
    static HANDLE Open() {
        std::u16string name = kName;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) {
            throw std::runtime_error("cannot open the sample printer");
        }
        return printer;
    }
    void RemoveCaches() const {
        std::error_code ec;
        for (const std::string& cache : caches_) fs::remove(cache, ec);
    }

private:
    static constexpr const char16_t* kName = u"Bench MF4500";
    HANDLE handle_ = nullptr;
    std::vector<std::string> caches_;
};

SamplePrinter& Sample() {
    static SamplePrinter printer;
    return printer;
}

// The first request of a loader, as in a new process, timed alone. Cold: without a cache, so
// that it locates, hashes, parses the text files and the generated pre-configuration text,
// compiles and writes the cache; else the cache written before is read.
void FirstRequests(benchmark::State& state, bool cold) {
    SamplePrinter& sample = Sample();
    if (!cold) {
        Kwpf::CDXDSingleton().GetDescription(sample.handle());  // writes the cache
    }
    const DWORD parses = cold ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) sample.RemoveCaches();
        auto loader = std::make_unique<Kwpf::CDXDSingleton>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(loader->GetDescription(sample.handle()));
        state.PauseTiming();
        if (loader->GetParseCount() != parses) state.SkipWithError("the loader did not load as expected");
        loader.reset();
        state.ResumeTiming();
    }
}

void BM_LoaderColdFromText(benchmark::State& state) { FirstRequests(state, true); }
BENCHMARK(BM_LoaderColdFromText)->Unit(benchmark::kMicrosecond);

void BM_LoaderFromCache(benchmark::State& state) { FirstRequests(state, false); }
BENCHMARK(BM_LoaderFromCache)->Unit(benchmark::kMicrosecond);

// Later requests of a process that has the description. range(0) 0: with the printer handle
// asked before; 1: a printer opened anew each time (open, look up, close).
void BM_LoaderLater(benchmark::State& state) {
    SamplePrinter& sample = Sample();
    Kwpf::CDXDSingleton loader;
    loader.GetDescription(sample.handle());
    const bool reopen = state.range(0) == 1;
    for (auto _ : state) {
        HANDLE printer = reopen ? SamplePrinter::Open() : sample.handle();
        benchmark::DoNotOptimize(loader.GetDescription(printer));
        if (reopen) ClosePrinter(printer);
    }
}
BENCHMARK(BM_LoaderLater)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the host's own calls cost for the look the loader takes at the sample printer's inputs
// before it may use the cache (size, time and attributes of each description file and of the
// pre-configuration file), with no stand-in: a load from the cache cannot be faster than this.
void BM_HostLooksAtTheInputs(benchmark::State& state) {
    SamplePrinter& sample = Sample();
    std::vector<std::string> paths;
    {
        Kwpf::CDxdFileInfo files(sample.handle());
        for (DWORD i = 0; i < files.GetFileCount(); ++i) paths.push_back(KwPlat::MapPath(files.GetFileName(i)));
        if (!files.GetConfigFile().empty()) paths.push_back(KwPlat::MapPath(files.GetConfigFile()));
    }
    for (auto _ : state) {
        for (const std::string& path : paths) {
            struct stat st {};
            benchmark::DoNotOptimize(stat(path.c_str(), &st));
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_HostLooksAtTheInputs)->Unit(benchmark::kMicrosecond);
#endif

void Setup() {
    std::string root = (fs::temp_directory_path() / "kwpf-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        throw std::runtime_error("no temporary folder");
    }
    g_root = root;
    KwPlat::SetMachineRoot(root);
    MakeInputs();
}

void Summary(const KwBench::RatioReporter& r) {
    for (int scale : kScales) {
        const Input& input = g_inputs.at(scale);
        const std::string arg = '/' + std::to_string(scale);
        const double dxd = r.Seconds("BM_ParseAndCompile" + arg);
        const double ppd = r.Seconds("BM_CupsPpdOpenFile" + arg);
        if (dxd > 0 && ppd > 0) {
            const double ratio = (input.textBytes / dxd) / (input.ppdBytes / ppd);
            KwBench::PrintRatio("parse+compile vs ppdOpenFile, bytes/s, " + std::to_string(input.textBytes / 1024) +
                                    " KB",
                                ratio, "x", ">= 2x", ratio >= 2.0);
            const double cpu = (input.textBytes / r.CpuSeconds("BM_ParseAndCompile" + arg)) /
                               (input.ppdBytes / r.CpuSeconds("BM_CupsPpdOpenFile" + arg));
            KwBench::PrintCpuRatio(cpu, "x", cpu >= 2.0);
        }
    }
    const double one = r.Seconds("BM_ParseAndCompile/1");
    const double hundred = r.Seconds("BM_ParseAndCompile/100");
    if (one > 0 && hundred > 0) {
        KwBench::PrintRatio("parse time, 100x the description vs 1x", hundred / one, "x", "<= 110x",
                            hundred / one <= 110.0);
        const double cpu = r.CpuSeconds("BM_ParseAndCompile/100") / r.CpuSeconds("BM_ParseAndCompile/1");
        KwBench::PrintCpuRatio(cpu, "x", cpu <= 110.0);
    }
    const double cold = r.Seconds("BM_LoaderColdFromText");
    const double cache = r.Seconds("BM_LoaderFromCache");
    if (cold > 0 && cache > 0) {
        KwBench::PrintRatio("GetDescription cold from text vs from the cache", cold / cache, "x", ">= 100x",
                            cold / cache >= 100.0);
        const double cpu = r.CpuSeconds("BM_LoaderColdFromText") / r.CpuSeconds("BM_LoaderFromCache");
        KwBench::PrintCpuRatio(cpu, "x", cpu >= 100.0);
    }
    // The floors the machine sets: the host's file calls alone, as a share of the time each goal
    // leaves (above 100% the goal cannot be met on this machine by any parser or loader).
    const double reads = r.Seconds("BM_HostReadsOfTheInput");
    const double ppdOne = r.Seconds("BM_CupsPpdOpenFile/1");
    if (reads > 0 && ppdOne > 0) {
        const Input& input = g_inputs.at(1);
        const double budget = ppdOne / 2.0 * static_cast<double>(input.textBytes) / static_cast<double>(input.ppdBytes);
        std::printf("host file calls alone for the %zu files of the %zu KB input: %.0f us, %.0f%% of the %.0f us "
                    "that 2x ppdOpenFile leaves\n",
                    input.files.size(), input.textBytes / 1024, reads * 1e6, 100.0 * reads / budget, budget * 1e6);
    }
    const double looks = r.Seconds("BM_HostLooksAtTheInputs");
    if (looks > 0 && cold > 0) {
        std::printf("host looks alone at the sample printer's inputs: %.0f us, %.0f%% of the %.0f us that 100x "
                    "leaves (cold / looks = %.1fx)\n",
                    looks * 1e6, 100.0 * looks / (cold / 100.0), cold / 100.0 * 1e6, cold / looks);
    }
    const double repeat = r.Seconds("BM_LoaderLater/0");
    if (repeat > 0) {
        KwBench::PrintRatio("GetDescription repeated", repeat * 1e6, "us", "a few us", repeat * 1e6 <= 5.0);
        const double cpu = r.CpuSeconds("BM_LoaderLater/0") * 1e6;
        KwBench::PrintCpuRatio(cpu, "us", cpu <= 5.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Setup();
    const int result = KwBench::RunWithSummary(argc, argv, Summary);
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return result;
}
