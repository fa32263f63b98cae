// Picture controls: a static window that shows the bitmap the description names for the bound
// feature's current option (or a composite of layers), scaled to the screen and drawn with
// magenta as the transparent colour; and the clickable variants.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "controls/ctrlbase.h"

namespace Kwpf {

// One bitmap of a picture, at an offset in unscaled bitmap pixels.
struct CBitmapLayer {
    int id = 0;
    int x = 0;
    int y = 0;
    int shown = 1;
};

// What drawing one layer with its transparent colour takes.
struct CTransparentDraw {
    HDC image = nullptr;
    HBITMAP imageBitmap = nullptr;
    HDC mask = nullptr;
    HBITMAP maskBitmap = nullptr;
    int width = 0;
    int height = 0;
};

class CBitmapCtrl : public CCtrlBase {
public:
    CBitmapCtrl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CBitmapCtrl() override;

    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;

    virtual void MoveTo(const RECT& rect);
    virtual LRESULT WindowProc(CMsgInfo& msg);
    virtual LRESULT OnPaint();
    virtual void GetImageRect(RECT& rect);
    virtual bool Redraw();
    virtual bool NeedsRedraw(int mask, bool valueChanged);
    virtual bool PrepareTransparentBitmap(HMODULE module, int bitmapId, CTransparentDraw& draw);
    virtual void ReleaseDrawContext(CTransparentDraw& draw);
    virtual void Subclass();
    virtual LRESULT CallOldWindowProc(CMsgInfo& msg);
    virtual void PaintLayers(std::vector<CBitmapLayer>& layers);
    virtual void AddLayer(int bitmapId, int x, int y);
    virtual void DrawLayers(HDC dc, std::vector<CBitmapLayer>& layers);
    virtual HBITMAP LoadBitmapResource(HMODULE module, int bitmapId);
    virtual void OnInitImage();
    virtual int GetBitmapId();
    virtual bool BuildMixedLayers();
    virtual bool PrepareCanvas(HDC dc, int width, int height);
    virtual HMODULE GetBitmapModule(int bitmapId);
    virtual void ClearLayers();
    virtual bool IsImageMixed();
    virtual bool GetImageSize(int& width, int& height);
    virtual int ScaleX(int value);
    virtual int ScaleY(int value);
    virtual bool GetBitmapSize(RECT& rect);
    virtual void BlitImage(HDC target, int targetWidth, int targetHeight, HDC source, int sourceWidth,
                           int sourceHeight);

protected:
    // The "*Bitmap:" values of the current option when the feature has options, else of the
    // feature: the library list and the id. False when there are none.
    bool ReadBitmapValues(std::vector<std::string>& values);

    std::vector<CBitmapLayer> m_layers;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    HDC m_canvasDC = nullptr;
    HBITMAP m_canvasBitmap = nullptr;
    HBITMAP m_canvasOldBitmap = nullptr;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    WNDPROC m_oldProc = nullptr;
    int m_drawnWidth = 0;
    int m_drawnHeight = 0;
};

// A picture with the hand cursor; a click does nothing by itself.
class CClickBitmap : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT WindowProc(CMsgInfo& msg) override;
    virtual LRESULT OnSetCursor(CMsgInfo& msg);
    LRESULT OnClick(CMsgInfo& msg) override;
};

// A click steps the feature to its next selectable option through the constraint check.
class CSelectOptionBitmap : public CClickBitmap {
public:
    using CClickBitmap::CClickBitmap;
    LRESULT OnClick(CMsgInfo& msg) override;
    bool NeedsRedraw(int mask, bool valueChanged) override;
    bool Redraw() override;

protected:
    bool m_clicked = false;
};

// A click opens the dialog the feature's "*Action:" names.
class CActionBitmap : public CClickBitmap {
public:
    using CClickBitmap::CClickBitmap;
    LRESULT OnClick(CMsgInfo& msg) override;
};

// The picture class of a "*Bitmap:" or "*ClickBitmap:" layout item (by the layout type 20 or
// 21); null for any other type.
CCtrlBase* CreatePictureControl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                DWORD layoutType);

}  // namespace Kwpf
