// What painting a window tree put where: while a record is open, the drawing layer notes each
// line of text and each picture drawn on a window's context, and the standard controls note what
// their views could not show. The layout check (window/layoutcheck.cpp) reads the record.
// Coordinates are pixels of the top-level window's picture.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace KwPlatInternal {

struct PaintedText {
    HWND window = nullptr;     // the window whose context drew it
    std::u16string text;       // as shown: mnemonic marks taken out, an ellipsis put in
    RECT box{};                // the line's cell
    bool cut = false;          // part of the cell lies where the context may not draw
    bool shortened = false;    // DrawTextW ended the line with an ellipsis to fit it
    COLORREF color = 0;
    bool inItem = false;       // drawn by the owner of an owner-drawn item, into `item`
    RECT item{};
};

struct PaintedPicture {
    HWND window = nullptr;
    RECT box{};                // where the whole picture goes (before any clipping)
    bool icon = false;         // an icon or an image-list picture rather than a bitmap copied
    bool plain = false;        // a bitmap of one colour inside its edge: a placeholder
    bool inItem = false;
    RECT item{};
};

// A list, tree, list view or tab control's own account of what it could not show.
struct PaintedView {
    HWND window = nullptr;
    bool rowsBeyond = false;       // rows below or above the view
    bool verticalBar = false;      // a vertical scroll bar was drawn
    bool columnsBeyond = false;    // text or columns past the right edge
    bool horizontalBar = false;
    bool tabsBeyond = false;       // tabs not drawn whole (a tab control)
    bool tabArrows = false;        // the arrows that scroll the tabs were drawn
    bool selectionHidden = false;  // the selected item or tab is not in view
};

struct PaintRecord {
    std::vector<PaintedText> texts;
    std::vector<PaintedPicture> pictures;
    std::vector<PaintedView> views;
};

// Opens a record (dropping one left open) and takes it back; nothing is noted while none is open.
void StartPaintRecord();
PaintRecord StopPaintRecord();
bool PaintRecording();

// Called by the drawing layer with the lock held (coordinates already in picture pixels).
void NotePaintedText(PaintedText text);
void NotePaintedPicture(PaintedPicture picture);
// Called by the controls as they paint.
void NotePaintedView(const PaintedView& view);

// DrawTextW tells the text runs it makes that it shortened the line.
void SetDrawTextShortened(bool shortened);
bool DrawTextShortened();

// While an owner draws one item of a control (WM_DRAWITEM), what is drawn belongs to the item:
// its rectangle in the context's device units.
class OwnerDrawnItem {
public:
    OwnerDrawnItem(HDC hdc, const RECT& item);
    ~OwnerDrawnItem();
    OwnerDrawnItem(const OwnerDrawnItem&) = delete;
    OwnerDrawnItem& operator=(const OwnerDrawnItem&) = delete;

private:
    bool had_ = false;
    RECT previous_{};
};
// The item being drawn, in picture pixels; false when none.
bool CurrentOwnerDrawnItem(RECT& item);

}  // namespace KwPlatInternal
