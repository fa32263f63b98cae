// The finishing preview: a picture composed of bitmap layers that shows the sheet in its
// orientation, the page images of the N-up choice, duplex shading, staple and punch marks, the
// poster, booklet and perfect-binding arrangements, and a strip of six icons (orientation,
// collate, special pages, overlays, mixed-size originals, folding). Which bitmap goes where is
// chosen from a state record read from the settings; the picture is redrawn only when that
// record changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "controls/ctlbitmap.h"

namespace Kwpf {

class CFinishingBitmapTT;
class IDataMgr;

// What the preview shows, read from the settings; compared byte for byte (the reader zeroes
// every byte first).
struct FinishingPreviewState {
    uint16_t nupOrientation;      // 0 auto, 1 portrait, 2 landscape
    uint16_t orientation;         // 1 portrait, 2 landscape
    uint16_t sheetOrientation;    // 1 portrait, 2 landscape
    uint32_t collate;
    uint16_t duplex;              // 1 one-sided, 2 long edge, 3 short edge
    uint16_t monochrome;
    uint32_t transparencySeparators;
    uint16_t nup;                 // 1, 2, 4, 8, 9, 16 or 32
    uint16_t imageOrder;          // 2-up: 0 to 2; otherwise 3 to 6
    uint32_t outlines;
    uint16_t pageLayout;          // 0 normal, 1 poster, 2 booklet
    uint16_t posterMode;          // rows times 256 plus columns
    uint32_t posterCropMarks;
    uint8_t watermark;
    uint16_t stapleCode;          // 0 to 15
    uint16_t punchCode;           // 0 to 5
    uint16_t bindEdge;
    uint8_t subsets;              // 0 none, 1 auto, 2 custom
    uint8_t imageRotation;        // 0 off, 1 landscape, 2 portrait, 3 all
    uint8_t transparencyPrint;
    uint8_t punchHoles;           // 0 two, 1 four, 2 three
    uint32_t foldAndStaple;
    uint8_t bannerSheet;          // 2 none, 1 at the start, 0 otherwise
    uint16_t frontCover;
    uint32_t printOnFrontCover;
    uint16_t backCover;
    uint16_t separators;
    uint8_t formOverlay;
    uint32_t mixedSize;
    uint8_t foldCode;             // 0 to 7
    uint8_t zFoldHalfSheet;
    uint8_t foldOutside;
    uint32_t headerFooter;
    uint32_t perfectBinding;
    uint8_t bindingPosition;      // 0 left, 1 top, 2 right
    uint8_t coverPrinting;        // 0 none, 1 front, 2 back, 3 both
};

// Reads the state; false without a data manager or a device model manager.
bool ReadFinishingPreviewState(IDataMgr* dataMgr, FinishingPreviewState& state);

// Appends the layers of the state: the page-layout stage, then (when it succeeds) the six
// icons. The layer's fourth number is the row's kind. False when the page-layout stage fails,
// else the result of the last icon.
bool BuildFinishingLayers(const FinishingPreviewState& state, const std::string& pdlKind,
                          std::vector<CBitmapLayer>& layers);

// The colour that shows the background pattern wherever the canvas holds it.
constexpr COLORREF kFinishingColourKey = 0xFF00FF;
// The background pattern's bitmap.
constexpr int kFinishingBackgroundBitmap = 24257;

class CFinishingBitmap : public CBitmapCtrl {
public:
    CFinishingBitmap(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CFinishingBitmap() override;

    bool Initialize(CToolTip* toolTip) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    void MoveTo(const RECT& rect) override;
    void OnInitImage() override;
    bool BuildMixedLayers() override;
    bool PrepareCanvas(HDC dc, int width, int height) override;
    bool IsImageMixed() override;
    void BlitImage(HDC target, int targetWidth, int targetHeight, HDC source, int sourceWidth,
                   int sourceHeight) override;

    // A fresh state; null when it cannot be read. The caller deletes it.
    virtual FinishingPreviewState* ReadPreviewState();

    const FinishingPreviewState* GetPreviewState() const { return m_state; }
    const std::string& GetPdlKind() const { return m_pdlKind; }

protected:
    // The scales from the picture's own pixels to the client size.
    void SetScales(double width, double height);

    std::string m_pdlKind;
    // The picture's own size in pixels, which the scales map onto the client area.
    double m_pictureWidth = 203.0;
    double m_pictureHeight = 132.0;
    FinishingPreviewState* m_state = nullptr;
    CFinishingBitmapTT* m_toolTips = nullptr;
};

}  // namespace Kwpf
