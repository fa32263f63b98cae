// Date and time picker ("SysDateTimePick32"): one SYSTEMTIME shown through a format of fields
// and quoted literals. One field has the selection (the first one at the start); the arrow keys
// Left and Right move it, Up and Down (or the up-down child of DTS_UPDOWN) step it, and every
// change the user makes reaches the parent as DTN_DATETIMECHANGE.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/controls_internal.h"
#include "window/window_internal.h"

namespace {

using KwPlatInternal::StateStore;

// Child id of the up-down control; CreateWindowExW takes it in the menu argument.
constexpr int kSpinId = 1;
// Width in pixels of the strip at the right edge that the up-down child covers.
constexpr int kSpinWidth = 16;

// A field of the format: the letter and how many times it is repeated; a literal has letter 0.
struct Field {
    // Zero marks a literal: ValueFields drops such entries and FieldText returns their text
    // unchanged.
    char16_t letter = 0;
    // Length of the run of equal letters. It picks the form only: two or more pad a number to two
    // digits, three or more show the year with four.
    size_t count = 0;
    std::u16string literal;
};

struct PickerState {
    // SYSTEMTIME runs year, month, day of week, day, so this is Saturday, 1 January 2000, at
    // midnight. WM_CREATE replaces it with the local time.
    SYSTEMTIME time{2000, 1, 6, 1, 0, 0, 0, 0};
    // While set, the text is empty and DTM_GETSYSTEMTIME answers GDT_NONE; `time` keeps its last
    // value, so a later step goes on from there.
    bool none = false;
    // Empty stands for the default format, which is worked out from the window style at each use.
    std::u16string format;
    int selected = 0;  // index among the fields that hold a value
    HWND spin = nullptr;
};

StateStore<PickerState>& Pickers() {
    static StateStore<PickerState> store;
    return store;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so the whole mask is
// compared; a plain bit test would take a date picker with an up-down for a time picker.
std::u16string DefaultFormat(HWND hwnd) {
    return (StyleOf(hwnd) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT ? u"HH':'mm':'ss" : u"M'/'d'/'yyyy";
}

// Cuts the format from left to right into runs of one letter and literals: "M'/'d" becomes M once,
// the literal "/", d once.
std::vector<Field> ParseFormat(const std::u16string& format) {
    std::vector<Field> fields;
    for (size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        if (c == u'\'') {
            size_t end = format.find(u'\'', i + 1);
            // A quote that is not closed takes the rest of the format as its literal, and the new
            // `i` then ends the loop.
            if (end == std::u16string::npos) end = format.size();
            Field literal;
            literal.literal = format.substr(i + 1, end - i - 1);
            fields.push_back(literal);
            i = end + 1;
            continue;
        }
        if (std::u16string(u"HhmsdMyt").find(c) != std::u16string::npos) {
            // The run ends where the letter changes, so "HHmm" gives two fields, H twice and m
            // twice.
            size_t n = 1;
            while (i + n < format.size() && format[i + n] == c) ++n;
            Field field;
            field.letter = c;
            field.count = n;
            fields.push_back(field);
            i += n;
            continue;
        }
        // A character outside the known letters stands for itself, so "d/M" needs no quotes.
        Field literal;
        literal.literal = std::u16string(1, c);
        fields.push_back(literal);
        ++i;
    }
    return fields;
}

// The width is a minimum: 5 at width 2 gives "05", while 2024 at width 2 stays "2024". A caller
// that wants fewer digits has to reduce the value first, as the two-digit year does.
std::u16string Number(int value, size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return std::u16string(digits.begin(), digits.end());
}

std::u16string FieldText(const Field& field, const SYSTEMTIME& t) {
    const size_t pad = field.count >= 2 ? 2 : 1;
    switch (field.letter) {
    case u'H': return Number(t.wHour, pad);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case u'h': return Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, pad);
    case u'm': return Number(t.wMinute, pad);
    case u's': return Number(t.wSecond, pad);
    case u'd': return Number(t.wDay, pad);
    case u'M': return Number(t.wMonth, pad);
    // One or two letters show the last two digits, padded: 2005 gives "05".
    case u'y': return field.count >= 3 ? Number(t.wYear, 4) : Number(t.wYear % 100, 2);
    case u't': return t.wHour < 12 ? (field.count >= 2 ? u"AM" : u"A") : (field.count >= 2 ? u"PM" : u"P");
    default: return field.literal;
    }
}

// `selected` counts in this list, not in ParseFormat's: in the default time format index 1 is the
// minutes, though a literal stands between them and the hours.
std::vector<Field> ValueFields(const std::u16string& format) {
    std::vector<Field> out;
    for (const Field& f : ParseFormat(format)) {
        if (f.letter != 0) out.push_back(f);
    }
    return out;
}

// Gregorian leap years: 2000 gives 29 days for February because 400 divides it, 1900 gives 28.
int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    // A month outside 1 to 12 answers 31 instead of reading outside the table.
    return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

// The month is tested before the day, whose limit depends on it. The day of the week is not looked
// at.
bool Valid(const SYSTEMTIME& t) {
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysIn(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

// Steps one field, wrapping within its range as the picker does.
void StepField(SYSTEMTIME& t, char16_t letter, int delta) {
    // In C++ the remainder keeps the sign of the dividend, so the span is added before the second
    // one. Minute 0 stepped by -1 gives (-1 + 60) % 60 = 59; day 31 of 31 stepped by 1 gives 31 %
    // 31 + 1 = 1.
    auto wrap = [](int value, int low, int high) {
        const int span = high - low + 1;
        return static_cast<WORD>(((value - low) % span + span) % span + low);
    };
    switch (letter) {
    // The 12-hour field steps through all 24 hours too, so going up from 11 AM reaches 12 PM.
    case u'H':
    case u'h': t.wHour = wrap(t.wHour + delta, 0, 23); break;
    // Half a day per step, with the date left alone: 15 goes up to 27, which wraps to 3.
    case u't': t.wHour = wrap(t.wHour + 12 * delta, 0, 23); break;
    case u'm': t.wMinute = wrap(t.wMinute + delta, 0, 59); break;
    case u's': t.wSecond = wrap(t.wSecond + delta, 0, 59); break;
    // The day wraps inside its own month and does not carry into the next.
    case u'd': t.wDay = wrap(t.wDay + delta, 1, DaysIn(t.wYear, t.wMonth)); break;
    case u'M': t.wMonth = wrap(t.wMonth + delta, 1, 12); break;
    case u'y': t.wYear = wrap(t.wYear + delta, 1601, 9999); break;
    default: break;
    }
    // A step of the month or year can leave a day the new month lacks: 31 January stepped up one
    // month becomes 28 or 29 February.
    if (t.wDay > DaysIn(t.wYear, t.wMonth)) t.wDay = static_cast<WORD>(DaysIn(t.wYear, t.wMonth));
}

// The shown text is the window text, so that painting, WM_GETTEXT and the tree dump agree.
void ShowText(HWND hwnd) {
    PickerState s = Pickers().Copy(hwnd);
    const std::u16string format = s.format.empty() ? DefaultFormat(hwnd) : s.format;
    std::u16string text;
    for (const Field& f : ParseFormat(format)) text += FieldText(f, s.time);
    if (s.none) text.clear();
    KwPlatInternal::StoreText(hwnd, text);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Called after ShowText, so a parent that reads the window text while handling the notice gets the
// new one.
void NotifyChange(HWND hwnd) {
    PickerState s = Pickers().Copy(hwnd);
    NMDATETIMECHANGE change{};
    change.dwFlags = s.none ? GDT_NONE : GDT_VALID;
    change.st = s.time;
    KwPlatInternal::NotifyParent(hwnd, change.nmhdr, DTN_DATETIMECHANGE);
}

// The state changes inside the callback; drawing and the notice come after it has returned,
// because the parent may send messages back to this picker from its handler.
void StepSelected(HWND hwnd, int delta) {
    const bool changed = Pickers().With(hwnd, [&](PickerState& s) {
        const std::vector<Field> fields = ValueFields(s.format.empty() ? DefaultFormat(hwnd) : s.format);
        // A format of literals only has nothing to step, so the parent hears nothing.
        if (fields.empty()) return false;
        if (s.selected >= static_cast<int>(fields.size())) s.selected = 0;
        StepField(s.time, fields[static_cast<size_t>(s.selected)].letter, delta);
        // A step in an emptied picker brings its kept time back, already stepped.
        s.none = false;
        return true;
    });
    if (!changed) return;
    ShowText(hwnd);
    NotifyChange(hwnd);
}

// Wraps at both ends: with three fields, Left from index 0 gives (-1 + 3) % 3 = 2. The shown text
// does not depend on the selection, so it is not rebuilt.
void MoveSelection(HWND hwnd, int delta) {
    Pickers().With(hwnd, [&](PickerState& s) {
        const int count = static_cast<int>(ValueFields(s.format.empty() ? DefaultFormat(hwnd) : s.format).size());
        if (count > 0) s.selected = ((s.selected + delta) % count + count) % count;
        return 0;
    });
}

}  // namespace

namespace KwPlatInternal {

LRESULT CALLBACK DateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        // The comma makes the callback return a plain 0 rather than the assigned time.
        Pickers().With(hwnd, [&](PickerState& s) { return s.time = now, 0; });
        // DTS_TIMEFORMAT includes this bit, so a time picker gets the up-down child as well.
        if (StyleOf(hwnd) & DTS_UPDOWN) {
            RECT r{};
            GetClientRect(hwnd, &r);
            // The child sits at the right edge, at x = 84 in a client area 100 wide, and at 0 when
            // the window is narrower than the child.
            HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE,
                                        std::max<LONG>(0, r.right - kSpinWidth), 0, kSpinWidth, r.bottom, hwnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpinId)), nullptr, nullptr);
            // Answering -1 to WM_CREATE makes the creation of the picker itself fail.
            if (!spin) return -1;
            SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
            Pickers().With(hwnd, [&](PickerState& s) { return s.spin = spin, 0; });
        }
        ShowText(hwnd);
        return 0;
    }
    case DTM_GETSYSTEMTIME: {
        PickerState s = Pickers().Copy(hwnd);
        // Tested before the pointer, so an empty picker answers GDT_NONE even to a null buffer.
        if (s.none) return GDT_NONE;
        if (!lParam) return GDT_ERROR;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s.time;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        if (wParam == GDT_NONE) {
            // Only a picker with DTS_SHOWNONE can be emptied; for others the time stays as it was.
            if (!(StyleOf(hwnd) & DTS_SHOWNONE)) return FALSE;
            Pickers().With(hwnd, [](PickerState& s) { return s.none = true; });
            ShowText(hwnd);
            return TRUE;
        }
        if (wParam != GDT_VALID || !lParam) return FALSE;
        const SYSTEMTIME t = *reinterpret_cast<const SYSTEMTIME*>(lParam);
        // A refused time leaves both state and text untouched. A time that is taken sends no
        // DTN_DATETIMECHANGE, since the program set it itself.
        if (!Valid(t)) return FALSE;
        Pickers().With(hwnd, [&](PickerState& s) {
            s.time = t;
            s.none = false;
            return 0;
        });
        ShowText(hwnd);
        return TRUE;
    }
    case DTM_SETFORMATW:
        Pickers().With(hwnd, [&](PickerState& s) {
            s.format = TextArg(reinterpret_cast<LPCWSTR>(lParam));
            // The old index may not exist in the new format, so the selection goes back to the
            // first field.
            s.selected = 0;
            return 0;
        });
        ShowText(hwnd);
        return TRUE;
    case WM_SETTEXT:
        return FALSE;  // the text follows the time
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: StepSelected(hwnd, 1); return 0;
        case VK_DOWN: StepSelected(hwnd, -1); return 0;
        case VK_LEFT: MoveSelection(hwnd, -1); return 0;
        case VK_RIGHT: MoveSelection(hwnd, 1); return 0;
        default: return 0;
        }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == static_cast<UINT>(UDN_DELTAPOS)) {
            // NMUPDOWN begins with the NMHDR, so the same pointer serves for both; the sign of
            // iDelta gives the direction of the step.
            StepSelected(hwnd, reinterpret_cast<NMUPDOWN*>(lParam)->iDelta);
            return 1;  // the picker keeps the time; the up-down's own position does not matter
        }
        return 0;
    }
    case WM_NCDESTROY:
        // Window handles can be reused by the system, so the state goes with the window and a
        // later one does not inherit it.
        Pickers().Forget(hwnd);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace KwPlatInternal
