// What the control classes share: their state beside the window table, the notifications to
// their parent, and the procedures the class list names.
#pragma once
#include <windows.h>

#include <win/commctrl.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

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

// The width of a scroll bar, and one drawn in the plain look: arrows at its ends and a thumb
// for the part shown (first and shown out of total units).
constexpr int kScrollBarSize = 17;
void PaintScrollBar(HDC hdc, const RECT& bar, bool vertical, int first, int shown, int total);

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
// What a list view paints besides its items: the header's height and columns, the first row
// shown and the scroll bars.
struct ListViewPaint {
    int header = 0;
    std::vector<std::pair<std::u16string, int>> columns;  // text, width
    int top = 0;
    int scrollX = 0;
    int rowsShown = 0;
    bool vertical = false;
    bool horizontal = false;
    int columnsWidth = 0;
    int viewWidth = 0;
};
ListViewPaint ListViewPaintState(HWND listView);
// The visible row of a tree item (-1 when its parent is collapsed or it is not there).
int TreeViewRowOf(HWND treeView, HTREEITEM item);
// What a tree view paints: every row it can show (items whose ancestors are open) in order,
// the first one shown, the row height, its scroll bars and where its rows end.
struct TreeRow {
    HTREEITEM item = nullptr;
    int depth = 0;
    std::u16string text;
    UINT state = 0;
    int width = 0;  // the text's width in pixels
    int height = 0;  // the row's height (an item may take several rows)
};
struct TreePaint {
    std::vector<TreeRow> rows;
    int first = 0;
    int itemHeight = kRowHeight;
    int rowsShown = 0;
    int scrollX = 0;
    bool vertical = false;
    bool horizontal = false;
    int textRight = 0;
    int textBottom = 0;
    int widest = 0;
    HTREEITEM selected = nullptr;
    bool selectedShown = true;  // false when the selection sits in a closed branch
};
TreePaint TreeViewPaintState(HWND treeView);
// Gives a tree item a height of several rows (as TVITEMEX iIntegral does); false for no item.
bool SetTreeItemRows(HWND treeView, HTREEITEM item, int rows);
// The items a tree shows when scrolled to them, top to bottom (those whose ancestors are open).
std::vector<HTREEITEM> TreeViewRows(HWND treeView);
// Where a tab control puts its tabs, as it paints them and takes clicks: each tab's rectangle
// (a tab scrolled away lies outside `area`), the rows, the height of the tabs above the page,
// and on a single row that does not hold every tab the two arrows that scroll it.
struct TabLayout {
    std::vector<RECT> tabs;
    int rowHeight = 0;
    int rows = 0;
    int header = 0;
    RECT area{};      // where tabs are shown
    bool arrows = false;
    RECT back{};      // the arrow that shows the tabs before
    RECT forward{};   // and the one that shows those after
};
TabLayout LayoutTabs(HWND tabControl);

// A tooltip's answer to "the mouse rests on this control": the text it would show (asking the
// tool's window with TTN_GETDISPINFOW for a callback tool), or false when it has no tool there.
// Class-private message of tooltips_class32: wParam the control, lParam a std::u16string*.
constexpr UINT kTipTextFor = WM_USER + 0x300;

}  // namespace KwPlatInternal
