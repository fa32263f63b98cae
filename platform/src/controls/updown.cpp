// Up-down (spin) and trackbar (slider) controls: a position within a range, moved by the mouse
// or the keyboard, reported to the parent with WM_NOTIFY UDN_DELTAPOS and WM_VSCROLL/WM_HSCROLL
// in Windows' order.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "controls/controls_internal.h"
#include "window/window_internal.h"

namespace {

using KwPlatInternal::StateStore;

// Keeps one state record per window, in Spins() for up-downs and Sliders() for trackbars; the
// window procedures read it with Copy, change it through With and drop it at WM_NCDESTROY. A press
// on a spin runs Step, which first takes in what was typed in the buddy, then asks the parent,
// moves, writes the buddy and reports the scroll. A press on a trackbar starts a drag or pages,
// and MoveTo has to run before Scroll, since Scroll reads the stored position back. Messages to
// the parent can end in the window's destruction, so steps that follow one test IsWindow first.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// ---------------------------------------------------------------------------------------------
// Up-down

struct SpinState {
    int low = 100;  // Windows' default range runs from 100 down to 0
    int high = 0;
    int pos = 0;
    // Borrowed, and it can be destroyed while still stored here, so IsWindow is asked before its
    // text is read or set.
    HWND buddy = nullptr;
};

StateStore<SpinState>& Spins() {
    static StateStore<SpinState> store;
    return store;
}

// std::clamp is undefined when its lower bound exceeds the upper, so the ends are sorted first:
// with low 100 and high 0, a v of 130 gives 100 and -5 gives 0.
int Clamp(const SpinState& s, int v) { return std::clamp(v, std::min(s.low, s.high), std::max(s.low, s.high)); }

std::u16string SpinText(int value, bool thousands) {
    // Negated as long long, because the lowest int has no positive int counterpart.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left, this one included, number a multiple of three: in
        // 1234567 that is before the 2 and the 5, giving 1,234,567.
        if (thousands && i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    if (value < 0) grouped.insert(grouped.begin(), '-');
    return std::u16string(grouped.begin(), grouped.end());
}

// The number in the buddy's text (group separators allowed); false when it holds none.
bool BuddyValue(HWND buddy, int& value) {
    std::u16string text = KwPlatInternal::StoredText(buddy);
    long long v = 0;
    bool negative = false, digits = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (i == 0 && c == u'-') {
            negative = true;
        } else if (c >= u'0' && c <= u'9') {
            v = v * 10 + (c - u'0');
            // Tested after each digit, so v can't run past what long long holds however long the
            // text is.
            if (v > 0x7FFFFFFF) return false;
            digits = true;
        } else if (c != u',') {
            // Commas are skipped wherever they stand, so 1,23 reads as 123; a minus after the
            // first character ends up here and refuses the text.
            return false;
        }
    }
    // Empty text and a lone minus get this far without a digit; value is left unset then, which
    // callers must allow for.
    if (!digits) return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

void ShowInBuddy(HWND hwnd) {
    SpinState s = Spins().Copy(hwnd);
    if (s.buddy && IsWindow(s.buddy) && (StyleOf(hwnd) & UDS_SETBUDDYINT)) {
        SetWindowTextW(s.buddy, SpinText(s.pos, !(StyleOf(hwnd) & UDS_NOTHOUSANDS)).c_str());
    }
}

// With UDS_SETBUDDYINT the position is what the buddy shows, when it shows a number in range.
int CurrentPos(HWND hwnd, bool* error) {
    SpinState s = Spins().Copy(hwnd);
    int value;
    bool bad = false;
    if (s.buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT) && IsWindow(s.buddy)) {
        // A number outside the range equals no clamped value and counts as unreadable: with 0 to
        // 100, a buddy showing 250 leaves the stored position in place and sets the error.
        if (BuddyValue(s.buddy, value) && value == Clamp(s, value)) {
            // Stored back, so that a number typed in the buddy is where the next step starts.
            Spins().With(hwnd, [&](SpinState& st) { return st.pos = value; });
            s.pos = value;
        } else {
            bad = true;
        }
    }
    if (error) *error = bad;
    return s.pos;
}

void AttachBuddy(HWND hwnd, HWND buddy) {
    Spins().With(hwnd, [&](SpinState& s) { return s.buddy = buddy; });
    DWORD style = StyleOf(hwnd);
    if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    // The spin sits against the buddy's edge, inside it: the buddy gives up the spin's width.
    RECT b{}, self{};
    GetWindowRect(buddy, &b);
    GetClientRect(hwnd, &self);
    POINT origin{0, 0};
    HWND parent = GetParent(buddy);
    RECT p{};
    if (parent) GetWindowRect(parent, &p);
    origin.x = b.left - p.left;
    origin.y = b.top - p.top;
    int width = self.right;
    // For a right-aligned spin 16 wide and a buddy 100 wide at x 20, the buddy shrinks to 84 and
    // the spin goes to x 104; a buddy narrower than the spin ends at width 0, not below.
    int bw = std::max(0, static_cast<int>(b.right - b.left) - width);
    int height = b.bottom - b.top;
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, origin.x, origin.y, bw, height, TRUE);
        MoveWindow(hwnd, origin.x + bw, origin.y, width, height, TRUE);
    } else {
        MoveWindow(hwnd, origin.x, origin.y, width, height, TRUE);
        MoveWindow(buddy, origin.x + width, origin.y, bw, height, TRUE);
    }
}

// One step of an arrow: UDN_DELTAPOS asks the parent (non-zero refuses), the position moves
// (wrapping with UDS_WRAP, else stopping at the end), the buddy shows it, and WM_VSCROLL (or
// WM_HSCROLL) SB_THUMBPOSITION follows whether or not it moved.
void Step(HWND hwnd, bool up) {
    // Called for its side effect: the buddy's typed number becomes the stored position that the
    // copy below reads.
    CurrentPos(hwnd, nullptr);
    SpinState s = Spins().Copy(hwnd);
    int delta = up ? 1 : -1;
    // Up means towards high. In the default range, 100 down to 0, that makes the up arrow subtract
    // 1.
    if (s.high < s.low) delta = -delta;
    NMUPDOWN ni{};
    ni.iPos = s.pos;
    ni.iDelta = delta;
    if (!KwPlatInternal::NotifyParent(hwnd, ni.hdr, UDN_DELTAPOS) && IsWindow(hwnd)) {
        bool moved = Spins().With(hwnd, [&](SpinState& st) {
            int lo = std::min(st.low, st.high), hi = std::max(st.low, st.high);
            // The step is read from ni.iDelta after the parent has seen it, so a size the parent
            // wrote there is the one taken; long long keeps a position near the int limits from
            // overflowing.
            long long next = static_cast<long long>(st.pos) + ni.iDelta;
            if (next < lo || next > hi) {
                if (StyleOf(hwnd) & UDS_WRAP) {
                    // Wrapping lands on the far end itself and carries nothing over: from 9 in 0
                    // to 10, a step of 3 gives 0.
                    next = next < lo ? hi : lo;
                } else {
                    next = next < lo ? lo : hi;
                }
            }
            if (next == st.pos) return false;
            st.pos = static_cast<int>(next);
            return true;
        });
        if (moved) ShowInBuddy(hwnd);
    }
    if (!IsWindow(hwnd)) return;
    HWND parent = GetParent(hwnd);
    int pos = Spins().Copy(hwnd).pos;
    if (parent) {
        SendMessageW(parent, (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
    }
}

// ---------------------------------------------------------------------------------------------
// Trackbar

struct SliderState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int line = 1;
    int page = 20;
    int ticFreq = 1;
    // True from a press on the thumb until the button is released; mouse moves are ignored
    // otherwise.
    bool tracking = false;
};

StateStore<SliderState>& Sliders() {
    static StateStore<SliderState> store;
    return store;
}

// The thumb moves along a channel that leaves this much room at each end.
constexpr int kChannelMargin = 8;
// A press within this many pixels either side of the thumb's centre takes hold of it instead of
// paging.
constexpr int kThumbHalf = 5;

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }

int ChannelLength(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // At least 1, because PixelToPos divides by it; a control 216 pixels long has a channel of
    // 200.
    return std::max(1, static_cast<int>(Vertical(hwnd) ? r.bottom : r.right) - 2 * kChannelMargin);
}

// Rounds halves away from zero on both sides, where plain division would cut towards zero: 7 / 2
// gives 4 and -7 / 2 gives -4. den must be above zero.
int Round(long long num, long long den) { return static_cast<int>(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den)); }

int PixelToPos(HWND hwnd, const SliderState& s, int pixel) {
    if (s.max <= s.min) return s.min;
    // With 0 to 100 on a 200-pixel channel, pixel 58 is 50 into it and gives 25; the clamp below
    // catches a drag past either end.
    int v = s.min + Round(static_cast<long long>(pixel - kChannelMargin) * (s.max - s.min), ChannelLength(hwnd));
    return std::clamp(v, s.min, s.max);
}

int PosToPixel(HWND hwnd, const SliderState& s) {
    if (s.max <= s.min) return kChannelMargin;
    return kChannelMargin + Round(static_cast<long long>(s.pos - s.min) * ChannelLength(hwnd), s.max - s.min);
}

void Scroll(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    int pos = Sliders().Copy(hwnd).pos;
    // Only the two thumb codes carry a position, cut to 16 bits; for the other codes the word is 0
    // and the parent has to ask with TBM_GETPOS.
    WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos) : 0;
    SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(hwnd));
}

void MoveTo(HWND hwnd, long long target) {
    Sliders().With(hwnd, [&](SliderState& s) {
        // target is long long so that position plus page can't overflow before the clamp; std::max
        // keeps the bounds in order when max was set below min.
        return s.pos = static_cast<int>(std::clamp<long long>(target, s.min, std::max(s.min, s.max)));
    });
}

}  // namespace

namespace KwPlatInternal {

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // GW_HWNDPREV is the window just above in the z-order, which for dialog controls is the
        // one created before the spin.
        if (StyleOf(hwnd) & UDS_AUTOBUDDY) AttachBuddy(hwnd, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case UDM_SETRANGE:
        Spins().With(hwnd, [&](SpinState& s) {
            // The low word is the upper end and the high word the lower, both signed; UDM_GETRANGE
            // packs them the same way.
            s.high = static_cast<short>(LOWORD(lParam));
            s.low = static_cast<short>(HIWORD(lParam));
            return s.pos = Clamp(s, s.pos);
        });
        return 0;
    case UDM_SETRANGE32:
        Spins().With(hwnd, [&](SpinState& s) {
            s.low = static_cast<int>(static_cast<INT_PTR>(wParam));
            s.high = static_cast<int>(lParam);
            return s.pos = Clamp(s, s.pos);
        });
        return 0;
    case UDM_GETRANGE: {
        SpinState s = Spins().Copy(hwnd);
        return MAKELONG(static_cast<WORD>(s.high), static_cast<WORD>(s.low));
    }
    case UDM_GETRANGE32: {
        SpinState s = Spins().Copy(hwnd);
        if (wParam) *reinterpret_cast<int*>(wParam) = s.low;
        if (lParam) *reinterpret_cast<int*>(lParam) = s.high;
        return 0;
    }
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int wanted = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
        int old = Spins().With(hwnd, [&](SpinState& s) { return std::exchange(s.pos, Clamp(s, wanted)); });
        ShowInBuddy(hwnd);
        return old;
    }
    case UDM_GETPOS: {
        bool error = false;
        int pos = CurrentPos(hwnd, &error);
        return MAKELONG(static_cast<WORD>(pos), error ? 1 : 0);
    }
    case UDM_GETPOS32: {
        bool error = false;
        int pos = CurrentPos(hwnd, &error);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
        return pos;
    }
    case UDM_SETBUDDY: {
        HWND old = Spins().Copy(hwnd).buddy;
        AttachBuddy(hwnd, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(Spins().Copy(hwnd).buddy);
    case WM_LBUTTONDOWN: {
        // The upper half is the up arrow (the right half of a horizontal spin).
        RECT r{};
        GetClientRect(hwnd, &r);
        int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        // In a spin 20 pixels high, y 9 is the up arrow and y 10 the down arrow.
        bool up = (StyleOf(hwnd) & UDS_HORZ) ? x >= r.right / 2 : y < r.bottom / 2;
        Step(hwnd, up);
        return 0;
    }
    case WM_LBUTTONUP:
        if (HWND parent = GetParent(hwnd)) {
            int pos = Spins().Copy(hwnd).pos;
            SendMessageW(parent, (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                         MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    case WM_NCDESTROY:
        Spins().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TBM_GETPOS:
        return Sliders().Copy(hwnd).pos;
    case TBM_SETPOS:
        MoveTo(hwnd, static_cast<int>(lParam));
        return 0;
    case TBM_GETRANGEMIN:
        return Sliders().Copy(hwnd).min;
    case TBM_GETRANGEMAX:
        return Sliders().Copy(hwnd).max;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        Sliders().With(hwnd, [&](SliderState& s) {
            if (msg == TBM_SETRANGE) {
                s.min = static_cast<short>(LOWORD(lParam));
                s.max = static_cast<short>(HIWORD(lParam));
            } else if (msg == TBM_SETRANGEMIN) {
                s.min = static_cast<int>(lParam);
            } else {
                s.max = static_cast<int>(lParam);
            }
            return s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
        });
        return 0;
    case TBM_SETPAGESIZE:
        return Sliders().With(hwnd, [&](SliderState& s) { return std::exchange(s.page, static_cast<int>(lParam)); });
    case TBM_GETPAGESIZE:
        return Sliders().Copy(hwnd).page;
    case TBM_SETLINESIZE:
        return Sliders().With(hwnd, [&](SliderState& s) { return std::exchange(s.line, static_cast<int>(lParam)); });
    case TBM_GETLINESIZE:
        return Sliders().Copy(hwnd).line;
    case TBM_SETTICFREQ:
        Sliders().With(hwnd, [&](SliderState& s) { return s.ticFreq = std::max(1, static_cast<int>(wParam)); });
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        int at = Vertical(hwnd) ? static_cast<short>(HIWORD(lParam)) : static_cast<short>(LOWORD(lParam));
        SliderState s = Sliders().Copy(hwnd);
        int thumb = PosToPixel(hwnd, s);
        if (std::abs(at - thumb) <= kThumbHalf) {
            Sliders().With(hwnd, [](SliderState& st) { return st.tracking = true; });
            return 0;
        }
        // A click beside the thumb moves it by a page towards the click.
        bool before = at < thumb;
        MoveTo(hwnd, static_cast<long long>(s.pos) + (before ? -s.page : s.page));
        Scroll(hwnd, before ? TB_PAGEUP : TB_PAGEDOWN);
        return 0;
    }
    case WM_MOUSEMOVE: {
        SliderState s = Sliders().Copy(hwnd);
        if (!s.tracking) return 0;
        int at = Vertical(hwnd) ? static_cast<short>(HIWORD(lParam)) : static_cast<short>(LOWORD(lParam));
        int pos = PixelToPos(hwnd, s, at);
        if (pos == s.pos) return 0;
        MoveTo(hwnd, pos);
        Scroll(hwnd, TB_THUMBTRACK);
        return 0;
    }
    case WM_LBUTTONUP: {
        // Tracking ends before the parent hears of it, so a handler that sends mouse messages
        // finds the drag over.
        bool wasTracking = Sliders().With(hwnd, [](SliderState& s) { return std::exchange(s.tracking, false); });
        if (wasTracking) Scroll(hwnd, TB_THUMBPOSITION);
        if (IsWindow(hwnd)) Scroll(hwnd, TB_ENDTRACK);
        return 0;
    }
    case WM_KEYDOWN: {
        SliderState s = Sliders().Copy(hwnd);
        WORD code;
        long long target;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; target = static_cast<long long>(s.pos) - s.line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; target = static_cast<long long>(s.pos) + s.line; break;
        case VK_PRIOR: code = TB_PAGEUP; target = static_cast<long long>(s.pos) - s.page; break;
        case VK_NEXT: code = TB_PAGEDOWN; target = static_cast<long long>(s.pos) + s.page; break;
        case VK_HOME: code = TB_TOP; target = s.min; break;
        case VK_END: code = TB_BOTTOM; target = s.max; break;
        default: return 0;
        }
        MoveTo(hwnd, target);
        // Sent even when the clamp left the position where it was, as at the end of the range.
        Scroll(hwnd, code);
        return 0;
    }
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: Scroll(hwnd, TB_ENDTRACK); break;
        default: break;
        }
        return 0;
    case WM_NCDESTROY:
        Sliders().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

// Where the scripted user must put the mouse to drag the thumb to `pos`: the pixel whose
// position comes nearest. Reached through the trackbar's own geometry, as a person's eye would.
int TrackbarPixelFor(HWND hwnd, int pos) {
    SliderState s = Sliders().Copy(hwnd);
    // Only the local copy is moved, so asking leaves the real thumb alone.
    s.pos = std::clamp(pos, s.min, std::max(s.min, s.max));
    return PosToPixel(hwnd, s);
}

int TrackbarThumbPixel(HWND hwnd) { return PosToPixel(hwnd, Sliders().Copy(hwnd)); }

}  // namespace KwPlatInternal

// Checks the structure's size and nothing more; dwICC isn't looked at, so any set of classes
// succeeds.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
