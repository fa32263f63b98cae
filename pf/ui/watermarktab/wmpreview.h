// The watermark preview: the current watermark on a small picture of the preview paper, with the
// user's margins cleared. On the watermark tab it only shows; in the watermark editor it also
// marks the watermark's anchor and offset and lets the user drag the watermark to a new offset.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctlbitmap.h"

namespace Kwpf {

class GDIInfo;
class CWatermarkPainter;

class CBitmapCtrl_WatermarkPreview : public CBitmapCtrl {
public:
    CBitmapCtrl_WatermarkPreview(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CBitmapCtrl_WatermarkPreview() override;

    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT WindowProc(CMsgInfo& msg) override;
    LRESULT OnPaint() override;

    // Where the paper picture lies in the control and the canvas it is made from (tests).
    struct Geometry {
        int x0 = 0, y0 = 0, w = 0, h = 0;
        RECT page{};       // (0, 0, Wp, Hp)
        RECT printable{};  // iL, iT, iR, iB
        RECT margins{};    // the user's margins on the canvas
        float scale = 1.0f;
    };
    Geometry GetGeometry() const;

private:
    bool IsTabPreview() const;
    bool Is(const char* setting, const char* value) const;
    int ToPixelsX(int micrometres) const;
    int ToPixelsY(int micrometres) const;

    bool PreparePaper();
    RECT GetPreviewMargins();
    bool GetImageableArea(const std::string& paper, RECT& area);
    bool GetPrintableOrigin(const std::string& paper, POINT& origin);
    bool GetCustomPrintableOrigin(POINT& origin);
    static bool ParseOriginPair(const std::string& text, POINT& origin);
    void RenderDragImage();
    void DrawMarginsAndMarks(CWatermarkPainter* painter);
    void DrawFrame();
    void ComposePreview();
    bool CursorToContent(bool press, int& px, int& py);
    void DragMark(bool press);
    void ReleaseSurfaces();
    void SetupPainter(CWatermarkPainter& painter) const;

    HDC m_pictureDC = nullptr;
    HBITMAP m_pictureBitmap = nullptr;
    HGDIOBJ m_pictureOld = nullptr;
    HDC m_backgroundDC = nullptr;
    HBITMAP m_backgroundBitmap = nullptr;
    HGDIOBJ m_backgroundOld = nullptr;
    bool m_dragging = false;
    // Canvas, shadow, paper, drag picture.
    HDC m_surfaceDC[4] = {};
    HBITMAP m_surfaceBitmap[4] = {};
    HGDIOBJ m_surfaceOld[4] = {};
    int m_x0 = 0, m_y0 = 0, m_w = 0, m_h = 0;
    RECT m_page{};
    int m_iL = 0, m_iT = 0, m_iR = 0, m_iB = 0;
    HBRUSH m_whiteBrush = nullptr;
    HBRUSH m_backgroundBrush = nullptr;
    std::string m_paperName;
    std::string m_orientation;
    bool m_rebuild = true;
    GDIInfo* m_screen = nullptr;
    int m_ox = 0, m_oy = 0;
    int m_pL = 0, m_pT = 0, m_pR = 0, m_pB = 0;
    int m_mL = 0, m_mT = 0, m_mR = 0, m_mB = 0;
    RECT m_markSize{};
    bool m_startedOutside = false;
    float m_scale = 1.0f;
};

}  // namespace Kwpf
