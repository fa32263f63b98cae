// What a description costs: parsing and compiling descriptions made of the sample model's own
// files (its base file and the overlays that override its entries) at three sizes, beside
// libcups' PPD reader on real PPDs of the same sizes (where the machine has them), each side
// whole; and the real loader on the sample printer: cold from the text files, from the compiled
// cache (a new loader in a warm process, and a new process's first load), asked again, and on a
// printer opened anew. Apart from them, what the file calls alone cost: the parser's through
// the platform and the host's bare calls, and those a load from the cache must make, the
// floors that the machine sets.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/files.h>
#include <windows.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
#include "base/kwfile.h"
#include "benchreport.h"
#include "realppd.h"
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kModelFolder = fs::path(KWBENCH_MODELS_DIR) / "KW-MF4500";
// Copies of the unit description per input: about 80 KB, 640 KB (the size of the largest PPDs
// Debian ships) and 8 MB of text.
const int kScales[] = {1, 8, 100};
// Where the real PPDs are (KWBENCH_PPD_DIR may name other folders, separated by ':'), how near in
// size to an input one must be to stand beside it, and how many of those libcups reads: the
// parser is compared with their median, as libcups reads two real PPDs of one size at speeds a
// third apart.
const char kPpdFolder[] = "/usr/share/ppd";
constexpr double kPpdTolerance = 0.10;
constexpr size_t kPpdsPerSize = 9;
// The unit: the sample's files, each cut at a statement so that all of them together hold
// about this much text (the whole sample while it is smaller). The sample grows with the
// product; a fixed unit keeps the sizes the goals are stated at, and keeps 100 copies within
// the compiled format's string slots.
constexpr size_t kUnitBytes = 80 * 1024;

std::string g_root;
// Each fresh process's first load from the cache (BM_LoaderFromCacheFreshProcess): CPU and wall
// seconds.
std::vector<double> g_freshCpu, g_freshWall;
// The bare calls of a cache load as a fresh process's first (BM_HostCallsFreshProcess): CPU
// seconds with the cache mapped, read into new memory, and through the platform.
std::vector<double> g_freshFloorMapped, g_freshFloorRead, g_freshFloorPlatform;

struct Input {
    std::vector<std::u16string> files;  // in load order
    std::vector<std::u16string> opened;  // every file the parser opens, includes too, in order
    std::vector<std::u16string> includes;  // the includes among them
    size_t textBytes = 0;
    // Real PPDs near in size, each as a plain text file: none when none is near enough.
    struct Ppd {
        std::string name;
        std::string path;
        size_t bytes = 0;
    };
    std::vector<Ppd> ppds;
};
std::map<int, Input> g_inputs;
std::string g_ppdFolder;
std::vector<KwBench::RealPpd> g_realPpds;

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

// The text of a real PPD where libcups reads it: a compressed one inflated once into the
// benchmark's folder, so that libcups' time is that of parsing, as for a plain file.
std::string PlainPpd(const KwBench::RealPpd& ppd, const std::string& copyName) {
    if (!ppd.compressed) return ppd.path;
#ifdef KWPF_HAVE_CUPS
    cups_file_t* in = cupsFileOpen(ppd.path.c_str(), "r");
    if (!in) return std::string();
    std::string text;
    char block[65536];
    for (ssize_t n; (n = cupsFileRead(in, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
    cupsFileClose(in);
    const std::string path = g_root + "/" + copyName;
    WriteHost(path, text);
    return path;
#else
    (void)copyName;
    return std::string();
#endif
}

// How many times the text includes a file (each include is parsed anew).
size_t CountIncludes(const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find("*INCLUDE:"); at != std::string::npos; at = text.find("*INCLUDE:", at + 1)) {
        if (at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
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
        // Cutting at statements leaves each file a little short of its share: the share grows
        // until the files hold the unit's size.
        const std::vector<std::string> whole = unit;
        double share = double(kUnitBytes) / double(sampleBytes);
        for (int round = 0; round < 8; ++round) {
            size_t total = 0;
            for (size_t f = 0; f < whole.size(); ++f) {
                unit[f] = CutAtStatement(whole[f], static_cast<size_t>(double(whole[f].size()) * share));
                total += unit[f].size();
            }
            if (total >= kUnitBytes * 99 / 100 || total == 0) break;
            share *= double(kUnitBytes) / double(total);
        }
    }
    const char* ppdFolder = std::getenv("KWBENCH_PPD_DIR");
    g_ppdFolder = ppdFolder && *ppdFolder ? ppdFolder : kPpdFolder;
    for (size_t start = 0; start <= g_ppdFolder.size();) {
        const size_t end = std::min(g_ppdFolder.find(':', start), g_ppdFolder.size());
        if (end > start) {
            const auto found = KwBench::FindRealPpds(g_ppdFolder.substr(start, end - start));
            g_realPpds.insert(g_realPpds.end(), found.begin(), found.end());
        }
        start = end + 1;
    }
    for (int scale : kScales) {
        Input& input = g_inputs[scale];
        const std::u16string folder = u"C:\\bench\\x" + Kwpf::Utf8ToWString(std::to_string(scale)) + u"\\";
        // The included file is shared by every copy, as its entries merge into the same place.
        const std::u16string include = folder + u"kwmf4500_ui.inc";
        WriteHost(KwPlat::MapPath(include), ReadHost(kModelFolder / "kwmf4500_ui.inc"));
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
            input.opened.push_back(name);
            input.opened.insert(input.opened.end(), CountIncludes(text), include);
            input.includes.insert(input.includes.end(), CountIncludes(text), include);
            input.textBytes += text.size();
        }
        const auto near = KwBench::PpdsNear(g_realPpds, input.textBytes, kPpdTolerance, kPpdsPerSize);
        for (size_t i = 0; i < near.size(); ++i) {
            Input::Ppd ppd{fs::path(near[i].path).filename().string(),
                           PlainPpd(near[i], "real" + std::to_string(scale) + "-" + std::to_string(i) + ".ppd"),
                           static_cast<size_t>(near[i].bytes)};
            if (!ppd.path.empty()) input.ppds.push_back(ppd);
        }
    }
}

// range(0): copies of the sample. Parse and compile, as the loader does without a cache.
void BM_ParseAndCompile(benchmark::State& state) {
    const Input& input = g_inputs.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Kwpf::CDxdTree tree(input.files);
        Kwpf::CDxdImage image;
        image.BuildFromTree(tree);
        benchmark::DoNotOptimize(image.GetNodeCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.textBytes));
    state.counters["text_bytes"] = static_cast<double>(input.textBytes);
}
BENCHMARK(BM_ParseAndCompile)->Arg(1)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

// range(0): copies of the sample. The file calls of the parse alone, through the platform as
// the parser makes them: the description files read in one call, each include opened and read
// to its end; nothing parsed.
void BM_ParseFileCalls(benchmark::State& state) {
    const Input& input = g_inputs.at(static_cast<int>(state.range(0)));
    std::vector<unsigned char> buffer(Kwpf::CDxdTree::kReadBlock);
    std::vector<KwPlat::FileBytes> read;
    for (auto _ : state) {
        KwPlat::ReadFilesWhole(input.files, read);
        for (const std::u16string& name : input.includes) {
            Kwpf::CKwFile file;
            if (!file.Open(name.c_str(), Kwpf::CKwFile::ModeRead)) {
                state.SkipWithError("cannot open an include");
                break;
            }
            while (file.Read(buffer.data(), static_cast<DWORD>(buffer.size())) == buffer.size()) {
            }
        }
    }
    state.counters["files"] = static_cast<double>(input.opened.size());
}
BENCHMARK(BM_ParseFileCalls)->Arg(1)->Arg(8)->Arg(100)->Unit(benchmark::kMicrosecond);

// The host's own calls to read the files: open, size, reads of `block` bytes to the end, close;
// with no platform between. No reader of these files can do with less on the machine.
bool HostReads(const std::vector<std::string>& paths, std::vector<char>& buffer, size_t block) {
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            return false;
        }
        for (off_t at = 0;;) {
            const ssize_t n = pread(fd, buffer.data(), std::min(block, buffer.size()), at);
            if (n <= 0) break;
            at += n;
        }
        ::close(fd);
    }
    return true;
}

// The host's calls alone for the files of the 80 KB input, as the parser reads them.
void BM_HostReadsOfTheInput(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const std::u16string& file : g_inputs.at(1).opened) paths.push_back(KwPlat::MapPath(file));
    std::vector<char> buffer(Kwpf::CDxdTree::kReadBlock);
    for (auto _ : state) {
        if (!HostReads(paths, buffer, buffer.size())) {
            state.SkipWithError("cannot read an input file");
            break;
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_HostReadsOfTheInput)->Unit(benchmark::kMicrosecond);

#ifdef KWPF_HAVE_CUPS
// range(0): copies of the sample whose size the PPDs match; range(1): which of them.
// ppdOpenFile on a real PPD near in size (registered only for the sizes that have one).
void BM_CupsPpdOpenFile(benchmark::State& state) {
    const Input::Ppd& input = g_inputs.at(static_cast<int>(state.range(0))).ppds.at(static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        ppd_file_t* ppd = ppdOpenFile(input.path.c_str());
        if (!ppd) {
            state.SkipWithError("libcups cannot read the PPD");
            break;
        }
        benchmark::DoNotOptimize(ppd->num_groups);
        ppdClose(ppd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.bytes));
    state.counters["ppd_bytes"] = static_cast<double>(input.bytes);
}

// The libcups benchmarks of the real PPDs near each size.
void RegisterCupsBenchmarks() {
    for (int scale : kScales) {
        for (size_t i = 0; i < g_inputs.at(scale).ppds.size(); ++i) {
            const int64_t which = static_cast<int64_t>(i);
            benchmark::RegisterBenchmark("BM_CupsPpdOpenFile", BM_CupsPpdOpenFile)
                ->Args({scale, which})
                ->Unit(benchmark::kMillisecond);
        }
    }
}
#endif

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
    // The cache the loader reads first (beside the description files).
    const std::string& Cache() const { return caches_.front(); }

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

// What a load from the cache must do, and no more: a look at each input of the printer (the
// size, time and attributes of each description file and of the pre-configuration file) before
// the cache may be used, and the cache opened, its size taken and its tables checked. Here with
// the host's cheapest calls, no platform between: each input looked at by its name in its folder
// (the folder opened once), and the cache either mapped (its pages brought in with the mapping,
// as the platform maps a file; those the check reads then read) or read whole into a buffer. The
// host paths come from the printer's driver record, taken once beforehand.
struct CacheLoadInputs {
    std::vector<std::pair<std::string, std::string>> inputs;  // (folder, name) on the host
    std::string cache;
};

CacheLoadInputs InputsOfACacheLoad(HANDLE printer) {
    CacheLoadInputs paths;
    Kwpf::CDxdFileInfo files(printer);
    const auto add = [&paths](const std::u16string& windowsPath) {
        const std::string host = KwPlat::MapPath(windowsPath);
        const size_t slash = host.rfind('/');
        paths.inputs.emplace_back(host.substr(0, slash), host.substr(slash + 1));
    };
    for (DWORD i = 0; i < files.GetFileCount(); ++i) add(files.GetFileName(i));
    if (!files.GetConfigFile().empty()) add(files.GetConfigFile());
    paths.cache = KwPlat::MapPath(files.GetCacheFilePath(0));
    return paths;
}

// Reads, as the loader's check of a mapped cache does, each page of its tables (the header, the
// entries, the string offsets) and the last byte of its string pool.
void ReadWhatTheCheckReads(const void* view, size_t size) {
    Kwpf::DxdImageHeader header;
    if (size < sizeof header) return;
    std::memcpy(&header, view, sizeof header);
    const size_t tables = std::min<size_t>(header.poolOffset, size);
    const auto* bytes = static_cast<const volatile char*>(view);
    long sum = 0;
    for (size_t at = 0; at < tables; at += 4096) sum += bytes[at];
    sum += bytes[size - 1];
    benchmark::DoNotOptimize(sum);
}

// The bare calls; the mapping made (to be unmapped outside the time taken: a load keeps its
// cache mapped as long as its description lives) or none when read into `buffer`, which is
// made anew when it is null. False when the cache cannot be had.
struct BareCacheLoad {
    void* view = nullptr;
    size_t size = 0;
};
bool BareCallsOfACacheLoad(const CacheLoadInputs& paths, bool mapped, std::vector<char>* buffer, BareCacheLoad& out) {
    int folder = -1;
    const std::string* folderPath = nullptr;
    for (const auto& [dir, name] : paths.inputs) {
        if (!folderPath || *folderPath != dir) {
            if (folder >= 0) ::close(folder);
            folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            folderPath = &dir;
        }
        struct stat st {};
        benchmark::DoNotOptimize(fstatat(folder, name.c_str(), &st, 0));
    }
    if (folder >= 0) ::close(folder);
    const int fd = ::open(paths.cache.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    out.size = static_cast<size_t>(st.st_size);
    bool ok = true;
    if (mapped) {
        out.view = mmap(nullptr, out.size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (out.view == MAP_FAILED) {
            out.view = nullptr;
            ok = false;
        } else {
            ReadWhatTheCheckReads(out.view, out.size);
        }
    } else {
        std::vector<char> made;
        std::vector<char>& into = buffer ? *buffer : made;
        into.resize(out.size);
        ok = ::read(fd, into.data(), out.size) == static_cast<ssize_t>(out.size);
        benchmark::DoNotOptimize(into.data());
    }
    ::close(fd);
    return ok;
}

// range(0) 0: the cache mapped; 1: read into a buffer the process keeps (the cheaper way in a
// warm process, whose buffer's pages are already there).
void BM_HostCallsOfACacheLoad(benchmark::State& state) {
    SamplePrinter& sample = Sample();
    Kwpf::CDXDSingleton().GetDescription(sample.handle());  // the cache is there
    const CacheLoadInputs paths = InputsOfACacheLoad(sample.handle());
    const bool mapped = state.range(0) == 0;
    std::vector<char> buffer;
    size_t bytes = 0;
    for (auto _ : state) {
        BareCacheLoad load;
        if (!BareCallsOfACacheLoad(paths, mapped, &buffer, load)) {
            state.SkipWithError("cannot read the cache");
            break;
        }
        bytes = load.size;
        if (load.view) {
            state.PauseTiming();
            munmap(load.view, load.size);
            state.ResumeTiming();
        }
    }
    state.counters["inputs"] = static_cast<double>(paths.inputs.size());
    state.counters["cache_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HostCallsOfACacheLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The platform's calls of a cache load (below): the view of the cache, to be unmapped; null when
// the cache cannot be had.
const void* PlatformCallsOfACacheLoad(HANDLE printer, const std::vector<std::u16string>& inputs,
                                      const std::u16string& cache) {
    // The driver's record, in the caller's buffer as the loader's record reader makes it.
    constexpr DWORD kRecordSize = 64 * 1024;
    BYTE* record = static_cast<BYTE*>(std::malloc(kRecordSize));
    DWORD needed = 0;
    benchmark::DoNotOptimize(GetPrinterDriverW(printer, nullptr, 3, record, kRecordSize, &needed));
    std::free(record);
    std::vector<KwPlat::FileLook> looks;
    KwPlat::GetFilesAttributesEx(inputs, looks);
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(cache.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, size, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size) : nullptr;
    if (mapping) CloseHandle(mapping);
    CloseHandle(file);
    if (!view) return nullptr;
    ReadWhatTheCheckReads(view, size);
    return view;
}

// The platform's calls alone that a load from the cache makes, as the loader makes them, with no
// work of the loader's own: the driver's record (the list of its files), a look at each input by
// its path, and the cache mapped, the pages its check reads read. A loader on this platform cannot
// take less.
void BM_PlatformCallsOfACacheLoad(benchmark::State& state) {
    SamplePrinter& sample = Sample();
    Kwpf::CDxdFileInfo files(sample.handle());
    Kwpf::CDXDSingleton().GetDescription(sample.handle());  // the cache is there
    std::vector<std::u16string> inputs;
    for (DWORD i = 0; i < files.GetFileCount(); ++i) inputs.push_back(files.GetFileName(i));
    if (!files.GetConfigFile().empty()) inputs.push_back(files.GetConfigFile());
    const std::u16string cache = files.GetCacheFilePath(0);
    for (auto _ : state) {
        const void* view = PlatformCallsOfACacheLoad(sample.handle(), inputs, cache);
        if (!view) {
            state.SkipWithError("cannot map the cache");
            break;
        }
        state.PauseTiming();
        UnmapViewOfFile(view);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlatformCallsOfACacheLoad)->Unit(benchmark::kMicrosecond);

// This program started again over the benchmark's machine root with these arguments, a process
// a run; what it printed, or false when it failed.
bool RunFreshProcess(const std::vector<std::string>& args, std::string& answer) {
    const std::string variable = "KWPF_MACHINE_ROOT=" + KwPlat::GetMachineRoot();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KWPF_MACHINE_ROOT=", 0) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::vector<std::string> words = args;
    std::vector<char*> argv = {self.data()};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    answer.clear();
    char buffer[64];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           !answer.empty();
}

// The first load of a process: this program started again (kFreshLoad), a process a run, which
// opens the sample printer and times its first GetDescription alone, from the cache written
// before, in CPU time (its first use of the code, the look-ups of the functions it calls and the
// pages of the cache included); the child's time is the counter "child_cpu_s", the page faults
// it took "child_faults" (on a virtual machine each first touch of a page can cost more than
// the load's own work).
constexpr const char* kFreshLoad = "--kwbench-fresh-load";
void BM_LoaderFromCacheFreshProcess(benchmark::State& state) {
    SamplePrinter& sample = Sample();
    Kwpf::CDXDSingleton().GetDescription(sample.handle());  // the cache is there
    double total = 0, faults = 0;
    for (auto _ : state) {
        std::string answer;
        if (!RunFreshProcess({kFreshLoad}, answer)) {
            state.SkipWithError("the fresh process did not load the description from the cache");
            break;
        }
        double cpu = 0, wall = 0, taken = 0;
        if (std::sscanf(answer.c_str(), "%lf %lf %lf", &cpu, &wall, &taken) != 3) {
            state.SkipWithError("the fresh process gave no time");
            break;
        }
        total += cpu;
        faults += taken;
        g_freshCpu.push_back(cpu);
        g_freshWall.push_back(wall);
    }
    state.counters["child_cpu_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["child_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoaderFromCacheFreshProcess)->Iterations(20)->Unit(benchmark::kMicrosecond);

// The floor of that first load: the bare calls of BM_HostCallsOfACacheLoad as a fresh process's
// first (kFreshFloor), a process a run. range(0) 0: the cache mapped; 1: read into new memory;
// 2: the platform's calls of BM_PlatformCallsOfACacheLoad.
constexpr const char* kFreshFloor = "--kwbench-fresh-floor";
constexpr const char* kFreshInputs = "fresh-inputs.txt";
void BM_HostCallsFreshProcess(benchmark::State& state) {
    SamplePrinter& sample = Sample();
    Kwpf::CDXDSingleton().GetDescription(sample.handle());  // the cache is there
    {
        // The paths for the platform's calls, as the loader locates them.
        Kwpf::CDxdFileInfo files(sample.handle());
        std::ofstream list(KwPlat::GetMachineRoot() + "/" + kFreshInputs, std::ios::trunc);
        for (DWORD i = 0; i < files.GetFileCount(); ++i) list << Kwpf::WStringToUtf8(files.GetFileName(i)) << '\n';
        if (!files.GetConfigFile().empty()) list << Kwpf::WStringToUtf8(files.GetConfigFile()) << '\n';
        list << Kwpf::WStringToUtf8(files.GetCacheFilePath(0)) << '\n';
    }
    const int64_t which = state.range(0);
    const std::string way = which == 0 ? "map" : which == 1 ? "read" : "platform";
    std::vector<double>& times = which == 0 ? g_freshFloorMapped : which == 1 ? g_freshFloorRead : g_freshFloorPlatform;
    double total = 0;
    for (auto _ : state) {
        std::string answer;
        double cpu = 0;
        if (!RunFreshProcess({kFreshFloor, way}, answer) || std::sscanf(answer.c_str(), "%lf", &cpu) != 1) {
            state.SkipWithError("the fresh process did not read the cache");
            break;
        }
        total += cpu;
        times.push_back(cpu);
    }
    state.counters["child_cpu_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HostCallsFreshProcess)->Arg(0)->Arg(1)->Arg(2)->Iterations(20)->Unit(benchmark::kMicrosecond);

std::u16string kSampleName = u"Bench MF4500";

// The child of BM_LoaderFromCacheFreshProcess: prints the CPU and wall seconds of its first
// GetDescription and the page faults it took; status 1 when it did not load from the cache.
int FreshLoad() {
    std::u16string name = kSampleName;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 1;
    const auto seconds = [](const timespec& a, const timespec& b) {
        return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
    };
    timespec cpuBefore {}, cpuAfter {}, wallBefore {}, wallAfter {};
    Kwpf::CDXDSingleton* loader = Kwpf::CDXDSingleton::GetInstance();
    rusage usageBefore {}, usageAfter {};
    getrusage(RUSAGE_THREAD, &usageBefore);
    clock_gettime(CLOCK_MONOTONIC, &wallBefore);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    Kwpf::CDeviceDescription_PlugIn* description = loader->GetDescription(printer);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    clock_gettime(CLOCK_MONOTONIC, &wallAfter);
    getrusage(RUSAGE_THREAD, &usageAfter);
    ClosePrinter(printer);
    if (!description || loader->GetParseCount() != 0) return 1;
    std::printf("%.9f %.9f %ld\n", seconds(cpuBefore, cpuAfter), seconds(wallBefore, wallAfter),
                usageAfter.ru_minflt - usageBefore.ru_minflt + usageAfter.ru_majflt - usageBefore.ru_majflt);
    return 0;
}

// The child of BM_HostCallsFreshProcess: the paths taken first, then the bare calls timed alone;
// prints their CPU seconds.
int FreshFloor(const std::string& way) {
    std::u16string name = kSampleName;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 1;
    // The platform's calls read the paths from the list the parent wrote, so that the driver's
    // record is not asked for before they run; the host's, from the record.
    CacheLoadInputs paths;
    std::vector<std::u16string> inputs;
    std::u16string cache;
    if (way == "platform") {
        std::ifstream list(KwPlat::GetMachineRoot() + "/" + kFreshInputs);
        for (std::string line; std::getline(list, line);) inputs.push_back(Kwpf::Utf8ToWString(line));
        if (inputs.empty()) return 1;
        cache = inputs.back();
        inputs.pop_back();
    } else {
        paths = InputsOfACacheLoad(printer);
    }
    timespec before {}, after {};
    BareCacheLoad load;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    const bool ok = way == "platform" ? PlatformCallsOfACacheLoad(printer, inputs, cache) != nullptr
                                      : BareCallsOfACacheLoad(paths, way == "map", nullptr, load);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    ClosePrinter(printer);
    if (!ok) return 1;
    std::printf("%.9f\n", double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9);
    return 0;
}
#endif

void Setup() {
    std::string root = (fs::temp_directory_path() / "kwpf-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        throw std::runtime_error("no temporary folder");
    }
    g_root = root;
    KwPlat::SetMachineRoot(root);
    MakeInputs();
#ifdef KWPF_HAVE_CUPS
    RegisterCupsBenchmarks();
#endif
}

std::string Kb(size_t bytes) { return std::to_string((bytes + 512) / 1024) + " KB"; }

void Summary(const KwBench::RatioReporter& r) {
    const auto wall = [&r](const std::string& name) { return r.Seconds(name); };
    const auto cpu = [&r](const std::string& name) { return r.CpuSeconds(name); };
    const long repetitions = r.MostRepetitions();
    if (repetitions > 1) std::printf("(medians of %ld repetitions)\n", repetitions);
    KwBench::PrintGoalHeading();

    // Bytes per second against libcups on real PPDs of the same size (the median of their speeds),
    // each side whole: its file calls are part of what it costs.
    for (int scale : kScales) {
        const Input& input = g_inputs.at(scale);
        const std::string arg = '/' + std::to_string(scale);
        const double dxdWall = wall("BM_ParseAndCompile" + arg), dxdCpu = cpu("BM_ParseAndCompile" + arg);
        if (dxdCpu <= 0) continue;
        const std::string size = Kb(input.textBytes);
        if (input.ppds.empty()) {
            const KwBench::RealPpd* largest = KwBench::LargestPpd(g_realPpds);
            std::printf("parse+compile vs ppdOpenFile, %s: no real PPD of %s to %s in %s (%s), not compared\n",
                        size.c_str(), Kb(static_cast<size_t>(input.textBytes * (1 - kPpdTolerance))).c_str(),
                        Kb(static_cast<size_t>(input.textBytes * (1 + kPpdTolerance))).c_str(), g_ppdFolder.c_str(),
                        largest ? ("the largest of its " + std::to_string(g_realPpds.size()) + " is " +
                                   Kb(static_cast<size_t>(largest->bytes)))
                                      .c_str()
                                : "it has none");
            continue;
        }
        // libcups' bytes per second on each PPD, in CPU and wall time.
        std::vector<double> cpuRates, wallRates;
        size_t smallest = SIZE_MAX, largest = 0;
        for (size_t i = 0; i < input.ppds.size(); ++i) {
            const std::string which = arg + '/' + std::to_string(i);
            const double bytes = double(input.ppds[i].bytes);
            const double ppdCpu = cpu("BM_CupsPpdOpenFile" + which), ppdWall = wall("BM_CupsPpdOpenFile" + which);
            if (ppdCpu <= 0 || ppdWall <= 0) continue;
            cpuRates.push_back(bytes / ppdCpu);
            wallRates.push_back(bytes / ppdWall);
            smallest = std::min(smallest, input.ppds[i].bytes);
            largest = std::max(largest, input.ppds[i].bytes);
        }
        if (cpuRates.empty()) continue;
        const double text = double(input.textBytes);
        const double ppdRate = KwBench::Median(cpuRates);
        const double whole = text / dxdCpu / ppdRate;
        KwBench::PrintGoal("parse+compile vs ppdOpenFile, bytes/s, " + size, text / dxdWall / KwBench::Median(wallRates),
                           whole, "x", ">= 2x", whole >= 2.0);
        const auto mb = [](double rate) { return rate / 1e6; };
        std::printf("  in CPU: parse+compile %.0f us (%zu files), %.0f MB/s; libcups on %zu real PPDs of %s to %s: "
                    "median %.0f MB/s (%.0f to %.0f)\n",
                    dxdCpu * 1e6, input.opened.size(), mb(text / dxdCpu), cpuRates.size(), Kb(smallest).c_str(),
                    Kb(largest).c_str(), mb(ppdRate), mb(*std::min_element(cpuRates.begin(), cpuRates.end())),
                    mb(*std::max_element(cpuRates.begin(), cpuRates.end())));
        std::string names;
        for (const Input::Ppd& ppd : input.ppds) names += (names.empty() ? "" : ", ") + ppd.name;
        std::printf("  the PPDs: %s\n", names.c_str());
    }
    const double one = cpu("BM_ParseAndCompile/1");
    const double hundred = cpu("BM_ParseAndCompile/100");
    if (one > 0 && hundred > 0) {
        KwBench::PrintGoal("parse time, 100x the description vs 1x", wall("BM_ParseAndCompile/100") / wall("BM_ParseAndCompile/1"),
                           hundred / one, "x", "<= 110x", hundred / one <= 110.0);
    }
#ifndef KWBENCH_SAMPLE_PRINTER
    std::printf("GetDescription on the sample printer: not built (it installs the printer with the tests' helpers: "
                "configure with -DKWPF_TESTS=ON)\n");
#endif
    // The median of every fresh process's load, over all repetitions.
    const double fresh = KwBench::Median(g_freshCpu);
    if (fresh > 0) {
        KwBench::PrintGoal("GetDescription from the compiled cache, a new process's first",
                           KwBench::Median(g_freshWall) * 1e6, fresh * 1e6, "us", "<= 150us", fresh <= 150e-6);
    }
    const double cache = cpu("BM_LoaderFromCache");
    if (cache > 0) {
        KwBench::PrintGoal("GetDescription from the compiled cache, a new loader in a warm process",
                           wall("BM_LoaderFromCache") * 1e6, cache * 1e6, "us", "<= 100us", cache <= 100e-6);
    }
    const double repeat = cpu("BM_LoaderLater/0");
    if (repeat > 0) {
        KwBench::PrintGoal("GetDescription repeated", wall("BM_LoaderLater/0") * 1e6, repeat * 1e6, "us", "<= 5us",
                           repeat <= 5e-6);
    }
    const double cold = cpu("BM_LoaderColdFromText");
    if (cold > 0 && cache > 0) {
        std::printf("GetDescription cold from the text files: %.0f us of CPU, %.1fx the load from the cache\n",
                    cold * 1e6, cold / cache);
    }

    // The floors the machine sets: the calls alone (no parsing, no checks), as a share of the CPU
    // time each goal leaves. Above 100% no parser or loader can meet that goal here.
    std::printf("the floors: the file calls alone, in CPU time\n");
    const double reads = cpu("BM_HostReadsOfTheInput");
    const Input& unit = g_inputs.at(1);
    // What 2x libcups leaves for the unit: its text at twice libcups' median speed.
    std::vector<double> unitRates;
    for (size_t i = 0; i < unit.ppds.size(); ++i) {
        const double ppdCpu = cpu("BM_CupsPpdOpenFile/1/" + std::to_string(i));
        if (ppdCpu > 0) unitRates.push_back(double(unit.ppds[i].bytes) / ppdCpu);
    }
    if (reads > 0 && !unitRates.empty()) {
        const double budget = double(unit.textBytes) / (2.0 * KwBench::Median(unitRates));
        std::printf("  reading the %zu files of the %s input, the host's bare calls: %.0f us (through the platform "
                    "%.0f us), %.0f%% of the %.0f us that 2x ppdOpenFile leaves\n",
                    unit.opened.size(), Kb(unit.textBytes).c_str(), reads * 1e6, cpu("BM_ParseFileCalls/1") * 1e6,
                    100.0 * reads / budget, budget * 1e6);
    } else if (reads > 0) {
        std::printf("  reading the %zu files of the %s input: %.0f us\n", unit.opened.size(), Kb(unit.textBytes).c_str(),
                    reads * 1e6);
    }
    // A load from the cache: the goals hold unless the calls the load must make already cost
    // more here, in which case the load is held to those calls.
    const double mappedLooks = cpu("BM_HostCallsOfACacheLoad/0"), readLooks = cpu("BM_HostCallsOfACacheLoad/1");
    if (mappedLooks > 0 && readLooks > 0) {
        const double floor = std::min(mappedLooks, readLooks);
        std::printf("  a look at each input of the sample printer (by its name in its folder) and its cache, the host's "
                    "bare calls, in a warm process: %.0f us with the cache mapped (what its check reads read), %.0f us "
                    "read whole into a "
                    "buffer the process has; the cheaper is %.0f%% of the 100 us the warm goal leaves\n",
                    mappedLooks * 1e6, readLooks * 1e6, 100.0 * floor / 100e-6);
    }
    const double platform = cpu("BM_PlatformCallsOfACacheLoad");
    if (platform > 0) {
        std::printf("  the same through the platform as the loader makes them (the cache mapped) with the driver's "
                    "record: %.0f us, %.0f%% of those 100 us\n",
                    platform * 1e6, 100.0 * platform / 100e-6);
        if (cache > 0) {
            std::printf("  the warm load takes %.0f us above those calls (the checks of the image, the loader's own "
                        "work)\n",
                        (cache - platform) * 1e6);
        }
    }
    const double freshMapped = KwBench::Median(g_freshFloorMapped), freshRead = KwBench::Median(g_freshFloorRead);
    if (freshMapped > 0 && freshRead > 0) {
        const double floor = std::min(freshMapped, freshRead);
        std::printf("  the host's bare calls as a fresh process's first: %.0f us with the cache mapped, %.0f us read "
                    "into new memory; the cheaper is %.0f%% of the 150 us the fresh goal leaves\n",
                    freshMapped * 1e6, freshRead * 1e6, 100.0 * floor / 150e-6);
        if (fresh > 0) {
            std::printf("  the fresh process's first load takes %.0f us above them\n", (fresh - floor) * 1e6);
        }
        const double freshPlatform = KwBench::Median(g_freshFloorPlatform);
        if (freshPlatform > 0 && fresh > 0) {
            std::printf("  the platform's calls with the driver's record as a fresh process's first: %.0f us; the "
                        "first load takes %.0f us above them\n",
                        freshPlatform * 1e6, (fresh - freshPlatform) * 1e6);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KWBENCH_SAMPLE_PRINTER
    if (argc == 2 && std::string(argv[1]) == kFreshLoad) return FreshLoad();
    if (argc == 3 && std::string(argv[1]) == kFreshFloor) return FreshFloor(argv[2]);
#endif
    // The benchmarks loop in one warm process, and the parse of the small description reuses the
    // memory the allocator keeps from one run to the next. Left to its defaults, the allocator
    // gives a large description's tens of megabytes back to the system after each run, so that
    // its next run pays a page fault for every page anew (7-25 us each on a virtual machine):
    // the growth of the parse time would then count the machine's page faults, not the parser.
    // The process keeps what it freed, as a long-running process does after its first parse.
    // (Fresh processes, above, keep the defaults: their first load is what they measure.)
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    Setup();
    const int result = KwBench::RunWithSummary(argc, argv, Summary);
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return result;
}
