// How the standard controls paint themselves: a plain, readable look drawn from the state each
// control answers through its messages, with the colours its parent gives through WM_CTLCOLOR*,
// and owner-drawn controls drawn by their parent through WM_DRAWITEM.
#include "controls/controls_internal.h"
#include "gdi/paintrecord.h"
#include "window/window_internal.h"

#include <windows.h>
#include <kwplat/gdi.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef SS_TYPEMASK
// The guard tests SS_TYPEMASK alone, so headers that define that one name must bring the rest of
// this block too. Where it is missing, the block supplies them all.
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// The kind of a static is a number in the low five bits, not a set of flags, so PaintStatic masks
// first and then compares. SS_NOPREFIX (0x80) and SS_SUNKEN (0x1000) lie above the mask and
// combine with a kind.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_SUNKEN 0x00001000L
#endif
#ifndef BS_OWNERDRAW
#define BS_OWNERDRAW 0x0000000BL
#endif
#ifndef BS_LEFTTEXT
// A flag outside BS_TYPEMASK: it has to be tested on the full style, since the masked button type
// no longer holds it.
#define BS_LEFTTEXT 0x00000020L
#endif

namespace KwPlatInternal {

namespace {

// Folds A to Z to lower case because window class names do not depend on case. PaintControl
// compares the result with lower-case literals, so a name added there must be lower case as well.
// If GetClassNameW fails, the zeroed buffer gives an empty string, which matches no painter.
std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    std::u16string out;
    for (const WCHAR* p = name; *p; ++p) {
        char16_t c = *p;
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        out.push_back(c);
    }
    return out;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// The parent's brush and colours for the control (WM_CTLCOLOR*), or the system's. A disabled
// control's text is grey whatever colour the parent chose, as the system draws it; a disabled
// edit or list field takes the face colour.
HBRUSH ControlColours(HWND hwnd, HDC hdc, UINT message) {
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // Switched before the message is used, so the default background, the question to the parent
    // and the fallback brush all follow the same choice.
    if (!enabled && message == WM_CTLCOLOREDIT) message = WM_CTLCOLORSTATIC;
    const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    // The defaults go into the DC before the parent is asked, so a parent that sets one colour or
    // none still leaves usable values. The list painters read the resulting text colour back with
    // GetTextColor.
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd)) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    }
    // A reply of 0, or a number that is no brush handle, falls back to the system brush, so
    // callers can pass the result straight to FillRect. The brush belongs to the parent or the
    // system: callers must not delete it.
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
    // Set a second time because the parent's handler may have put its own text colour into the DC
    // during the message.
    if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    return brush;
}

// Paints from the first point up to, but not including, the second, because LineTo leaves out its
// end pixel; callers allow for that. The colour is a COLOR_ index, not an RGB value. The pen is
// taken out of the DC before it is deleted, since a selected pen must not be deleted.
void Line(HDC hdc, int x1, int y1, int x2, int y2, int colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

// A two-pixel 3D edge: raised for buttons, sunken for fields.
void Edge(HDC hdc, RECT r, bool sunken) {
    const int outerTopLeft = sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    const int outerBottomRight = sunken ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
    const int innerTopLeft = sunken ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
    const int innerBottomRight = sunken ? COLOR_3DLIGHT : COLOR_BTNSHADOW;
    // The rectangle is a copy that shrinks by one pixel after each pass, so the second pass draws
    // just inside the first and the caller's rectangle stays as it was.
    for (int pass = 0; pass < 2; ++pass) {
        const int tl = pass ? innerTopLeft : outerTopLeft;
        const int br = pass ? innerBottomRight : outerBottomRight;
        // Each of the first three lines stops one pixel short, and a later line starts on or
        // covers that pixel, which closes the corners. For a rectangle 0,0,10,10 the last line
        // covers x 0 to 9 on row 9, overpainting the bottom-left pixel the first line drew.
        Line(hdc, r.left, r.bottom - 1, r.left, r.top, tl);
        Line(hdc, r.left, r.top, r.right - 1, r.top, tl);
        Line(hdc, r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
        Line(hdc, r.left, r.bottom - 1, r.right, r.bottom - 1, br);
        InflateRect(&r, -1, -1);
    }
}

// An etched frame, as group boxes and etched frames have: a shadow line with a highlight line
// inside it on every side.
void Etched(HDC hdc, RECT r) {
    // Each pair holds the top-left and the bottom-right colour of one pass. Swapping them for the
    // second pass makes the groove: at the top and left the shadow lies outside the highlight, at
    // the bottom and right the highlight lies outside the shadow.
    const int colours[2][2] = {{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}, {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}};
    for (int pass = 0; pass < 2; ++pass) {
        const int tl = colours[pass][0];
        const int br = colours[pass][1];
        Line(hdc, r.left, r.bottom - 1, r.left, r.top, tl);
        Line(hdc, r.left, r.top, r.right - 1, r.top, tl);
        Line(hdc, r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
        Line(hdc, r.left, r.bottom - 1, r.right, r.bottom - 1, br);
        InflateRect(&r, -1, -1);
    }
}

std::u16string TextOf(HWND hwnd) { return StoredText(hwnd); }

void Text(HDC hdc, const std::u16string& text, RECT r, UINT format) {
    // Without this, DrawTextW would fill the background of the letters with the DC's background
    // colour and cover the highlight or brush the caller has already painted.
    SetBkMode(hdc, TRANSPARENT);
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// A small filled triangle pointing down (or up), centred in r: black, or grey on a disabled
// control.
void Arrow(HDC hdc, const RECT& r, bool up, bool enabled = true) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // For a 17 by 17 button at 0,0 the centre is 8,8, so the triangle pointing down has its
    // corners at 4,6, 12,6 and 8,10.
    const POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    const POINT upward[3] = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}};
    // The grey brush and pen are made just for a disabled control and deleted at the end. An
    // enabled one uses stock objects, which need no deleting; the null handles tell the two cases
    // apart below.
    HBRUSH greyBrush = enabled ? nullptr : CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
    HPEN greyPen = enabled ? nullptr : CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldBrush = SelectObject(hdc, enabled ? GetStockObject(BLACK_BRUSH) : greyBrush);
    HGDIOBJ oldPen = SelectObject(hdc, enabled ? GetStockObject(BLACK_PEN) : greyPen);
    Polygon(hdc, up ? upward : down, 3);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    if (greyBrush) DeleteObject(greyBrush);
    if (greyPen) DeleteObject(greyPen);
}

// A small filled triangle pointing left (or right), centred in r.
void SideArrow(HDC hdc, const RECT& r, bool left) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The same triangle as in Arrow turned on its side: the long edge runs from cy - 4 to cy + 4
    // and the tip lies four pixels away from it.
    const POINT toLeft[3] = {{cx + 2, cy - 4}, {cx + 2, cy + 4}, {cx - 2, cy}};
    const POINT toRight[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    Polygon(hdc, left ? toLeft : toRight, 3);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
}

}  // namespace

// A scroll bar in the plain look: an arrow button at each end, the track between them and a
// thumb whose length and place show the part shown.
void PaintScrollBar(HDC hdc, const RECT& bar, bool vertical, int first, int shown, int total) {
    FillRect(hdc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    const int across = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    const int along = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // The arrow buttons are square until the bar is shorter than two of them, then they share its
    // length. A bar 17 across and 20 long gets two buttons of 10 and has no track left.
    const int button = std::min(across, along / 2);
    RECT start = vertical ? RECT{bar.left, bar.top, bar.right, bar.top + button}
                          : RECT{bar.left, bar.top, bar.left + button, bar.bottom};
    RECT end = vertical ? RECT{bar.left, bar.bottom - button, bar.right, bar.bottom}
                        : RECT{bar.right - button, bar.top, bar.right, bar.bottom};
    // Comparing the pointer with &start tells which end is being drawn, so the first button gets
    // the up or left arrow and the other one the down or right arrow.
    for (const RECT* r : {&start, &end}) {
        FillRect(hdc, r, GetSysColorBrush(COLOR_BTNFACE));
        Edge(hdc, *r, false);
        if (vertical) {
            Arrow(hdc, *r, r == &start);
        } else {
            SideArrow(hdc, *r, r == &start);
        }
    }
    const int track = along - 2 * button;
    // With no units in total there is no thumb to place, and the division by total below is not
    // reached.
    if (track <= 4 || total <= 0) return;
    const int length = std::clamp(static_cast<int>(static_cast<long long>(track) * std::max(shown, 1) / total), 8, track);
    // At least 1, so that the division below holds when everything is shown. The units are the
    // caller's own: PaintListView passes rows for its vertical bar and pixels for its horizontal
    // one.
    const int room = std::max(1, total - shown);
    // The products are taken in 64 bits so that large totals do not overflow. For a bar 17 by 100
    // the buttons take 34 and the track is 66. With first 20, shown 10 and total 50 the thumb is
    // 66 * 10 / 50 = 13 long, room is 40, and the offset is 53 * 20 / 40 = 26, so the thumb runs
    // from 43 to 56.
    const int offset = static_cast<int>(static_cast<long long>(track - length) * std::clamp(first, 0, room) / room);
    RECT thumb = vertical ? RECT{bar.left, bar.top + button + offset, bar.right, bar.top + button + offset + length}
                          : RECT{bar.left + button + offset, bar.top, bar.left + button + offset + length, bar.bottom};
    FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    Edge(hdc, thumb, false);
}

namespace {

// Hands the drawing of a control or one of its items to the parent. SendMessageW returns after the
// parent has handled WM_DRAWITEM, so the structure can live on the stack. Without a parent nothing
// is drawn.
void OwnerDraw(HWND hwnd, HDC hdc, UINT type, UINT item, UINT state, const RECT& r, ULONG_PTR data) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = item;
    dis.itemAction = ODA_DRAWENTIRE;
    // The disabled flag is added here for all callers; they pass just what they know about
    // selection, focus and the combo box field.
    dis.itemState = state | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = r;
    dis.itemData = data;
    // The parent draws into the same DC as the control and may leave its own font, colours or
    // clipping in it. Saving and restoring around each call keeps that from reaching the next row
    // of a list.
    const int saved = SaveDC(hdc);
    {
        // The braces end the life of this object before RestoreDC, so whatever its destructor does
        // happens while the DC is still as the parent left it.
        KwPlatInternal::OwnerDrawnItem drawing(hdc, r);
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    RestoreDC(hdc, saved);
}

void PaintButton(HWND hwnd, HDC hdc, const RECT& client) {
    const DWORD style = StyleOf(hwnd);
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW) {
        // An owner-drawn button leaves before ControlColours is called, so the parent gets
        // WM_DRAWITEM here and no colour message. A button has no items, hence item 0 and data 0.
        const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
        OwnerDraw(hwnd, hdc, ODT_BUTTON, 0, (state & BST_PUSHED) ? ODS_SELECTED : 0, client, 0);
        return;
    }
    const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    // Check boxes, radio buttons and group boxes ask for their colours as a static does. A push
    // button asks with WM_CTLCOLORBTN, but its face and text are set from the system colours
    // below, so the brush and text colour in the reply do not show.
    HBRUSH brush = ControlColours(hwnd, hdc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    const std::u16string text = TextOf(hwnd);
    const LRESULT check = SendMessageW(hwnd, BM_GETCHECK, 0, 0);
    if (push) {
        FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = client;
        if (type == BS_DEFPUSHBUTTON) {
            // The default button has a black frame one pixel wide, and the 3D edge moves in by
            // that pixel so that it does not paint over the frame.
            FrameRect(hdc, &edge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&edge, -1, -1);
        }
        // ButtonProc packs the check value, BST_PUSHED and BST_FOCUS into one number, so the
        // pushed state has to be masked out rather than compared.
        Edge(hdc, edge, (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        Text(hdc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    if (type == BS_GROUPBOX) {
        // Only the frame and the label: the controls inside show through, as on Windows.
        SIZE extent{};
        GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
        // The top line of the frame runs through the middle of the label: with text 13 pixels high
        // it starts 6 pixels down.
        const int lineY = std::max<LONG>(extent.cy / 2, 0);
        RECT frame{client.left, client.top + lineY, client.right, client.bottom};
        Etched(hdc, frame);
        // The label's rectangle is 4 pixels wider than the text, which leaves 2 on either side.
        // Filling it after the frame is drawn cuts the gap in the top line where the text goes, so
        // this order matters.
        RECT label{client.left + 6, client.top, client.left + 10 + extent.cx, client.top + extent.cy};
        FillRect(hdc, &label, brush);
        label.left += 2;
        Text(hdc, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE);
        return;
    }
    FillRect(hdc, &client, brush);
    // Check boxes and radio buttons: a 13-pixel box or circle, then the text.
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const int box = 13;
    // Centres the mark on the height of the control: in a client area 20 pixels high it starts at
    // (20 - 13) / 2 = 3.
    const int top = (client.top + client.bottom - box) / 2;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const int left = leftText ? client.right - box : client.left;
    RECT mark{left, top, left + box, top + box};
    // The inside of the mark takes the window colour when enabled and the face colour when
    // disabled. System colour brushes are shared and are not deleted here, unlike the frame pen.
    HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    HPEN framePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(hdc, framePen);
    if (radio) {
        Ellipse(hdc, mark.left, mark.top, mark.right, mark.bottom);
    } else {
        Rectangle(hdc, mark.left, mark.top, mark.right, mark.bottom);
    }
    SelectObject(hdc, oldPen);
    DeleteObject(framePen);
    // An unchecked button, or another value, keeps the empty mark. The indeterminate state has the
    // same shape as the checked one, but in grey.
    if (check == BST_CHECKED || check == BST_INDETERMINATE) {
        SelectObject(hdc, GetStockObject(check == BST_CHECKED ? BLACK_BRUSH : GRAY_BRUSH));
        SelectObject(hdc, GetStockObject(NULL_PEN));
        if (radio) {
            // Ellipse leaves out its right and bottom edge, so the dot is set in by 4 at the left
            // and top and by 3 at the other two sides to sit in the middle of the 13-pixel circle.
            Ellipse(hdc, mark.left + 4, mark.top + 4, mark.right - 3, mark.bottom - 3);
        } else {
            HPEN tick = CreatePen(PS_SOLID, 2, GetSysColor(check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            HGDIOBJ previous = SelectObject(hdc, tick);
            // Two strokes make the tick: down from 3,6 to 5,9, then up to 10,3, counted from the
            // corner of the box.
            MoveToEx(hdc, mark.left + 3, mark.top + 6, nullptr);
            LineTo(hdc, mark.left + 5, mark.top + 9);
            LineTo(hdc, mark.left + 10, mark.top + 3);
            SelectObject(hdc, previous);
            DeleteObject(tick);
        }
    }
    SelectObject(hdc, oldBrush);
    RECT label = client;
    // The text takes what the mark leaves of the client area, with a gap of 4 pixels, on whichever
    // side the mark is not.
    if (leftText) {
        label.right = mark.left - 4;
    } else {
        label.left = mark.right + 4;
    }
    Text(hdc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void PaintStatic(HWND hwnd, HDC hdc, const RECT& client) {
    const DWORD style = StyleOf(hwnd);
    const DWORD type = style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        OwnerDraw(hwnd, hdc, ODT_STATIC, 0, 0, client, 0);
        return;
    }
    HBRUSH brush = ControlColours(hwnd, hdc, WM_CTLCOLORSTATIC);
    switch (type) {
    case SS_ETCHEDHORZ:
        // An etched line uses the first two pixel rows of the client area, shadow above highlight;
        // the area below them is left unpainted. SS_ETCHEDVERT does the same with the first two
        // columns.
        Line(hdc, client.left, client.top, client.right, client.top, COLOR_BTNSHADOW);
        Line(hdc, client.left, client.top + 1, client.right, client.top + 1, COLOR_BTNHIGHLIGHT);
        return;
    case SS_ETCHEDVERT:
        Line(hdc, client.left, client.top, client.left, client.bottom, COLOR_BTNSHADOW);
        Line(hdc, client.left + 1, client.top, client.left + 1, client.bottom, COLOR_BTNHIGHLIGHT);
        return;
    case SS_ETCHEDFRAME: Etched(hdc, client); return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(hdc, &client, GetSysColorBrush(type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                                                 : type == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                                        : COLOR_BTNHIGHLIGHT));
        return;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(hdc, &client, GetSysColorBrush(type == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                                                : type == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                                      : COLOR_BTNHIGHLIGHT));
        return;
    default: break;
    }
    // The etched, frame and rectangle kinds have returned above, so the parent's brush fills the
    // background for text and pictures.
    FillRect(hdc, &client, brush);
    if (type == SS_BITMAP || type == SS_ICON) {
        // StaticProc keeps a single handle and does not look at the image type in the message. It
        // is the style that decides whether the handle is used as an icon or as a bitmap.
        HANDLE image = reinterpret_cast<HANDLE>(SendMessageW(hwnd, STM_GETIMAGE, type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP, 0));
        if (!image) return;
        if (type == SS_ICON) {
            // A width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size, not
            // stretched to the control.
            DrawIconEx(hdc, 0, 0, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
            return;
        }
        BITMAP bm{};
        // If the handle does not describe a bitmap, the control shows just its background.
        if (!GetObjectW(image, sizeof bm, &bm)) return;
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(memory, image);
        // SelectObject gives null when the bitmap cannot be selected, for example because another
        // DC holds it; then nothing is copied, but the memory DC is still deleted. The bitmap is
        // selected out again first, as it is not the painter's to destroy.
        if (old) {
            BitBlt(hdc, 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
        }
        DeleteDC(memory);
        return;
    }
    RECT textRect = client;
    if (style & SS_SUNKEN) {
        // A half-sunken edge, as a value shown in a field has.
        Line(hdc, client.left, client.bottom - 1, client.left, client.top, COLOR_BTNSHADOW);
        Line(hdc, client.left, client.top, client.right - 1, client.top, COLOR_BTNSHADOW);
        Line(hdc, client.right - 1, client.top, client.right - 1, client.bottom - 1, COLOR_BTNHIGHLIGHT);
        Line(hdc, client.left, client.bottom - 1, client.right, client.bottom - 1, COLOR_BTNHIGHLIGHT);
        InflateRect(&textRect, -2, -1);
    }
    UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // Text wraps by default. SS_SIMPLE and SS_LEFTNOWORDWRAP are the two kinds drawn on a single
    // line.
    format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // On a text static this style centres the line vertically. DT_VCENTER works just with
    // DT_SINGLELINE, so wrapping has to be taken out again.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    Text(hdc, TextOf(hwnd), textRect, format);
}

void PaintEdit(HWND hwnd, HDC hdc, const RECT& client) {
    const DWORD style = StyleOf(hwnd);
    // A read-only or disabled edit asks its parent with WM_CTLCOLORSTATIC, so a parent that
    // colours its edit boxes has to handle that message as well to reach these.
    const bool readOnly = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
    HBRUSH brush = ControlColours(hwnd, hdc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(hdc, &client, brush);
    Edge(hdc, client, true);
    std::u16string text = TextOf(hwnd);
    // Each character is replaced by the mask, so the length still shows: "abc" with '*' is drawn
    // as "***". EditProc answers '*' when ES_PASSWORD is set but no character was chosen, and 0
    // when the text is to be shown plainly.
    if (const WCHAR password = static_cast<WCHAR>(SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0))) {
        text.assign(text.size(), password);
    }
    RECT inner = client;
    // Two pixels belong to the sunken edge; the text gets one more of space at the left and right.
    InflateRect(&inner, -3, -2);
    Text(hdc, text, inner, (style & ES_MULTILINE) ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Fetches the text of one entry of a list box or combo box in two steps, length first and then the
// characters. An error (-1) or an empty entry gives an empty string. The buffer has one zeroed
// place more than the length, so the text is terminated when the string is built from it.
std::u16string ItemText(HWND hwnd, UINT lengthMessage, UINT textMessage, LRESULT index) {
    const LRESULT length = SendMessageW(hwnd, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length <= 0) return std::u16string();
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
    SendMessageW(hwnd, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    return std::u16string(buffer.data());
}

void PaintComboBox(HWND hwnd, HDC hdc, const RECT& client) {
    const DWORD style = StyleOf(hwnd);
    HBRUSH brush = ControlColours(hwnd, hdc, WM_CTLCOLOREDIT);
    // An index of -1 asks for the height of the selection field, not of a row in the list.
    const LRESULT height = SendMessageW(hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    // The 6 extra pixels match the inset of 3 at the top and bottom of the item below: a height of
    // 16 makes a field of 22 and leaves 16 for the item. A height of 12 would give 18, so the
    // minimum of 20 applies.
    RECT field{client.left, client.top, client.right, client.top + std::max<LONG>(static_cast<LONG>(height) + 6, 20)};
    field.bottom = std::min(field.bottom, client.bottom);
    FillRect(hdc, &field, brush);
    Edge(hdc, field, true);
    const int buttonWidth = 17;
    RECT button{field.right - 2 - buttonWidth, field.top + 2, field.right - 2, field.bottom - 2};
    FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
    Edge(hdc, button, false);
    Arrow(hdc, button, false, IsWindowEnabled(hwnd) != FALSE);
    RECT item{field.left + 3, field.top + 3, button.left - 1, field.bottom - 3};
    const LRESULT selected = SendMessageW(hwnd, CB_GETCURSEL, 0, 0);
    const bool focused = GetFocus() == hwnd && IsWindowEnabled(hwnd);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        // With nothing selected the parent is still asked to draw the field; the -1 then arrives
        // as an itemID of 0xFFFFFFFF with data 0.
        const ULONG_PTR data = selected >= 0 ? static_cast<ULONG_PTR>(SendMessageW(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)) : 0;
        // ODS_COMBOBOXEDIT tells the parent that it draws the closed field. RenderDroppedList
        // leaves the flag out for the rows of the dropped list.
        OwnerDraw(hwnd, hdc, ODT_COMBOBOX, static_cast<UINT>(selected), ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0), item, data);
        return;
    }
    // The low two bits of the style hold the combo box kind, and CBS_DROPDOWNLIST is 3, so they
    // are compared as a number. A drop-down list shows the selected entry; the other kinds, or a
    // list with no selection, show the window text.
    const std::u16string text = (style & 3) == CBS_DROPDOWNLIST && selected >= 0
                                    ? ItemText(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, selected)
                                    : TextOf(hwnd);
    if (focused && (style & 3) == CBS_DROPDOWNLIST) {
        FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    RECT textRect = item;
    textRect.left += 1;
    Text(hdc, text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void PaintListBox(HWND hwnd, HDC hdc, const RECT& client) {
    const DWORD style = StyleOf(hwnd);
    HBRUSH brush = ControlColours(hwnd, hdc, WM_CTLCOLORLISTBOX);
    FillRect(hdc, &client, brush);
    Edge(hdc, client, true);
    const LRESULT count = SendMessageW(hwnd, LB_GETCOUNT, 0, 0);
    const LRESULT top = std::max<LRESULT>(0, SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0));
    const LRESULT selected = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
    // At least 1, so that an answer of 0 or an error cannot lead to a division by zero below.
    const int height = std::max<int>(1, static_cast<int>(SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0)));
    // The sunken edge takes 2 pixels at the top and at the bottom. A client height of 100 leaves
    // 96, which holds 6 rows of 16; a seventh entry makes 112 and calls for the scroll bar if the
    // style has WS_VSCROLL.
    const int room = static_cast<int>(client.bottom - client.top) - 4;
    const int shown = std::max(1, room / height);
    // A list with more lines than it shows has its scroll bar when its style asks for one.
    const bool bar = (style & WS_VSCROLL) && count * height > room;
    const int right = static_cast<int>(client.right) - 2 - (bar ? kScrollBarSize : 0);
    // Each row sets the text colour anew, so the one chosen in ControlColours is kept here for the
    // rows that are not highlighted.
    const COLORREF text = GetTextColor(hdc);
    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, client.left + 2, client.top + 2, right, client.bottom - 2);
    for (LRESULT i = top; i < count; ++i) {
        const int y = client.top + 2 + static_cast<int>(i - top) * height;
        // A last row that fits in part is still drawn, and the clip region cuts it at the edge. It
        // does not count in shown.
        if (y >= client.bottom) break;
        RECT row{client.left + 2, y, right, y + height};
        const bool isSelected = i == selected;
        if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            const ULONG_PTR data = static_cast<ULONG_PTR>(SendMessageW(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            OwnerDraw(hwnd, hdc, ODT_LISTBOX, static_cast<UINT>(i), isSelected ? ODS_SELECTED : 0, row, data);
            continue;
        }
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        if (isSelected) FillRect(hdc, &row, GetSysColorBrush(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(hdc, isSelected && enabled ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        row.left += 2;
        Text(hdc, ItemText(hwnd, LB_GETTEXTLEN, LB_GETTEXT, i), row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // This has to come before the scroll bar: the clip region ends at right, which is exactly
    // where the bar begins.
    RestoreDC(hdc, saved);
    if (bar) {
        const RECT place{right, client.top + 2, client.right - 2, client.bottom - 2};
        PaintScrollBar(hdc, place, true, static_cast<int>(top), shown, static_cast<int>(count));
    }
    KwPlatInternal::PaintedView view;
    view.window = hwnd;
    // Entries out of sight are reported even when the style asks for no scroll bar; verticalBar
    // then says whether the list shows a way to reach them.
    view.rowsBeyond = top > 0 || count * height > room;
    view.verticalBar = bar;
    // A selected row that is cut off at the bottom counts as hidden, because shown counts whole
    // rows. With top 2 and shown 6, rows 2 to 7 count as visible.
    view.selectionHidden = selected >= 0 && (selected < top || selected >= top + shown);
    KwPlatInternal::NotePaintedView(view);
}

void PaintTrackbar(HWND hwnd, HDC hdc, const RECT& client) {
    FillRect(hdc, &client, ControlColours(hwnd, hdc, WM_CTLCOLORSTATIC));
    const int mid = (client.top + client.bottom) / 2;
    RECT channel{client.left + 8, mid - 2, client.right - 8, mid + 2};
    Edge(hdc, channel, true);
    const int x = TrackbarThumbPixel(hwnd);
    // The thumb is 11 pixels wide with x as its middle: x - 5 to x + 5, as the right side of a
    // rectangle is not included.
    RECT thumb{x - 5, mid - 10, x + 6, mid + 10};
    FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    Edge(hdc, thumb, false);
}

void PaintUpDown(HWND hwnd, HDC hdc, const RECT& client) {
    RECT up{client.left, client.top, client.right, (client.top + client.bottom) / 2};
    // The lower half starts where the upper one ends, so an odd height leaves no gap: 21 pixels
    // are split into 10 and 11.
    RECT down{client.left, up.bottom, client.right, client.bottom};
    for (const RECT& r : {up, down}) {
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        Edge(hdc, r, false);
    }
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    Arrow(hdc, up, true, enabled);
    Arrow(hdc, down, false, enabled);
}

void PaintTabControl(HWND hwnd, HDC hdc, const RECT& client) {
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const LRESULT selected = SendMessageW(hwnd, TCM_GETCURSEL, 0, 0);
    // The tab rectangles, the header height and the arrows come from one layout, so the page, the
    // tabs and the arrows drawn below agree with each other.
    const TabLayout layout = LayoutTabs(hwnd);
    RECT body{client.left, client.top + layout.header, client.right, client.bottom};
    Edge(hdc, body, false);
    KwPlatInternal::PaintedView view;
    view.window = hwnd;
    view.tabArrows = layout.arrows;
    // The selected tab last: it stands out of its row and joins the page below it.
    std::vector<size_t> order;
    // With three tabs and the second selected the order is 0, 2, 1. Without a selection (-1) the
    // tabs are drawn as they stand.
    for (size_t i = 0; i < layout.tabs.size(); ++i) {
        if (static_cast<LRESULT>(i) != selected) order.push_back(i);
    }
    if (selected >= 0 && static_cast<size_t>(selected) < layout.tabs.size()) order.push_back(static_cast<size_t>(selected));
    for (size_t i : order) {
        const RECT& place = layout.tabs[i];
        const bool whole = place.left >= layout.area.left && place.right <= layout.area.right;
        if (!whole) {
            // Only whole tabs are shown on a scrolled row; the arrows bring in the others.
            view.tabsBeyond = true;
            if (static_cast<LRESULT>(i) == selected) view.selectionHidden = true;
            continue;
        }
        WCHAR label[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = label;
        item.cchTextMax = 128;
        SendMessageW(hwnd, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        const bool isSelected = static_cast<LRESULT>(i) == selected;
        RECT tab = place;
        // The selected tab grows by 2 pixels at the left, right and top and by 1 at the bottom, so
        // it overlaps its neighbours. That works because it is painted after them.
        if (isSelected) {
            InflateRect(&tab, 2, 0);
            tab.top -= 2;
            tab.bottom += 1;
        }
        FillRect(hdc, &tab, GetSysColorBrush(COLOR_BTNFACE));
        Line(hdc, tab.left, tab.bottom - 1, tab.left, tab.top, COLOR_BTNHIGHLIGHT);
        Line(hdc, tab.left, tab.top, tab.right - 1, tab.top, COLOR_BTNHIGHLIGHT);
        Line(hdc, tab.right - 1, tab.top, tab.right - 1, tab.bottom, COLOR_3DDKSHADOW);
        // The selected tab gets no line at its bottom, which leaves it open towards the page.
        if (!isSelected) Line(hdc, tab.left, tab.bottom - 1, tab.right, tab.bottom - 1, COLOR_BTNHIGHLIGHT);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        // The label is centred in the layout's rectangle, not in the enlarged one, so the text
        // does not move when a tab is selected.
        Text(hdc, label, place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (layout.arrows) {
        for (const RECT* arrow : {&layout.back, &layout.forward}) {
            FillRect(hdc, arrow, GetSysColorBrush(COLOR_BTNFACE));
            Edge(hdc, *arrow, false);
            SideArrow(hdc, *arrow, arrow == &layout.back);
        }
    }
    KwPlatInternal::NotePaintedView(view);
}

void PaintListView(HWND hwnd, HDC hdc, const RECT& client) {
    HBRUSH brush = ControlColours(hwnd, hdc, WM_CTLCOLORLISTBOX);
    const COLORREF textColour = GetTextColor(hdc);
    FillRect(hdc, &client, brush);
    Edge(hdc, client, true);
    const ListViewPaint list = ListViewPaintState(hwnd);
    std::vector<int> widths;
    for (const auto& column : list.columns) widths.push_back(column.second);
    // A list without columns is drawn as one column as wide as the client area; otherwise the loop
    // over the widths would draw no text.
    if (widths.empty()) widths.push_back(client.right - client.left);
    // The limits of the rows: the view width ends where the vertical bar begins, and the bottom
    // leaves room for the horizontal bar when there is one.
    const int right = static_cast<int>(client.left) + 2 + list.viewWidth;
    const int bottom = static_cast<int>(client.bottom) - 2 - (list.horizontal ? kScrollBarSize : 0);
    // The header: a button a column with its heading, scrolled with the columns.
    if (list.header > 0) {
        const int saved = SaveDC(hdc);
        IntersectClipRect(hdc, client.left + 2, client.top + 2, right, client.top + list.header);
        // Header cells and row cells are both moved left by scrollX, which keeps each heading
        // above its column. With scrollX 30 the first heading starts 30 pixels left of the border
        // and is clipped.
        int x = static_cast<int>(client.left) + 2 - list.scrollX;
        for (const auto& [heading, width] : list.columns) {
            RECT cell{x, client.top + 2, x + width, client.top + list.header};
            FillRect(hdc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            Edge(hdc, cell, false);
            RECT label{cell.left + 6, cell.top, cell.right - 4, cell.bottom};
            SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            Text(hdc, heading, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += width;
        }
        // The header strip to the right of the last column is filled with one blank cell, if the
        // columns end before the view does.
        RECT rest{x, client.top + 2, right, client.top + list.header};
        if (rest.left < rest.right) {
            FillRect(hdc, &rest, GetSysColorBrush(COLOR_BTNFACE));
            Edge(hdc, rest, false);
        }
        RestoreDC(hdc, saved);
    }
    const LRESULT count = SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
    auto* smallImages = reinterpret_cast<HIMAGELIST>(SendMessageW(hwnd, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    int imageWidth = 0, imageHeight = 0;
    // A list whose picture size cannot be read is drawn without pictures; the width and height are
    // needed below to place them.
    if (smallImages && !ImageList_GetIconSize(smallImages, &imageWidth, &imageHeight)) smallImages = nullptr;
    KwPlatInternal::PaintedView view;
    view.window = hwnd;
    view.verticalBar = list.vertical;
    view.horizontalBar = list.horizontal;
    view.rowsBeyond = list.top > 0 || count > list.rowsShown;
    view.columnsBeyond = list.scrollX > 0 || list.columnsWidth > list.viewWidth + 4;  // the border's width, as the list lays out
    const int saved = SaveDC(hdc);
    // The clip region starts below the header, so a row cannot paint over the headings, and it
    // leaves out both scroll bars.
    IntersectClipRect(hdc, client.left + 2, client.top + std::max(2, list.header), right, bottom);
    bool selectionSeen = false, selectionShown = false;
    // The loop visits the items above and below the view as well, because it also looks for the
    // first selected one. That is why rows out of sight are passed over with continue and do not
    // end the loop.
    for (LRESULT i = 0; i < count; ++i) {
        const bool selected = (SendMessageW(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        const bool inView = i >= list.top && i < list.top + std::max(1, list.rowsShown);
        // Just the first selected item decides whether the selection counts as shown, even if
        // others are selected further down.
        if (selected && !selectionSeen) {
            selectionSeen = true;
            selectionShown = inView;
        }
        if (i < list.top) continue;
        const int y = ListViewRowTop(hwnd, static_cast<int>(i));
        if (y >= bottom) continue;
        RECT row{client.left + 2, y, right, y + kRowHeight};
        if (selected) FillRect(hdc, &row, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(hdc, selected && IsWindowEnabled(hwnd) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
        int x = static_cast<int>(client.left) + 4 - list.scrollX;
        for (size_t column = 0; column < widths.size(); ++column) {
            WCHAR text[260] = {};
            LVITEMW item{};
            item.iSubItem = static_cast<int>(column);
            item.pszText = text;
            item.cchTextMax = 260;
            SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            // The text stops 4 pixels before the next column begins, so neighbouring texts do not
            // touch.
            RECT cell{x, y, x + widths[column] - 4, y + kRowHeight};
            // The first column keeps room for the small picture, shown when the row names one.
            if (column == 0 && smallImages) {
                LVITEMW image{};
                image.mask = LVIF_IMAGE;
                image.iItem = static_cast<int>(i);
                SendMessageW(hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image));
                // A row may name no picture (a negative index) or one the image list does not
                // have; both are left blank.
                if (image.iImage >= 0 && image.iImage < ImageList_GetImageCount(smallImages)) {
                    ImageList_Draw(smallImages, image.iImage, hdc, x, y + (kRowHeight - imageHeight) / 2, ILD_NORMAL);
                }
                cell.left += imageWidth + 2;
            }
            Text(hdc, text, cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += widths[column];
        }
    }
    RestoreDC(hdc, saved);
    view.selectionHidden = selectionSeen && !selectionShown;
    if (list.vertical) {
        const RECT bar{right, client.top + 2, client.right - 2, bottom};
        // This bar is measured in rows, the horizontal one below in pixels; PaintScrollBar just
        // needs its three numbers to share a unit.
        PaintScrollBar(hdc, bar, true, list.top, list.rowsShown, static_cast<int>(count));
    }
    if (list.horizontal) {
        const RECT bar{client.left + 2, bottom, right, client.bottom - 2};
        PaintScrollBar(hdc, bar, false, list.scrollX, list.viewWidth, list.columnsWidth);
    }
    KwPlatInternal::NotePaintedView(view);
}

void PaintTreeView(HWND hwnd, HDC hdc, const RECT& client) {
    HBRUSH brush = ControlColours(hwnd, hdc, WM_CTLCOLORLISTBOX);
    const COLORREF text = GetTextColor(hdc);
    FillRect(hdc, &client, brush);
    Edge(hdc, client, true);
    const TreePaint tree = TreeViewPaintState(hwnd);
    const bool focused = GetFocus() == hwnd;
    // Without the focus the selection disappears, unless TVS_SHOWSELALWAYS asks for it to stay. It
    // is then drawn on the face colour instead of the highlight colour.
    const bool showSelection = focused || (StyleOf(hwnd) & TVS_SHOWSELALWAYS);
    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, client.left + 2, client.top + 2, tree.textRight, tree.textBottom);
    KwPlatInternal::PaintedView view;
    view.window = hwnd;
    view.verticalBar = tree.vertical;
    view.horizontalBar = tree.horizontal;
    const int rowsRoom = tree.textBottom - static_cast<int>(client.top) - 2;
    int y = static_cast<int>(client.top) + 2;
    int allRows = 0;
    // Rows can differ in height, so their heights are added up; the number of rows times
    // itemHeight would be too small with taller items.
    for (const TreeRow& row : tree.rows) allRows += row.height;
    for (size_t i = static_cast<size_t>(std::max(0, tree.first)); i < tree.rows.size(); ++i) {
        const TreeRow& row = tree.rows[i];
        if (y >= tree.textBottom) break;
        // The text on the item's first row.
        RECT cell{client.left + 4 + 16 * row.depth - tree.scrollX, y, tree.textRight, y + tree.itemHeight};
        // The cell above is one itemHeight high, but y moves on by the full height of the item. An
        // item that takes three rows has its text on the first and leaves the other two blank.
        y += row.height;
        const bool selected = row.item == tree.selected && showSelection;
        SetTextColor(hdc, text);
        if (selected) {
            // The highlight covers the text with 2 pixels on either side, not the whole row as in
            // a list box.
            RECT mark{cell.left - 2, cell.top, cell.left + row.width + 2, cell.bottom};
            const bool active = focused && IsWindowEnabled(hwnd);
            FillRect(hdc, &mark, GetSysColorBrush(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            if (active) SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        Text(hdc, row.text, cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    RestoreDC(hdc, saved);
    view.rowsBeyond = tree.first > 0 || allRows > rowsRoom;
    // The widest row is compared with the visible width, from the left border to textRight. Being
    // scrolled sideways also means that something lies out of view.
    view.columnsBeyond = tree.widest > tree.textRight - static_cast<int>(client.left) - 2 || tree.scrollX > 0;
    for (size_t i = 0; i < tree.rows.size(); ++i) {
        if (tree.rows[i].item != tree.selected) continue;
        const int shownRow = static_cast<int>(i) - tree.first;
        view.selectionHidden = shownRow < 0 || shownRow >= std::max(1, tree.rowsShown);
    }
    if (tree.vertical) {
        const RECT bar{tree.textRight, client.top + 2, client.right - 2, tree.textBottom};
        PaintScrollBar(hdc, bar, true, tree.first, tree.rowsShown, static_cast<int>(tree.rows.size()));
    }
    if (tree.horizontal) {
        const RECT bar{client.left + 2, tree.textBottom, tree.textRight, client.bottom - 2};
        PaintScrollBar(hdc, bar, false, tree.scrollX, tree.textRight - static_cast<int>(client.left) - 2, tree.widest);
    }
    KwPlatInternal::NotePaintedView(view);
}

}  // namespace

// Prepares the font and picks the painter by class name. CommonControlProc calls this for
// WM_PAINT, between BeginPaint and EndPaint. A class with no branch here, such as
// tooltips_class32, paints nothing.
void PaintControl(HWND hwnd, HDC hdc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    // A control may have no font, or hold a handle that is no font; the default GUI font takes its
    // place. The font has to be selected before the painters run, as the group box measures its
    // label with it.
    if (!font || GetObjectType(font) != OBJ_FONT) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(hdc, font);
    const std::u16string name = ClassOf(hwnd);
    if (name == u"button") {
        PaintButton(hwnd, hdc, client);
    } else if (name == u"static") {
        PaintStatic(hwnd, hdc, client);
    } else if (name == u"edit" || name == u"sysdatetimepick32") {
        // A date picker is drawn as an edit box showing its window text.
        PaintEdit(hwnd, hdc, client);
    } else if (name == u"combobox") {
        PaintComboBox(hwnd, hdc, client);
    } else if (name == u"listbox") {
        PaintListBox(hwnd, hdc, client);
    } else if (name == u"msctls_trackbar32") {
        PaintTrackbar(hwnd, hdc, client);
    } else if (name == u"msctls_updown32") {
        PaintUpDown(hwnd, hdc, client);
    } else if (name == u"systabcontrol32") {
        PaintTabControl(hwnd, hdc, client);
    } else if (name == u"syslistview32") {
        PaintListView(hwnd, hdc, client);
    } else if (name == u"systreeview32") {
        PaintTreeView(hwnd, hdc, client);
    }
    if (oldFont) SelectObject(hdc, oldFont);
}

}  // namespace KwPlatInternal

// The dropped list of a combo box, drawn as the system's list window draws it: the dropped
// width (at least the combo's own), one entry a row of the list's item height, owner-drawn
// entries through WM_DRAWITEM to the combo's parent, the current entry selected.
bool KwPlat::RenderDroppedList(HWND combo, WindowPicture& picture) {
    using namespace KwPlatInternal;
    WCHAR cls[16] = {};
    // A class name longer than the buffer is cut at 15 characters, so it cannot be mistaken for
    // "ComboBox".
    if (!GetClassNameW(combo, cls, 16) || std::u16string(cls) != u"ComboBox") return false;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const int itemHeight = std::max(1, static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)));
    const int width = static_cast<int>(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0));
    // The 2 extra pixels are the frame above and below. Five entries of 16 give 82; an empty list
    // still gets the height of one row, 18.
    const int height = std::max(1, count) * itemHeight + 2;
    if (width <= 0 || count < 0) return false;
    HDC screen = GetDC(nullptr);
    HDC hdc = CreateCompatibleDC(screen);
    // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap of one pixel,
    // and a bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(hdc, bitmap);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    const RECT all{0, 0, width, height};
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(hdc, &all, frame);
    DeleteObject(frame);
    const DWORD style = StyleOf(combo);
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    for (int i = 0; i < count; ++i) {
        // Rows lie inside the one-pixel frame: with a height of 16, entry 2 runs from 33 to 49.
        const RECT item{1, 1 + i * itemHeight, width - 1, 1 + (i + 1) * itemHeight};
        const bool isSelected = i == selected;
        // The colours are set before the owner-draw branch, so a parent that draws the entry finds
        // the usual ones for its state in the DC.
        SetTextColor(hdc, GetSysColor(isSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(isSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            const auto data = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            OwnerDraw(combo, hdc, ODT_COMBOBOX, static_cast<UINT>(i), isSelected ? ODS_SELECTED : 0, item, data);
            continue;
        }
        if (isSelected) FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        RECT textRect = item;
        textRect.left += 2;
        Text(hdc, ItemText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, i), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (oldFont) SelectObject(hdc, oldFont);
    // The bitmap is taken out of the DC before both are handed to TakeBitmapPicture, whose result
    // is the result of this function.
    SelectObject(hdc, oldBitmap);
    return KwPlatInternal::TakeBitmapPicture(hdc, bitmap, width, height, picture);
}
