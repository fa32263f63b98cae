// The time to produce a multi-page print job through the stand-in PostScript core: the whole
// job (device context, document, pages, end, spool file), with the core alone and with the
// rendering plug-in loaded.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/pscore.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "testmachine.h"

namespace {

constexpr const char16_t* kPrinter = u"Bench PS";
constexpr int kLinesPerPage = 60;

std::vector<std::vector<std::string>> Pages(int count) {
    std::vector<std::vector<std::string>> pages(count);
    for (int p = 0; p < count; ++p) {
        for (int l = 0; l < kLinesPerPage; ++l) {
            pages[p].push_back("Page " + std::to_string(p + 1) + ", line " + std::to_string(l + 1) +
                               ": The quick brown fox (jumps) over the lazy dog.");
        }
    }
    return pages;
}

// First argument 0: the core alone; 1: with the rendering plug-in. Second: the pages of the job
// (two lengths tell the plug-in's cost per job from its cost per page).
void BM_PrintTextJob(benchmark::State& state) {
    KwTest::ScopedMachine machine;
    if (!KwTest::InstallSamplePSPrinter(kPrinter)) {
        state.SkipWithError("cannot install the sample PostScript printer");
        return;
    }
    KwPlat::PSCoreSetup setup;
    setup.printerName = kPrinter;
    setup.ppdPath = KwTest::SamplePPDPath();
    if (state.range(0) == 1) {
        setup.renderPluginPath = KwPlat::GetDriverFolder() + u"kwrndplug.dll";
        std::error_code ec;
        std::filesystem::copy_file(KWBENCH_RENDER_PLUGIN, KwPlat::MapPath(setup.renderPluginPath),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            state.SkipWithError("cannot install the rendering plug-in");
            return;
        }
    }
    const auto pages = Pages(static_cast<int>(state.range(1)));
    size_t bytes = 0;
    for (auto _ : state) {
        DWORD jobId = 0;
        if (FAILED(KwPlat::PrintTextJob(setup, u"Bench", pages, std::string(), &jobId))) {
            state.SkipWithError("the job failed");
            break;
        }
        state.PauseTiming();
        const std::string spool = KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, jobId));
        std::error_code ec;
        bytes = std::filesystem::file_size(spool, ec);
        std::filesystem::remove(spool, ec);
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["job bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PrintTextJob)->ArgsProduct({{0, 1}, {20, 200}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
