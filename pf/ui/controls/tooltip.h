// The tooltip window a display shares among its controls. Tools given by window ask their text
// with TTN_GETDISPINFOW each time the tip shows.
#pragma once
#include <windows.h>

namespace Kwpf {

class CToolTip {
public:
    CToolTip() = default;
    CToolTip(const CToolTip&) = delete;
    CToolTip& operator=(const CToolTip&) = delete;
    // The window goes with its owner; one still alive is closed here so that none outlives the
    // display that made it.
    virtual ~CToolTip();
    // Owned by parent; a maximum tip width other than 0 is set (negative: no limit). False when
    // the window cannot be made.
    virtual bool Create(HWND parent, int maxTipWidth);
    virtual bool AddRectTool(UINT_PTR id, const RECT& rect, LPCWSTR text);
    virtual bool AddToolWithText(HWND window, LPCWSTR text);
    virtual bool AddTool(HWND window);
    virtual void UpdateToolText(HWND window, LPCWSTR text);
    virtual void UpdateRectToolText(UINT_PTR id, LPCWSTR text);
    virtual void SetToolRect(UINT_PTR id, const RECT& rect);
    virtual void Update();

    HWND GetWindow() const { return m_hWnd; }
    void Destroy();

private:
    TOOLINFOW MakeRecord(UINT flags, UINT_PTR id) const;

    HWND m_parent = nullptr;
    HWND m_hWnd = nullptr;
    UINT m_recordSize = 72;
};

}  // namespace Kwpf
