// The watermark editor's preview over the sample printer: one step of a drag of the watermark
// (the mouse moved with the button held, the messages it posts handled and the preview painted),
// and a full repaint of the preview. The editor runs modally for a new text watermark; the
// scripted user drags and repaints in turn, then cancels it.
#include <benchmark/benchmark.h>
#include <kwplat/control.h>
#include <kwplat/drag.h>
#include <kwplat/user.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "benchprinter.h"
#include "dialogs/dspdlg.h"

namespace {

constexpr int kPreview = 41050;
const char16_t kPrinter[] = u"KW Bench Watermark Editor";

// Opens the editor and runs `measure` over its preview while the editor waits for the user.
void RunInEditor(benchmark::State& state, const std::function<void(HWND dialog, HWND preview)>& measure) {
    KwBench::SamplePrinter sample;
    if (!sample.Open(kPrinter, true)) {
        state.SkipWithError("the sample printer did not open");
        return;
    }
    sample.Data()->SetOptionString("IsNewWatermark", "True");
    bool ran = false;
    KwPlat::QueueAction([&] {
        HWND dialog = KwPlat::TopWindow();
        HWND preview = dialog ? GetDlgItem(dialog, kPreview) : nullptr;
        if (preview) {
            measure(dialog, preview);
            ran = true;
        }
        KwPlat::PressCancel(dialog);
    });
    std::unique_ptr<Kwpf::CDspDlg> dialog(
        Kwpf::CDspCreator::CreateDlg(sample.Host(), sample.Data(), 1, "DLG_D026_EditWatermark"));
    if (dialog) dialog->Open();
    KwPlat::ClearActions();
    if (!ran) state.SkipWithError("the watermark editor did not open");
}

void BM_WatermarkEditorDragStep(benchmark::State& state) {
    RunInEditor(state, [&](HWND dialog, HWND preview) {
        // The drag moves the picture the preview made when it was last painted.
        UpdateWindow(dialog);
        RECT box{};
        GetClientRect(preview, &box);
        const int x = box.right / 2, y = box.bottom / 2;
        KwPlat::BeginDrag(preview, x, y);
        KwPlat::DrainMessages();
        int step = 0;
        for (auto _ : state) {
            // Back and forth, so that every step moves the watermark.
            const int offset = (step++ % 2) ? 6 : -6;
            KwPlat::DragTo(preview, x + offset, y + offset);
            KwPlat::DrainMessages();
            UpdateWindow(preview);
        }
        KwPlat::EndDrag(preview, x, y);
        KwPlat::DrainMessages();
    });
}
BENCHMARK(BM_WatermarkEditorDragStep)->Unit(benchmark::kMicrosecond);

void BM_WatermarkEditorPreviewRepaint(benchmark::State& state) {
    RunInEditor(state, [&](HWND, HWND preview) {
        for (auto _ : state) {
            InvalidateRect(preview, nullptr, TRUE);
            UpdateWindow(preview);
        }
    });
}
BENCHMARK(BM_WatermarkEditorPreviewRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
