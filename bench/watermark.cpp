// The page-start watermark program of a tiled text and of a tiled bitmap watermark: the painter
// through a PostScript print scope into the output buffer, as the print-time watermark is made
// for every page that gets one.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "minigdi/gdiscope.h"
#include "model/devicemodelmgr.h"
#include "watermark/wmpainter.h"

namespace {

using namespace Kwpf;

// Only the page description language is asked of the settings.
class PostScriptSettings : public CDeviceModelMgr {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        if (feature != "PDLKind") return E_FAIL;
        option = "PS";
        return S_OK;
    }
};

constexpr char16_t kLogo[] = u"C:\\bench\\logo.bmp";

// A machine root of its own with the sample's logo in it.
void PrepareMachine() {
    static bool done = false;
    if (done) return;
    const std::string root = (std::filesystem::temp_directory_path() / "kwbench_watermark").string();
    std::filesystem::create_directories(root);
    KwPlat::SetMachineRoot(root);
    const std::string target = KwPlat::MapPath(kLogo);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(std::string(KWBENCH_MODELS_DIR) + "/KW-MF4500/kwmf4500_logo.bmp", target,
                               std::filesystem::copy_options::overwrite_existing);
    done = true;
}

// One A4 page (at the display's 96 dots per inch) at 600 dots per inch.
size_t PageProgram(bool bitmap) {
    PostScriptSettings settings;
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    HDC hdc = CreateCompatibleDC(nullptr);
    CXSpooler buffer;
    buffer.Create();
    {
        CPrintDC dc(hdc, &settings, &devmode);
        dc.SetSpooler(&buffer);
        CGraphics scope(&dc);
        CWatermarkPainter painter(&scope, hdc, 794, 1123, RECT{0, 0, 794, 1123}, RECT{0, 0, 0, 0});
        WatermarkDesc& desc = painter.Desc();
        desc.type = bitmap ? WM_TYPE_BITMAP : WM_TYPE_TEXT;
        const std::u16string text = u"CONFIDENTIAL";
        std::copy(text.begin(), text.end(), desc.text);
        const std::u16string path = kLogo;
        std::copy(path.begin(), path.end(), desc.bitmap);
        desc.font.lfHeight = 36;
        desc.font.lfWeight = 700;
        desc.color = 0x808080;
        desc.density = 50;
        desc.scale = 100;
        desc.angle = 45;
        desc.border = WM_BORDER_SQUARE;
        desc.repeatOnWholePage = true;
        painter.SetTransparent(true);
        if (bitmap) {
            painter.DrawBitmap();
        } else {
            painter.DrawText();
        }
    }
    DeleteDC(hdc);
    return buffer.Used();
}

// Argument 0: a tiled text watermark; 1: a tiled bitmap watermark.
void BM_TiledPage(benchmark::State& state) {
    PrepareMachine();
    size_t bytes = 0;
    for (auto _ : state) bytes = PageProgram(state.range(0) == 1);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TiledPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
