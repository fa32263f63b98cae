// The record of what painting put where (see paintrecord.h).
#include "gdi/paintrecord.h"

#include "gdi/gdi_internal.h"

#include <mutex>
#include <optional>
#include <utility>

namespace KwPlatInternal {

namespace {

// Keeps one process-wide recorder, guarded by the GDI lock, that gathers painted texts, pictures
// and views between a start and a stop. Notes arriving while no record is open are dropped. The
// shortened flag and the current item live outside the record, so starting or stopping one leaves
// them as they are.
struct Recorder {
    std::optional<PaintRecord> open;
    bool shortened = false;
    bool inItem = false;
    RECT item{};
};

Recorder& TheRecorder() {
    // Allocated once and never deleted, so painting during static destruction still finds it.
    static Recorder* recorder = new Recorder;
    return *recorder;
}

}  // namespace

void StartPaintRecord() {
    // The lock is recursive, so a thread already holding it can enter here again.
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    TheRecorder().open.emplace();
}

PaintRecord StopPaintRecord() {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    Recorder& r = TheRecorder();
    PaintRecord out = r.open ? std::move(*r.open) : PaintRecord{};
    // A moved-from optional still holds a value; without the reset, recording would seem to go on.
    r.open.reset();
    return out;
}

bool PaintRecording() {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    return TheRecorder().open.has_value();
}

void NotePaintedText(PaintedText text) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    Recorder& r = TheRecorder();
    if (!r.open) return;
    // Overwrites whatever item fields the caller filled in.
    text.inItem = r.inItem;
    text.item = r.item;
    r.open->texts.push_back(std::move(text));
}

void NotePaintedPicture(PaintedPicture picture) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    Recorder& r = TheRecorder();
    if (!r.open) return;
    picture.inItem = r.inItem;
    picture.item = r.item;
    r.open->pictures.push_back(picture);
}

void NotePaintedView(const PaintedView& view) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    Recorder& r = TheRecorder();
    if (r.open) r.open->views.push_back(view);
}

void SetDrawTextShortened(bool shortened) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    TheRecorder().shortened = shortened;
}

bool DrawTextShortened() {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    return TheRecorder().shortened;
}

OwnerDrawnItem::OwnerDrawnItem(HDC hdc, const RECT& item) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    Recorder& r = TheRecorder();
    // Saved so that nested items, destroyed in reverse order, each give back the outer one.
    had_ = r.inItem;
    previous_ = r.item;
    RECT placed = item;
    if (DcState* dc = FindDc(hdc)) {
        double l, t, rr, b;
        LogicalToDevice(dc->attr, item.left, item.top, l, t);
        LogicalToDevice(dc->attr, item.right, item.bottom, rr, b);
        // If the mapping leaves corner (5, 5) unchanged and the origin is (100, 40), it lands at
        // (105, 45).
        placed = RECT{Round(l) + dc->origin.x, Round(t) + dc->origin.y, Round(rr) + dc->origin.x, Round(b) + dc->origin.y};
    }
    r.inItem = true;
    r.item = placed;
}

OwnerDrawnItem::~OwnerDrawnItem() {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    Recorder& r = TheRecorder();
    r.inItem = had_;
    r.item = previous_;
}

bool CurrentOwnerDrawnItem(RECT& item) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    const Recorder& r = TheRecorder();
    // With no current item, the caller's rectangle stays untouched.
    if (r.inItem) item = r.item;
    return r.inItem;
}

}  // namespace KwPlatInternal
