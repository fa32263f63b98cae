// Icon controls (a static window painted with a frame and an icon from the "Layout" library, its
// tip naming the current setting), click icons that step their setting to the next selectable
// option, sliders over an integer setting and the time-of-day picker.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctrlbase.h"

namespace Kwpf {

// OnInitDialog subclasses the window, after which its messages arrive at the virtual WindowProc;
// the destructor undoes this. Refresh calls UpdateIcon to choose the icon and then invalidates,
// and OnPaint asks the offset and size methods where to draw. A derived control changes its
// picture by overriding these hooks and need not paint itself.
class CIconCtrl : public CCtrlBase {
public:
    CIconCtrl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {}
    ~CIconCtrl() override;

    bool Initialize(CToolTip* toolTip) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) override;
    bool IsToolTipEnabled() override;

    virtual void SetIconId(int id);
    virtual void SetFrameIconId(int id);
    // An override passes what it does not consume to the base version, which paints and forwards
    // the rest to the old procedure.
    virtual LRESULT WindowProc(CMsgInfo& msg);
    virtual bool Redraw();
    virtual void SetToolTip(CToolTip* toolTip);
    virtual CToolTip* GetToolTip();
    virtual void UpdateToolTipText();
    // This and the next three methods answer in units of 1/96 inch; DrawIconAt does the scaling,
    // so overrides must not scale.
    virtual void GetIconOffset(POINT& point);
    virtual void GetFrameOffset(POINT& point);
    virtual void GetFrameSize(SIZE& size);
    virtual void GetIconSize(SIZE& size);
    virtual void DrawIconAt(HMODULE module, HDC dc, int iconId, POINT point, SIZE size);
    virtual void ScaleToDevice(POINT& out, HDC dc, POINT in);
    virtual LRESULT OnPaint();
    virtual void GetRectInDialog(RECT& rect);
    virtual bool NeedsRedraw(int mask, bool valueChanged);
    virtual LRESULT CallOldWindowProc(CMsgInfo& msg);
    virtual void Subclass();
    virtual void UpdateIcon();

    int GetIconIdValue() const { return m_iconId; }
    int GetFrameIconIdValue() const { return m_frameIconId; }

protected:
    // Null as long as the window is not subclassed.
    WNDPROC m_prevProc = nullptr;
    // Zero means no icon, and likewise no frame for the id below.
    int m_iconId = 0;
    int m_frameIconId = 0;
    // Not owned. While it is null, UpdateToolTipText leaves the text alone.
    CToolTip* m_toolTip = nullptr;
    // Backs the pointer given out by OnToolTipGetDispInfo.
    std::u16string m_toolTipText;
    bool m_toolTipEnabled = true;
};

// Mouse messages drive m_mouseState, which selects the frame and the shift of the icon. Releasing
// the button changes the setting and posts a refresh, and that refresh fetches the icon of the new
// option.
class CClickIconCtrl : public CIconCtrl {
public:
    // The offsets place the icon inside the frame, in 96 dpi units.
    CClickIconCtrl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int offsetX = 8,
                   int offsetY = 8)
        : CIconCtrl(uiInfo, dataMgr, dialog, name), m_offsetX(offsetX), m_offsetY(offsetY) {}
    ~CClickIconCtrl() override = default;

    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT WindowProc(CMsgInfo& msg) override;
    void GetIconOffset(POINT& point) override;
    void UpdateIcon() override;

    virtual void DisableDoubleClicks();
    virtual LRESULT OnSetCursor();
    virtual void OnLButtonDown();
    virtual void OnLButtonUp(CMsgInfo& msg);
    virtual void OnMouseMove();
    virtual void OnMouseLeave();
    virtual LRESULT OnIconClick(CMsgInfo& msg);
    virtual bool TrackMouseLeave();
    virtual int GetOptionIconId();
    virtual void UpdateFrameIcon();
    virtual POINT AdjustForPressed(POINT point);

    int GetMouseState() const { return m_mouseState; }

protected:
    // Holds a MouseState from the implementation file; 0 is kNormal.
    int m_mouseState = 0;
    int m_offsetX;
    int m_offsetY;
};

// Moving the thumb reads the slider and changes the setting, whereas paging computes the new value
// from the setting and then moves the slider. Both post a refresh after success.
class CSliderCtrl : public CCtrlBase {
public:
    // The step is a default that a positive "*Frequency:" attribute of the feature replaces.
    CSliderCtrl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int step = 1)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 3), m_step(step) {}
    ~CSliderCtrl() override = default;

    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnHScroll(CMsgInfo& msg) override;
    void ReloadContent() override;
    void ShowValue() override;

    virtual LRESULT OnPositionChange(CMsgInfo& msg);
    virtual int PositionToValue(int position);
    virtual int ValueToPosition(int value);
    virtual LRESULT StepUp(CMsgInfo& msg);
    virtual LRESULT StepDown(CMsgInfo& msg);
    virtual void ReadFrequency();
    virtual int GetStep();

protected:
    // Serves as page size, tick distance and the amount StepUp and StepDown add or take away, so
    // it has to stay positive.
    int m_step;
};

// A time of day stored as hour × 256 + minute.
class CTimeCtrl : public CCtrlBase {
public:
    CTimeCtrl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {}
    ~CTimeCtrl() override = default;

    bool IsOwnWindow(HWND window) override;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnDateTimeChange(CMsgInfo& msg) override;
    void ReloadContent() override;
    void ShowValue() override;

protected:
    // The picker's child enumerated last, not owned; messages about it count as the control's own
    // through IsOwnWindow.
    HWND m_child = nullptr;
};

}  // namespace Kwpf
