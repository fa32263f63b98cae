// Description parsing and compiling, loading the compiled image, and libcups' PPD reader on a
// PPD of the same size, for comparison.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "description/dxdimage.h"
#include "description/dxdtree.h"

#ifdef KWPF_HAVE_CUPS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#endif

namespace {

constexpr size_t kTargetSize = 5u << 20;  // 5 MB of text
const char16_t kDescription[] = u"C:\\bench\\model.dxd";
const char16_t kCache[] = u"C:\\bench\\model.dxdc";

std::string g_root;
size_t g_textSize = 0;
size_t g_imageSize = 0;
size_t g_ppdSize = 0;
std::string g_ppdPath;

void WriteHost(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A description shaped like a real one: features with options and nested blocks, quoted
// PostScript snippets, defaults, constraint arrays and a layout tree.
std::string MakeDescription() {
    std::string t;
    t.reserve(kTargetSize + 65536);
    t += "*% Generated description for the benchmark.\n#DEFINE TRAY1 Tray1\n*RegSubKey: \"Kawa Print\\Bench\"\n";
    int f = 0;
    while (t.size() < kTargetSize * 7 / 10) {
        const std::string feature = "Feature" + std::to_string(f);
        t += "*Feature: " + feature + "\n{\n    *Name: " + std::to_string(1000 + f % 4000) +
             "\n    *OEMDataType: DEVMODE\n    *UIType: PickOne\n";
        for (int o = 0; o < 16; ++o) {
            const std::string option = "Option" + std::to_string(o);
            t += "    *Option: " + option + "\n    {\n        *Name: " + std::to_string(2000 + (f * 16 + o) % 3000) +
                 "\n        *PSCode: \"<< /" + feature.substr(0, 8) + std::to_string(f % 300) + " (" + option +
                 ") >> setpagedevice %% set\"\n        *PJL: @PJL SET " + option + "\n    }\n";
        }
        t += "    *DefaultOption: Option0\n}\n";
        ++f;
    }
    int c = 0;
    while (t.size() < kTargetSize * 85 / 100) {
        t += "*ConstraintsArray: Rules" + std::to_string(c / 200) + "\n{\n";
        for (int i = 0; i < 200; ++i, ++c) {
            t += "    *Constraint: LIST(Feature" + std::to_string(c % f) + ".Option" + std::to_string(c % 16) +
                 ", DIMOUT, Feature" + std::to_string((c * 7) % f) + ".Option" + std::to_string((c / 16) % 16) + ")\n";
        }
        t += "}\n";
    }
    int tab = 0;
    while (t.size() < kTargetSize) {
        t += "*LayoutHierarchy: DOCPROP" + std::to_string(tab / 20) + "\n{\n";
        for (int i = 0; i < 20; ++i, ++tab) {
            t += "    *Tab: Tab" + std::to_string(tab) + "\n    {\n        *Name: " + std::to_string(3000 + tab % 500) + "\n";
            for (int k = 0; k < 8; ++k) {
                t += "        *ComboBox: Feature" + std::to_string((tab * 8 + k) % f) + "\n        {\n" +
                     "            *Position: " + std::to_string(10 + k) + "," + std::to_string(20 * k) +
                     "\n            *Help: \"Choose %\"the%\" value\"\n        }\n";
            }
            t += "    }\n";
        }
        t += "}\n";
    }
    return t;
}

std::string MakePpd() {
    std::string t;
    t.reserve(kTargetSize + 65536);
    t += "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Kawa\"\n*Product: \"(Bench)\"\n"
         "*ModelName: \"Kawa Bench\"\n*ShortNickName: \"Kawa Bench\"\n*NickName: \"Kawa Bench\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: CMYK\n"
         "*FileSystem: False\n*Throughput: \"40\"\n*TTRasterizer: Type42\n";
    int f = 0;
    while (t.size() < kTargetSize * 85 / 100) {
        const std::string feature = "Feature" + std::to_string(f);
        t += "*OpenUI *" + feature + "/Feature " + std::to_string(f) + ": PickOne\n*OrderDependency: 20 AnySetup *" +
             feature + "\n*Default" + feature + ": Option0\n";
        for (int o = 0; o < 16; ++o) {
            const std::string option = "Option" + std::to_string(o);
            t += "*" + feature + " " + option + "/Option " + std::to_string(o) + ": \"<< /" + feature.substr(0, 8) +
                 std::to_string(f % 300) + " (" + option + ") >> setpagedevice\"\n*End\n";
        }
        t += "*CloseUI: *" + feature + "\n";
        ++f;
    }
    int c = 0;
    while (t.size() < kTargetSize) {
        t += "*UIConstraints: *Feature" + std::to_string(c % f) + " Option" + std::to_string(c % 16) + " *Feature" +
             std::to_string((c * 7) % f) + " Option" + std::to_string((c / 16) % 16) + "\n";
        ++c;
    }
    return t;
}

void Setup() {
    std::string root = (std::filesystem::temp_directory_path() / "kwpf-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        throw std::runtime_error("no temporary folder");
    }
    g_root = root;
    KwPlat::SetMachineRoot(root);
    const std::string text = MakeDescription();
    g_textSize = text.size();
    WriteHost(KwPlat::MapPath(kDescription), text);
    Kwpf::CDxdTree tree(kDescription);
    Kwpf::CDxdImage image;
    image.BuildFromTree(tree);
    if (!image.WriteCacheFile(kCache, 1)) {
        throw std::runtime_error("cannot write the cache");
    }
    g_imageSize = image.GetHeader()->totalSize;
    const std::string ppd = MakePpd();
    g_ppdSize = ppd.size();
    g_ppdPath = root + "/bench.ppd";
    WriteHost(g_ppdPath, ppd);
}

void BM_ParseAndCompile(benchmark::State& state) {
    for (auto _ : state) {
        Kwpf::CDxdTree tree(kDescription);
        Kwpf::CDxdImage image;
        image.BuildFromTree(tree);
        benchmark::DoNotOptimize(image.GetNodeCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_textSize));
    state.counters["text_bytes"] = static_cast<double>(g_textSize);
}
BENCHMARK(BM_ParseAndCompile)->Unit(benchmark::kMillisecond);

// Bytes counted are those of the text the image was compiled from, so the rates compare.
void BM_LoadImage(benchmark::State& state) {
    for (auto _ : state) {
        Kwpf::CDxdImage image;
        if (!image.LoadFile(kCache)) {
            state.SkipWithError("cache does not load");
            break;
        }
        benchmark::DoNotOptimize(image.GetNodeCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_textSize));
    state.counters["image_bytes"] = static_cast<double>(g_imageSize);
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

#ifdef KWPF_HAVE_CUPS
void BM_CupsPpdOpenFile(benchmark::State& state) {
    for (auto _ : state) {
        ppd_file_t* ppd = ppdOpenFile(g_ppdPath.c_str());
        if (!ppd) {
            state.SkipWithError("libcups cannot read the PPD");
            break;
        }
        benchmark::DoNotOptimize(ppd->num_groups);
        ppdClose(ppd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_ppdSize));
    state.counters["ppd_bytes"] = static_cast<double>(g_ppdSize);
}
BENCHMARK(BM_CupsPpdOpenFile)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return 0;
}
