// What the driver host's users pay, through the host's own code and the built plug-ins: a
// DEVMODE merge through kwuiplug, the job header the rendering side writes at the start of a
// document, a print in one process split into its cost per job and per page (with the
// rendering plug-in and with the core alone), `kwhost printers` on a machine with 12 and with
// 1,000 printers, `kwhost set` with one change and `kwhost print` of 20 pages with the rendering
// plug-in and with the core alone (each alone, and paired: both in every iteration, the ratio
// taken of each pair; beside a bare process start and the plug-in's load alone), each run as a
// process of its own.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <win/oemui.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchreport.h"
#include "description/dxdloader.h"
#include "host.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "model/devicemodelmgr.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace KwHost;

constexpr int kLinesPerPage = 60;
// The long job of the per-page slope: long enough that the spread of the per-job cost (process
// files, the spool folder, the disk) does not pass for a cost of pages.
constexpr int kManyPages = 1001;
// The job of the whole-process print.
constexpr int kProcessPages = 20;
const int kPrinterCounts[] = {12, 1000};

std::string g_root;

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};
using HelperPtr = std::unique_ptr<IPrintCoreHelper, HelperRelease>;

// The sample PostScript printer of the host, its plug-in and its DEVMODE, made once.
struct Host {
    Host() : library(KWBENCH_UI_PLUGIN), printer(FindPrinter(kSamplePSPrinter)), handle(printer.name) {
        devmode = MakeDevmode(library, printer, handle.get(), DevmodeRequest{});
    }
    PluginLibrary library;
    PrinterInfo printer;
    PrinterHandle handle;
    DevmodeBuffer devmode;
};

Host& TheHost() {
    static Host host;
    return host;
}

// One OEMDM_MERGE of a document's DEVMODE into the printer's, as the core asks the plug-in
// for DocumentProperties: the plug-in object and its core helper are the session's.
void BM_DevmodeMerge(benchmark::State& state) {
    Host& host = TheHost();
    DevmodeBuffer output = host.devmode;
    const DevmodeBuffer input = host.devmode;
    HelperPtr helper(CreateCoreHelper(host.printer, output.dm()));
    PluginSession session(host.library, helper.get());
    const CoreKind core = host.printer.core;
    for (auto _ : state) {
        OEMDMPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = host.handle.get();
        param.hModule = host.library.handle();
        param.pPublicDMIn = const_cast<DEVMODEW*>(input.dm());
        param.pPublicDMOut = output.dm();
        param.pOEMDMIn = const_cast<BYTE*>(input.bytes.data()) + input.PluginPartOffset(core);
        param.pOEMDMOut = output.PluginPart(core);
        param.cbBufSize = output.PluginPartSize(core);
        if (FAILED(session.DevMode(OEMDM_MERGE, param))) {
            state.SkipWithError("OEMDM_MERGE failed");
            break;
        }
    }
}
BENCHMARK(BM_DevmodeMerge)->Unit(benchmark::kMicrosecond);

// The job header as the rendering side makes it at the start of a document: a device model
// manager over the printer's DEVMODE, then the PJL header.
void BM_JobHeader(benchmark::State& state) {
    Host& host = TheHost();
    HelperPtr helper(CreateCoreHelper(host.printer, host.devmode.dm()));
    IPrintCoreHelperPS* ps = nullptr;
    helper->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&ps));
    if (!ps) {
        state.SkipWithError("no PostScript core helper");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        Kwpf::CDeviceModelMgr manager;
        manager.SetCoreHelperPS(ps);
        manager.SetPublicDevmode(host.devmode.dm());
        manager.SetPrinterHandle(host.handle.get());
        manager.SetOemDevmode(host.devmode.PluginPart(host.printer.core));
        manager.SetDeviceDescription(Kwpf::CDXDSingleton::GetInstance()->GetDescription(host.handle.get()));
        if (FAILED(manager.Init(Kwpf::kInitModeNormal))) {
            state.SkipWithError("the manager does not start");
            break;
        }
        Kwpf::CJobInfo info;
        Kwpf::CPJLMaker maker(&manager, &info);
        maker.ReadPDLKind();
        std::string header;
        maker.MakeHeader(header);
        bytes = header.size();
    }
    ps->Release();
    state.counters["header bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JobHeader)->Unit(benchmark::kMicrosecond);

std::string TextFile(int pages) {
    const std::string path = g_root + "/text" + std::to_string(pages) + ".txt";
    if (!fs::exists(path)) {
        std::string text;
        for (int p = 0; p < pages; ++p) {
            for (int l = 0; l < kLinesPerPage; ++l) {
                text += "Page " + std::to_string(p + 1) + ", line " + std::to_string(l + 1) +
                        ": The quick brown fox (jumps) over the lazy dog.\n";
            }
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    return path;
}

// Each run of a print benchmark (the repetitions and the runs that find the iteration count):
// its iterations and the wall and CPU seconds a job took in it. The summary takes the median
// over the runs of the final iteration count, so that one repetition the machine slowed down
// does not decide the per-page figure, and shows how far the repetitions spread.
struct PrintRun {
    benchmark::IterationCount iterations = 0;
    double wall = 0;
    double cpu = 0;
};
std::map<std::string, std::vector<PrintRun>> g_printRuns;

double ProcessCpuSeconds() {
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The runs of the final iteration count of one print benchmark, in the order they ran.
std::vector<PrintRun> FinalPrintRuns(const std::string& name) {
    std::vector<PrintRun> runs;
    auto found = g_printRuns.find(name);
    if (found == g_printRuns.end()) return runs;
    benchmark::IterationCount most = 0;
    for (const PrintRun& run : found->second) most = std::max(most, run.iterations);
    for (const PrintRun& run : found->second) {
        if (run.iterations == most) runs.push_back(run);
    }
    return runs;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// range(0): 1 with the rendering plug-in, 0 the core alone; range(1): pages. A whole job as
// `kwhost print` makes it, in one process that prints again and again.
void BM_Print(benchmark::State& state) {
    Host& host = TheHost();
    PrintRequest request;
    request.textFile = TextFile(static_cast<int>(state.range(1)));
    if (state.range(0) == 1) request.renderPlugin = KWBENCH_RENDER_PLUGIN;
    const std::string spoolFolder = KwPlat::MapPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
    PrintRun run;
    bool failed = false;
    for (auto _ : state) {
        std::string out;
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = ProcessCpuSeconds();
        PrintJob(host.library, host.printer, host.handle.get(), host.devmode, request, out);
        run.cpu += ProcessCpuSeconds() - cpuStarted;
        run.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        if (out.find("pages=" + std::to_string(state.range(1)) + "\n") == std::string::npos) {
            state.SkipWithError(("the job did not print: " + out).c_str());
            failed = true;
        }
        // The installed plug-in stays, as in a host that prints again: each job finds it the
        // same as the build's and writes nothing.
        std::error_code ec;
        fs::remove_all(spoolFolder, ec);
        state.ResumeTiming();
    }
    if (!failed && state.iterations() > 0) {
        run.iterations = state.iterations();
        run.wall /= double(run.iterations);
        run.cpu /= double(run.iterations);
        g_printRuns["BM_Print/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1))].push_back(run);
    }
}
BENCHMARK(BM_Print)->ArgsProduct({{0, 1}, {1, kManyPages}})->Unit(benchmark::kMillisecond);

// range(0): 1 with a text watermark repeated over every page, 0 without; 20 pages through the
// rendering plug-in. Each page start makes the watermark's PostScript anew.
void BM_PrintWatermark(benchmark::State& state) {
    Host& host = TheHost();
    static DevmodeBuffer watermarked = [&host] {
        DevmodeBuffer devmode = host.devmode;
        std::string report;
        const std::vector<SettingChange> changes = {
            {"wmName", "Draft"},
            {"wmLogfont", "30000000000000000000000000000000bc0200000000000000000200440065006a006100560075002000530061"
                          "006e007300000000000000000000000000000000000000000000000000000000000000000000000000000000"
                          "000000"},
            {"wmRepeatOnWholePage", "On"}};
        ChangeSettings(host.printer, host.handle.get(), devmode, changes, report);
        return devmode;
    }();
    DevmodeBuffer& devmode = state.range(0) == 1 ? watermarked : host.devmode;
    bool watermarkSeen = false;
    PrintRequest request;
    request.textFile = TextFile(20);
    request.renderPlugin = KWBENCH_RENDER_PLUGIN;
    const std::string spoolFolder = KwPlat::MapPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
    for (auto _ : state) {
        std::string out;
        PrintJob(host.library, host.printer, host.handle.get(), devmode, request, out);
        state.PauseTiming();
        if (out.find("pages=20\n") == std::string::npos) state.SkipWithError(("the job did not print: " + out).c_str());
        if (state.range(0) == 1 && !watermarkSeen) {
            // Once: the job carries the watermark's drawing on its pages.
            for (const auto& entry : fs::directory_iterator(spoolFolder)) {
                std::ifstream job(entry.path(), std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(job)), std::istreambuf_iterator<char>());
                watermarkSeen = watermarkSeen || bytes.find("%%DrawWatermark") != std::string::npos;
            }
            if (!watermarkSeen) state.SkipWithError("the job has no watermark");
        }
        std::error_code ec;
        fs::remove_all(spoolFolder, ec);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintWatermark)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A machine root of its own with the sample printers and more of the same driver, `count` in
// all, made once.
std::string PrintersMachine(int count) {
    static std::map<int, std::string> roots;
    auto found = roots.find(count);
    if (found != roots.end()) return found->second;
    const std::string root = g_root + "/printers" + std::to_string(count);
    const std::string previous = KwPlat::GetMachineRoot();
    KwPlat::SetMachineRoot(root);
    EnsureSamplePrinters(KWPF_MODELS_DIR);
    KwPlat::PrinterDefinition definition;
    {
        const PrinterInfo sample = FindPrinter(kSamplePSPrinter);
        definition.driverName = sample.driver;
        definition.dataFile = sample.dataFile;
    }
    // The sample printers count towards `count`.
    for (int i = static_cast<int>(ListPrinters().size()); i < count; ++i) {
        definition.name = u"Office printer " + Widen(std::to_string(i));
        if (!KwPlat::AddPrinter(definition)) throw std::runtime_error("cannot add a printer");
    }
    KwPlat::SetMachineRoot(previous);
    roots[count] = root;
    return root;
}

// Runs `program` once per iteration as a process of its own over the machine root `root`, with
// the arguments `argsOf(run)` gives for the run'th iteration and its output thrown away; the
// children's user and system time per run is the work and goes into the counter "child_cpu_s".
// With `warmUp`, one untimed run comes first.
template <typename ArgsOf>
void RunPerIteration(benchmark::State& state, const std::string& program, const std::string& root, ArgsOf argsOf,
                     const char* failure, bool warmUp = false) {
    const std::string variable = "KWPF_MACHINE_ROOT=" + root;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KWPF_MACHINE_ROOT=", 0) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string path = program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    size_t run = 0;
    const auto spawn = [&] {
        std::vector<std::string> args = argsOf(run++);
        std::vector<char*> argv {path.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        return posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data()) == 0 &&
               waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // The first run of a fresh machine root does once what later runs find done (the
    // description's compiled cache, the plug-in installed in the driver folder).
    bool ok = !warmUp || spawn();
    rusage before {};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state) {
        if (!ok || !spawn()) {
            ok = false;
            state.SkipWithError(failure);
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    rusage after {};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    const double children = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                            seconds(before.ru_stime);
    state.counters["child_cpu_s"] = benchmark::Counter(children, benchmark::Counter::kAvgIterations);
}

// range(0): printers on the machine. The whole process: start, list, exit.
void BM_KwhostPrinters(benchmark::State& state) {
    const std::string root = PrintersMachine(static_cast<int>(state.range(0)));
    RunPerIteration(state, KWBENCH_KWHOST, root, [](size_t) { return std::vector<std::string> {"printers"}; },
                          "kwhost printers failed");
}
BENCHMARK(BM_KwhostPrinters)->Arg(kPrinterCounts[0])->Arg(kPrinterCounts[1])->Unit(benchmark::kMillisecond);

// A machine root of its own named `name` with the sample printers alone (the printers added to
// the others share the sample's driver under a record of their own).
std::string SampleMachine(const std::string& name) {
    const std::string root = g_root + "/" + name;
    const std::string previous = KwPlat::GetMachineRoot();
    KwPlat::SetMachineRoot(root);
    EnsureSamplePrinters(KWPF_MODELS_DIR);
    KwPlat::SetMachineRoot(previous);
    return root;
}

// `kwhost set` with one change on the sample PostScript printer, each run the other of two
// values, as a process of its own: start, the change through the constraint engine, the
// settings stores and the DEVMODE file it writes, exit.
void BM_KwhostSet(benchmark::State& state) {
    const std::string root = SampleMachine("set");
    const std::string file = g_root + "/set.dm";
    RunPerIteration(
        state, KWBENCH_KWHOST, root,
        [&file](size_t run) {
            return std::vector<std::string> {"set", "KW-MF4500 PS", run % 2 ? "OutputColor=Color" : "OutputColor=Gray",
                                             "-o", file};
        },
        "kwhost set failed");
}
BENCHMARK(BM_KwhostSet)->Unit(benchmark::kMillisecond);

// The whole-process print: range(0) 1 with the rendering plug-in, 0 with the core alone
// (--no-render-plugin); a 20-page text file printed by `kwhost print` into a job file, a process
// a run: start, the libraries, the DEVMODE, the document events, the rendering, exit.
void BM_KwhostPrint(benchmark::State& state) {
    const std::string root = SampleMachine("print");
    const std::string text = TextFile(kProcessPages);
    const std::string job = g_root + "/print.prn";
    const bool plugin = state.range(0) == 1;
    RunPerIteration(
        state, KWBENCH_KWHOST, root,
        [&](size_t) {
            std::vector<std::string> args {"print", "KW-MF4500 PS", text, "-j", job};
            if (plugin) {
                args.insert(args.end(), {"--render-plugin", KWBENCH_RENDER_PLUGIN});
            } else {
                args.push_back("--no-render-plugin");
            }
            return args;
        },
        "kwhost print failed", true);
}
BENCHMARK(BM_KwhostPrint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same two prints paired: each iteration runs both, one after the other (which goes first
// alternates), and the ratio is taken of each pair's CPU times, so that a change of the
// machine's load between them shifts both sides of a pair alike. Each child's own user and
// system time is read as it ends.
struct PrintPair {
    double core = 0;
    double plugin = 0;
    double coreWall = 0;
    double pluginWall = 0;
};
std::vector<PrintPair> g_printPairs;
void BM_KwhostPrintPaired(benchmark::State& state) {
    const std::string root = SampleMachine("print");
    const std::string text = TextFile(kProcessPages);
    const std::string job = g_root + "/print.prn";
    const std::string variable = "KWPF_MACHINE_ROOT=" + root;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KWPF_MACHINE_ROOT=", 0) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = KWBENCH_KWHOST;
    // One child: its CPU seconds (negative when it failed) and its wall seconds.
    const auto run = [&](bool plugin, double& wall) {
        std::vector<std::string> args {program, "print", "KW-MF4500 PS", text, "-j", job};
        if (plugin) {
            args.insert(args.end(), {"--render-plugin", KWBENCH_RENDER_PLUGIN});
        } else {
            args.push_back("--no-render-plugin");
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        rusage usage {};
        const auto started = std::chrono::steady_clock::now();
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0 ||
            wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return -1.0;
        }
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    };
    // The first run of a fresh machine root does once what later runs find done.
    double unused = 0;
    bool ok = run(true, unused) >= 0;
    size_t pairs = 0;
    for (auto _ : state) {
        PrintPair pair;
        const bool coreFirst = pairs++ % 2 == 0;
        if (coreFirst) pair.core = run(false, pair.coreWall);
        pair.plugin = ok ? run(true, pair.pluginWall) : -1;
        if (!coreFirst) pair.core = run(false, pair.coreWall);
        if (!ok || pair.core < 0 || pair.plugin < 0) {
            state.SkipWithError("kwhost print failed");
            break;
        }
        g_printPairs.push_back(pair);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_KwhostPrintPaired)->Iterations(15)->Unit(benchmark::kMillisecond);

// The floors under the whole-process print. A bare process start: a program that does nothing.
void BM_BareProcess(benchmark::State& state) {
    RunPerIteration(state, "/bin/true", g_root, [](size_t) { return std::vector<std::string> {}; },
                    "/bin/true failed");
}
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond);

// Loading the rendering plug-in library alone, as the core loads it, in a process that does
// nothing else: this program started again with kLoadOnly, range(0) 1 loading the library, 0
// not (the difference is the load).
constexpr const char* kLoadOnly = "--kwbench-load-only";
void BM_RenderPluginLoad(benchmark::State& state) {
    const std::string root = SampleMachine("print");
    const bool load = state.range(0) == 1;
    RunPerIteration(
        state, "/proc/self/exe", root,
        [load](size_t) {
            return std::vector<std::string> {kLoadOnly, load ? KWBENCH_RENDER_PLUGIN : ""};
        },
        "the rendering plug-in does not load");
}
BENCHMARK(BM_RenderPluginLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The child of BM_RenderPluginLoad: installs the library in the driver folder as `kwhost print`
// does and loads it through the platform; 0 when it loaded (or nothing was asked).
int LoadOnly(const std::string& library) {
    if (library.empty()) return 0;
    const std::u16string path = KwPlat::GetDriverFolder() + u"kwrndplug.dll";
    std::error_code ec;
    const fs::path target = KwPlat::MapPath(path);
    fs::create_directories(target.parent_path(), ec);
    InstallDriverFile(library, target.string(), InstallMode::LinkLibrary);
    return LoadLibraryW(path.c_str()) ? 0 : 1;
}

void Setup() {
    std::string root = (fs::temp_directory_path() / "kwpf-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) throw std::runtime_error("no temporary folder");
    g_root = root;
    KwPlat::SetMachineRoot(root + "/machine");
    EnsureSamplePrinters(KWPF_MODELS_DIR);
}

void Summary(const KwBench::RatioReporter& r) {
    const double merge = r.Seconds("BM_DevmodeMerge");
    KwBench::PrintRatio("DEVMODE merge through kwuiplug", merge * 1e6, "us", "<= 50us", merge >= 0 && merge <= 50e-6);
    if (merge >= 0) {
        const double cpu = r.CpuSeconds("BM_DevmodeMerge");
        KwBench::PrintCpuRatio(cpu * 1e6, "us", cpu <= 50e-6);
    }
    // Per page: the slope between the 1-page and the long job; per job: what remains of one page.
    double perPage[2] = {-1, -1}, perJob[2] = {-1, -1};
    double cpuPage[2] = {-1, -1}, cpuJob[2] = {-1, -1};
    // Each benchmark's median job over its repetitions; and per repetition, the plug-in's share
    // of the per-page cost from the runs of that repetition.
    std::vector<PrintRun> runs[2][2];
    size_t repetitions = SIZE_MAX;
    for (int plugin = 0; plugin < 2; ++plugin) {
        for (int job = 0; job < 2; ++job) {
            runs[plugin][job] = FinalPrintRuns("BM_Print/" + std::to_string(plugin) + "/" +
                                               std::to_string(job ? kManyPages : 1));
            repetitions = std::min(repetitions, runs[plugin][job].size());
        }
    }
    auto median = [&](int plugin, int job, double PrintRun::*field) {
        std::vector<double> values;
        for (const PrintRun& run : runs[plugin][job]) values.push_back(run.*field);
        return Median(values);
    };
    for (int plugin = 0; plugin < 2; ++plugin) {
        const double one = median(plugin, 0, &PrintRun::wall), many = median(plugin, 1, &PrintRun::wall);
        if (repetitions > 0 && repetitions != SIZE_MAX && one > 0 && many > 0) {
            perPage[plugin] = (many - one) / (kManyPages - 1);
            perJob[plugin] = one - perPage[plugin];
            const double cpuOne = median(plugin, 0, &PrintRun::cpu), cpuMany = median(plugin, 1, &PrintRun::cpu);
            cpuPage[plugin] = (cpuMany - cpuOne) / (kManyPages - 1);
            cpuJob[plugin] = cpuOne - cpuPage[plugin];
        }
    }
    if (perPage[0] > 0 && perPage[1] > 0) {
        std::printf("print per page: core alone %.3f ms, with the rendering plug-in %.3f ms\n", perPage[0] * 1e3,
                    perPage[1] * 1e3);
        std::printf("print per job:  core alone %.3f ms, with the rendering plug-in %.3f ms\n", perJob[0] * 1e3,
                    perJob[1] * 1e3);
        std::printf("in CPU time, per page: %.3f ms and %.3f ms; per job: %.3f ms and %.3f ms\n", cpuPage[0] * 1e3,
                    cpuPage[1] * 1e3, cpuJob[0] * 1e3, cpuJob[1] * 1e3);
        const double pageShare = (perPage[1] - perPage[0]) / perPage[0] * 100;
        KwBench::PrintRatio("rendering plug-in's cost per page", pageShare, "%", "<= 10%", pageShare <= 10, true);
        if (cpuPage[0] > 0) {
            const double cpuShare = (cpuPage[1] - cpuPage[0]) / cpuPage[0] * 100;
            KwBench::PrintCpuRatio(cpuShare, "%", cpuShare <= 10, true);
        }
        if (repetitions > 1) {
            double low = 1e300, high = -1e300;
            for (size_t i = 0; i < repetitions; ++i) {
                const auto page = [&](int plugin) {
                    return (runs[plugin][1][i].wall - runs[plugin][0][i].wall) / (kManyPages - 1);
                };
                const double share = (page(1) - page(0)) / page(0) * 100;
                low = std::min(low, share);
                high = std::max(high, share);
            }
            std::printf("  per page, each repetition alone: %.2f%% to %.2f%% (the lines above: medians of %zu)\n",
                        low, high, repetitions);
        }
        const double jobCost = (perJob[1] - perJob[0]) * 1e3;
        KwBench::PrintRatio("rendering plug-in's cost per job", jobCost, "ms", "<= 15ms", jobCost <= 15, true);
        const double cpuCost = (cpuJob[1] - cpuJob[0]) * 1e3;
        KwBench::PrintCpuRatio(cpuCost, "ms", cpuCost <= 15, true);
    }
    // The whole-process print, the goal in CPU time: the plug-in may add at most 30% to what the
    // core alone costs and at most 15 ms. Under it the floors, each with its share of what the
    // goal leaves the plug-in (the smaller of the two): above 100% no plug-in of that size can
    // meet the goal on this machine.
    if (!g_printPairs.empty()) {
        std::vector<double> ratios, wallRatios, cores, plugins;
        for (const PrintPair& pair : g_printPairs) {
            ratios.push_back(pair.plugin / pair.core);
            wallRatios.push_back(pair.pluginWall / pair.coreWall);
            cores.push_back(pair.core);
            plugins.push_back(pair.plugin);
        }
        const double ratio = Median(ratios);
        std::printf("\nkwhost print, %d pages, paired (a process each, both in every iteration): core alone %.2f ms of "
                    "CPU, with the rendering plug-in %.2f ms (medians of %zu pairs)\n",
                    kProcessPages, Median(cores) * 1e3, Median(plugins) * 1e3, g_printPairs.size());
        KwBench::PrintGoalHeading();
        KwBench::PrintGoal("kwhost print with the rendering plug-in / the core alone, paired",
                           Median(wallRatios), ratio, "x", "<= 1.3x", ratio <= 1.3);
        std::sort(ratios.begin(), ratios.end());
        std::printf("  the pairs' ratios: %.2fx to %.2fx, a quarter of them above %.2fx\n", ratios.front(),
                    ratios.back(), ratios[ratios.size() * 3 / 4]);
    }
    const double coreCpu = r.CpuSeconds("BM_KwhostPrint/0"), pluginCpu = r.CpuSeconds("BM_KwhostPrint/1");
    if (coreCpu > 0 && pluginCpu > 0) {
        const double coreWall = r.Seconds("BM_KwhostPrint/0"), pluginWall = r.Seconds("BM_KwhostPrint/1");
        const double ratio = pluginCpu / coreCpu, added = (pluginCpu - coreCpu) * 1e3;
        std::printf("\nkwhost print, %d pages, a process a run: core alone %.2f ms of CPU (%.2f ms wall), with the "
                    "rendering plug-in %.2f ms (%.2f ms)\n",
                    kProcessPages, coreCpu * 1e3, coreWall * 1e3, pluginCpu * 1e3, pluginWall * 1e3);
        KwBench::PrintGoalHeading();
        KwBench::PrintGoal("kwhost print with the rendering plug-in / the core alone", pluginWall / coreWall, ratio, "x",
                           "<= 1.3x", ratio <= 1.3);
        KwBench::PrintGoal("the rendering plug-in's cost per process", (pluginWall - coreWall) * 1e3,
                           std::max(added, 0.0), "ms", "<= 15ms", added <= 15);
        std::printf("whole-process goal (both lines): %s\n", ratio <= 1.3 && added <= 15 ? "met" : "NOT MET");
        const double leaves = std::min(coreCpu * 0.3 * 1e3, 15.0);
        const auto printFloor = [leaves](const char* what, double cpu, double wall) {
            if (cpu < 0) return;
            std::printf("floor: %-52s %7.2f ms of CPU (%.2f ms wall), %5.1f%% of the %.2f ms the goal leaves\n", what,
                        cpu * 1e3, wall * 1e3, cpu * 1e3 / leaves * 100, leaves);
        };
        printFloor("a bare process start (/bin/true)", r.CpuSeconds("BM_BareProcess"), r.Seconds("BM_BareProcess"));
        const double unloaded = r.CpuSeconds("BM_RenderPluginLoad/0"), loaded = r.CpuSeconds("BM_RenderPluginLoad/1");
        if (unloaded > 0 && loaded > 0) {
            printFloor("loading the rendering plug-in's library alone", std::max(loaded - unloaded, 0.0),
                  r.Seconds("BM_RenderPluginLoad/1") - r.Seconds("BM_RenderPluginLoad/0"));
        }
    }
    const double set = r.Seconds("BM_KwhostSet");
    if (set > 0) {
        std::printf("kwhost set, one change: %.1f ms a run, %.1f ms of CPU (one atomic write per changed store)\n",
                    set * 1e3, r.CpuSeconds("BM_KwhostSet") * 1e3);
    }
    const double few = r.Seconds("BM_KwhostPrinters/" + std::to_string(kPrinterCounts[0]));
    const double many = r.Seconds("BM_KwhostPrinters/" + std::to_string(kPrinterCounts[1]));
    if (few > 0 && many > 0) {
        KwBench::PrintRatio("kwhost printers, 1000 printers vs 12", many / few, "x", "<= 3x", many / few <= 3);
        const double cpu = r.CpuSeconds("BM_KwhostPrinters/" + std::to_string(kPrinterCounts[1])) /
                           r.CpuSeconds("BM_KwhostPrinters/" + std::to_string(kPrinterCounts[0]));
        KwBench::PrintCpuRatio(cpu, "x", cpu <= 3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kLoadOnly) return LoadOnly(argv[2]);
    Setup();
    const int result = KwBench::RunWithSummary(argc, argv, Summary);
    if (std::getenv("KWBENCH_KEEP")) {
        std::printf("machine roots kept in %s\n", g_root.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
    return result;
}
