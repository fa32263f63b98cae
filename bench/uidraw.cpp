// Painting a whole property-sheet page of the sample device (the Advanced page, its controls in
// their plain look, text through FreeType) into a picture, and the same page written as a PNG:
// what a test or `kwhost --png` pays per picture.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "testmachine.h"

namespace {

INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The sample's dialog library in a machine root of its own, and the page made from it.
class Page {
public:
    Page() {
        for (const char* name : {"kwmf4500ui.dll", "kwmf4500_advanced.dlg", "kwmf4500_paper.dlg"}) {
            KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\") + "/" + name,
                                  KwTest::ReadHostFile(KwTest::ModelPath(std::string("KW-MF4500/") + name)));
        }
        module_ = LoadLibraryExW(u"C:\\Drivers\\kwmf4500ui.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A page is a child of its property sheet.
        sheet_ = CreateWindowExW(0, u"#32770", u"Printing Preferences", WS_POPUP | WS_VISIBLE, 0, 0, 440, 480,
                                 nullptr, nullptr, nullptr, nullptr);
        if (module_ && sheet_) page_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(1100), sheet_, PageProc, 0);
        if (page_) ShowWindow(page_, SW_SHOW);
    }
    ~Page() {
        if (sheet_) DestroyWindow(sheet_);
        if (module_) FreeLibrary(module_);
    }
    HWND hwnd() const { return page_; }

private:
    KwTest::ScopedMachine machine_;
    HMODULE module_ = nullptr;
    HWND sheet_ = nullptr;
    HWND page_ = nullptr;
};

void BM_RenderPropertyPage(benchmark::State& state) {
    Page page;
    if (!page.hwnd()) {
        state.SkipWithError("the sample page did not open");
        return;
    }
    KwPlat::WindowPicture picture;
    for (auto _ : state) {
        KwPlat::RenderWindow(page.hwnd(), picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.counters["pixels"] = static_cast<double>(picture.pixels.size());
}
BENCHMARK(BM_RenderPropertyPage)->Unit(benchmark::kMillisecond);

void BM_RenderPropertyPageToPng(benchmark::State& state) {
    Page page;
    if (!page.hwnd()) {
        state.SkipWithError("the sample page did not open");
        return;
    }
    const std::string file = KwPlat::MapPath(u"C:\\page.png");
    for (auto _ : state) KwPlat::SaveWindowPng(page.hwnd(), file);
}
BENCHMARK(BM_RenderPropertyPageToPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
