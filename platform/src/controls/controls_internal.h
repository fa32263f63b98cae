// What the control classes share: their state beside the window table, the notifications to
// their parent, and the procedures the class list names.
#pragma once
#include <windows.h>

#include <win/commctrl.h>

#include <map>
#include <mutex>
#include <string>

namespace KwPlatInternal {

// The state of every window of one control class, created on first use and dropped at
// WM_NCDESTROY. No lock is held while a procedure runs: With copies the state out or changes it
// in place, and notifications are sent afterwards.
template <typename State>
class StateStore {
public:
    template <typename F>
    auto With(HWND hwnd, F f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(states_[hwnd]);
    }
    State Copy(HWND hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        return states_[hwnd];
    }
    void Forget(HWND hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        states_.erase(hwnd);
    }

private:
    std::mutex mutex_;
    std::map<HWND, State> states_;
};

// WM_COMMAND with the control's id and code to its parent.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent; the header's window, id and code are filled in here.
LRESULT NotifyParent(HWND control, NMHDR& header, int code);

// What every control answers alike: its font, its text, and the state it drops when it goes.
LRESULT CommonControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Paints a standard control in its plain look (controls/ctlpaint.cpp).
void PaintControl(HWND hwnd, HDC hdc);

// Copies text into a caller's buffer of `size` characters, cut at size - 1 and terminated;
// returns the characters copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, size_t size);
// The text of a null-terminated argument, empty for null; LPSTR_TEXTCALLBACKW is not text.
std::u16string TextArg(LPCWSTR text);

// Windows values the public headers do not carry yet (adding them there rebuilds everything).
#ifndef MK_CONTROL
#define MK_CONTROL 0x0008
#endif
#ifndef LVM_GETSELECTEDCOUNT
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#endif

// The height of one row of a list, a tree or a drop-down on the dialog font.
constexpr int kRowHeight = 16;

LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ToolTipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DateTimeProc(HWND, UINT, WPARAM, LPARAM);

// The pixel along a trackbar's channel where its thumb stands for `pos`, and where it stands now.
int TrackbarPixelFor(HWND trackbar, int pos);
int TrackbarThumbPixel(HWND trackbar);

// The row a list view, tree view or list box shows an item in starts at this y.
int ListViewRowTop(HWND listView, int index);
// The visible row of a tree item (-1 when its parent is collapsed or it is not there).
int TreeViewRowOf(HWND treeView, HTREEITEM item);
// The x in the middle of a tab's label.
int TabCenterX(HWND tabControl, int index);

// A tooltip's answer to "the mouse rests on this control": the text it would show (asking the
// tool's window with TTN_GETDISPINFOW for a callback tool), or false when it has no tool there.
// Class-private message of tooltips_class32: wParam the control, lParam a std::u16string*.
constexpr UINT kTipTextFor = WM_USER + 0x300;

}  // namespace KwPlatInternal
