// Picture controls.
#include "controls/ctlbitmap.h"

#include <win/metrics.h>

#include <algorithm>
#include <cstdlib>

#include "constraints/cstmessage.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Draws a feature's bitmap, or a stack of bitmap layers, in a subclassed child window of a dialog,
// leaving magenta pixels transparent. Refresh reads the current value, subclasses the window and,
// if something changed, invalidates its area in the dialog; WM_PAINT then arrives through
// BitmapWindowProc and ends in OnPaint. There the layer list is rebuilt, composed in a memory DC
// over a copy of the background, and copied to the window. The canvas and the last drawn size live
// on between paints. The clickable classes add a hand cursor, and a click can change the option or
// open a dialog.
constexpr COLORREF kTransparent = 0xFF00FF;

// Finds the control through the pointer that Subclass stores in GWLP_USERDATA and hands the
// message to its virtual WindowProc, so derived classes see it first. Subclass installs this
// procedure before it stores the pointer, so a message in between finds null and gets the default
// handling.
LRESULT CALLBACK BitmapWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<CBitmapCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, control->GetDlgHandle());
    return control->WindowProc(msg);
}

// Leading digits count and the rest is ignored, so "12px" gives 12; an empty list or text without
// a number gives 0, which suits a missing offset.
int FirstNumber(const std::vector<std::string>& values) {
    return values.empty() ? 0 : static_cast<int>(std::strtol(values[0].c_str(), nullptr, 10));
}

// The first library of a comma-separated list that holds the bitmap.
HMODULE FindBitmapIn(IDataMgr* dataMgr, const std::u16string& list, int bitmapId) {
    // A numeric resource id has 16 bits, so ids outside 1 to 65535 are refused before the lookup.
    if (list.empty() || bitmapId <= 0 || bitmapId > 0xFFFF) return nullptr;
    return dataMgr->FindResourceModule(list, static_cast<UINT>(bitmapId), RT_BITMAP);
}

}  // namespace

// The scale is the screen's dots per inch over 96: 144 dpi gives 1.5. If no screen DC can be had,
// both factors stay at 1.0.
CBitmapCtrl::CBitmapCtrl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {
    if (HDC screen = GetDC(nullptr)) {
        m_scaleX = GetDeviceCaps(screen, LOGPIXELSX) / 96.0;
        m_scaleY = GetDeviceCaps(screen, LOGPIXELSY) / 96.0;
        ReleaseDC(nullptr, screen);
    }
}

// The old window procedure goes back first, because the window can outlive this object and would
// otherwise call into freed memory.
CBitmapCtrl::~CBitmapCtrl() {
    if (m_oldProc && m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
    if (m_canvasDC) {
        // A bitmap cannot be deleted while it is selected into a DC, so the canvas DC gets its
        // first bitmap back before both are destroyed.
        SelectObject(m_canvasDC, m_canvasOldBitmap);
        DeleteDC(m_canvasDC);
    }
    if (m_canvasBitmap) DeleteObject(m_canvasBitmap);
    ClearLayers();
}

void CBitmapCtrl::OnInitDialog(CMsgInfo& msg) {
    OnInitImage();
    Refresh(msg);
}

// Both checks run before the decision, so a changed binding and a changed value each count.
// Subclass is tried on each refresh and does nothing once the window is taken over. The result is
// false when no redraw was needed.
bool CBitmapCtrl::Refresh(CMsgInfo&) {
    const int mask = CheckChanges();
    const bool changed = m_dspInfo && m_dspInfo->ReadValue();
    Subclass();
    UpdateDisplay();
    return NeedsRedraw(mask, changed) ? Redraw() : false;
}

// The rectangle is in client coordinates of the dialog, as GetImageRect delivers it. No repaint is
// requested, since OnPaint calls this right after drawing.
void CBitmapCtrl::MoveTo(const RECT& rect) {
    if (m_hWnd) MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

LRESULT CBitmapCtrl::WindowProc(CMsgInfo& msg) {
    if (msg.m_message == WM_PAINT) return OnPaint();
    return CallOldWindowProc(msg);
}

// Rebuilds the layer list for each paint, so the picture follows the current option. A mixed image
// collects its layers and paints them together; a single picture is painted by AddLayer, and the
// window then grows to the size DrawLayers recorded. That order matters, because GetImageRect
// reads the recorded size.
LRESULT CBitmapCtrl::OnPaint() {
    LRESULT result = TRUE;
    ClearLayers();
    if (IsImageMixed()) {
        result = BuildMixedLayers() ? TRUE : FALSE;
        PaintLayers(m_layers);
    } else {
        AddLayer(GetBitmapId(), 0, 0);
        RECT rect{};
        GetImageRect(rect);
        MoveTo(rect);
    }
    UpdateDisplay();
    return result;
}

// Gives the control's rectangle in client coordinates of the dialog, or an empty one without a
// window.
void CBitmapCtrl::GetImageRect(RECT& rect) {
    rect = RECT{};
    if (!m_hWnd) return;
    GetWindowRect(m_hWnd, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(m_hDlg, &topLeft);
    ScreenToClient(m_hDlg, &bottomRight);
    rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    if (!IsImageMixed()) {
        // A single picture may be larger than its window but does not shrink it: a window 50 wide
        // with a drawn width of 75 gives 75, while a drawn width of 0, before the first paint,
        // leaves 50.
        rect.right = std::max<LONG>(rect.right, rect.left + m_drawnWidth);
        rect.bottom = std::max<LONG>(rect.bottom, rect.top + m_drawnHeight);
    }
}

bool CBitmapCtrl::Redraw() {
    RECT rect{};
    GetImageRect(rect);
    // The dialog is invalidated rather than the control alone, because the background behind
    // transparent pixels must be erased and drawn anew before the picture goes over it.
    return RedrawWindow(m_hDlg, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME) != FALSE;
}

bool CBitmapCtrl::NeedsRedraw(int mask, bool valueChanged) { return mask != 0 || valueChanged; }

// Fills draw with the picture and a matching mask, each selected in its own memory DC. It can
// return false with some handles already set, so the caller must call ReleaseDrawContext in both
// cases.
bool CBitmapCtrl::PrepareTransparentBitmap(HMODULE module, int bitmapId, CTransparentDraw& draw) {
    draw = CTransparentDraw{};
    draw.imageBitmap = LoadBitmapResource(module, bitmapId);
    if (!draw.imageBitmap) return false;
    BITMAP info{};
    if (!GetObjectW(draw.imageBitmap, sizeof(info), &info)) return false;
    draw.width = info.bmWidth;
    draw.height = info.bmHeight;

    draw.image = CreateCompatibleDC(nullptr);
    if (!draw.image) return false;
    SelectObject(draw.image, draw.imageBitmap);

    // Magenta pixels become 1 in a monochrome copy, all others 0.
    HDC monoDC = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(draw.width, draw.height, 1, 1, nullptr);
    if (!monoDC || !mono) {
        if (monoDC) DeleteDC(monoDC);
        if (mono) DeleteObject(mono);
        return false;
    }
    HGDIOBJ monoOld = SelectObject(monoDC, mono);
    // In a colour to monochrome copy, pixels equal to the source DC's background colour become 1.
    // The colour must therefore be set on the image DC, and before the copy.
    const COLORREF oldBack = SetBkColor(draw.image, kTransparent);
    BitBlt(monoDC, 0, 0, draw.width, draw.height, draw.image, 0, 0, SRCCOPY);
    SetBkColor(draw.image, oldBack);

    // The mask: black where the picture is transparent, white where it draws.
    draw.mask = CreateCompatibleDC(draw.image);
    // The bitmap is made to match the image DC, which already holds the picture. A new memory DC
    // holds a monochrome bitmap, so asking draw.mask here would give a monochrome mask.
    draw.maskBitmap = CreateCompatibleBitmap(draw.image, draw.width, draw.height);
    bool ok = draw.mask && draw.maskBitmap;
    if (ok) {
        SelectObject(draw.mask, draw.maskBitmap);
        // The copy inverts the bits while expanding them to colour: a magenta pixel, 1 in the
        // monochrome copy, ends black, and a picture pixel, 0 there, ends white.
        BitBlt(draw.mask, 0, 0, draw.width, draw.height, monoDC, 0, 0, NOTSRCCOPY);
    }
    SelectObject(monoDC, monoOld);
    DeleteObject(mono);
    DeleteDC(monoDC);
    if (!ok) return false;
    // The transparent area of the image turns white; the picture stays.
    BitBlt(draw.image, 0, 0, draw.width, draw.height, draw.mask, 0, 0, MERGEPAINT);
    return true;
}

// The DCs go before their bitmaps, since the bitmaps are still selected and could not be deleted
// otherwise. The reset at the end makes a second call harmless.
void CBitmapCtrl::ReleaseDrawContext(CTransparentDraw& draw) {
    if (draw.image) DeleteDC(draw.image);
    if (draw.imageBitmap) DeleteObject(draw.imageBitmap);
    if (draw.mask) DeleteDC(draw.mask);
    if (draw.maskBitmap) DeleteObject(draw.maskBitmap);
    draw = CTransparentDraw{};
}

void CBitmapCtrl::Subclass() {
    // A second pass would store BitmapWindowProc as its own predecessor, and CallOldWindowProc
    // would then recurse without end.
    if (m_oldProc || !m_hWnd) return;
    m_oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BitmapWindowProc)));
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CBitmapCtrl::CallOldWindowProc(CMsgInfo& msg) {
    // The cast through LONG keeps the value negative when it is widened to a 64-bit LRESULT.
    if (!m_oldProc) return static_cast<LRESULT>(static_cast<LONG>(0x80004005));
    return CallWindowProcW(m_oldProc, m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
}

void CBitmapCtrl::PaintLayers(std::vector<CBitmapLayer>& layers) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc) DrawLayers(dc, layers);
    EndPaint(m_hWnd, &paint);
}

// Paints the whole list at once after adding to it, so a caller with several layers fills m_layers
// itself and paints once, as the mixed branch of OnPaint does.
void CBitmapCtrl::AddLayer(int bitmapId, int x, int y) {
    m_layers.push_back(CBitmapLayer{bitmapId, x, y, 1});
    PaintLayers(m_layers);
}

// Composes the layers in list order in an off-screen bitmap, later ones over earlier ones, and
// copies the result to dc in one step. A mixed image is as large as the client area and is not
// scaled; a single picture is composed in its own pixels and stretched at the end.
void CBitmapCtrl::DrawLayers(HDC dc, std::vector<CBitmapLayer>& layers) {
    int width = 0;
    int height = 0;
    GetImageSize(width, height);
    const bool mixed = IsImageMixed();
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1)) : nullptr;
    if (!memory || !bitmap) {
        if (memory) DeleteDC(memory);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool ready = mixed ? PrepareCanvas(memory, width, height) : PrepareCanvas(memory, ScaleX(width), ScaleY(height));
    if (ready) {
        for (const CBitmapLayer& layer : layers) {
            CTransparentDraw draw;
            if (PrepareTransparentBitmap(GetBitmapModule(layer.id), layer.id, draw)) {
                // The mask turns the picture's pixels white and the AND then puts the image in:
                // 0xFFFFFF & 0x204080 is 0x204080. Where the picture is transparent, OR with black
                // and AND with white both keep the background. Swapping the two steps would lose
                // the picture.
                BitBlt(memory, layer.x, layer.y, draw.width, draw.height, draw.mask, 0, 0, SRCPAINT);
                BitBlt(memory, layer.x, layer.y, draw.width, draw.height, draw.image, 0, 0, SRCAND);
                if (!mixed) {
                    // Recorded in screen pixels for GetImageRect, which uses it to size the window
                    // of a single picture.
                    m_drawnWidth = ScaleX(draw.width);
                    m_drawnHeight = ScaleY(draw.height);
                }
            }
            // Runs after a failed preparation too, because that can leave handles behind.
            ReleaseDrawContext(draw);
        }
    }
    if (mixed) {
        BlitImage(dc, width, height, memory, width, height);
    } else {
        BlitImage(dc, ScaleX(width), ScaleY(height), memory, width, height);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

HBITMAP CBitmapCtrl::LoadBitmapResource(HMODULE module, int bitmapId) {
    if (!module || bitmapId <= 0 || bitmapId > 0xFFFF) return nullptr;
    // Zero for the sizes without a default-size flag loads the bitmap at its own size. The caller
    // owns the handle and must delete it.
    return static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, 0));
}

void CBitmapCtrl::OnInitImage() {}

// A feature with options is judged by its current option alone: if that option has no "*Bitmap:"
// values, the feature's own values are not tried.
bool CBitmapCtrl::ReadBitmapValues(std::vector<std::string>& values) {
    values.clear();
    if (!m_dataMgr) return false;
    const std::string feature = GetFeatureName();
    if (feature.empty()) return false;
    std::vector<std::string> options;
    if (m_dataMgr->EnumOptions(feature, options, 0) == S_OK && !options.empty()) {
        std::string current;
        if (m_dataMgr->GetOptionString(feature, current) != S_OK) return false;
        return m_dataMgr->GetOptionAttributeList(feature, current, "*Bitmap:", values) == S_OK && !values.empty();
    }
    return m_dataMgr->GetFeatureAttributeList(feature, "*Bitmap:", values) == S_OK && !values.empty();
}

int CBitmapCtrl::GetBitmapId() {
    std::vector<std::string> values;
    // Exactly two values are expected, the library list and the id, so "a.dll,b.dll" and "120"
    // give 120. Any other count gives 0, which LoadBitmapResource refuses.
    if (!ReadBitmapValues(values) || values.size() != 2) return 0;
    return static_cast<int>(std::strtol(values[1].c_str(), nullptr, 10));
}

// Appends to m_layers without clearing it, so OnPaint empties the list first. A layer without a
// valid bitmap id gets id 0, which DrawLayers passes over, and a missing offset counts as 0.
bool CBitmapCtrl::BuildMixedLayers() {
    if (!m_dspInfo || !m_dataMgr) return true;
    const std::string feature = GetFeatureName();
    const unsigned count = m_dspInfo->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
        if (m_dspInfo->GetOptionState(i) != kStateHidden) continue;
        const std::string option = m_dspInfo->GetOptionName(i);
        std::vector<std::string> values;
        int id = 0;
        if (m_dataMgr->GetOptionAttributeList(feature, option, "*Bitmap:", values) == S_OK && values.size() == 2) {
            id = static_cast<int>(std::strtol(values[1].c_str(), nullptr, 10));
        }
        std::vector<std::string> x;
        std::vector<std::string> y;
        m_dataMgr->GetOptionAttributeList(feature, option, "*XOffset:", x);
        m_dataMgr->GetOptionAttributeList(feature, option, "*YOffset:", y);
        m_layers.push_back(CBitmapLayer{id, FirstNumber(x), FirstNumber(y), 1});
    }
    return true;
}

// Copies the background into dc so that transparent pixels have something to show. The canvas is a
// member and is reused by later paints.
bool CBitmapCtrl::PrepareCanvas(HDC dc, int width, int height) {
    // Without an area there is no background to copy, and that is not an error.
    if (width == 0 || height == 0) return true;
    HDC window = GetDC(m_hWnd);
    if (!window) return false;
    bool ok = true;
    if (IsImageMixed()) {
        if (!m_canvasDC) {
            // The canvas of a mixed image is made once, at the client size of that moment.
            RECT client{};
            GetClientRect(m_hWnd, &client);
            m_canvasDC = CreateCompatibleDC(window);
            m_canvasBitmap = CreateCompatibleBitmap(window, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
            if (m_canvasDC && m_canvasBitmap) {
                m_canvasOldBitmap = static_cast<HBITMAP>(SelectObject(m_canvasDC, m_canvasBitmap));
                m_canvasWidth = client.right;
                m_canvasHeight = client.bottom;
            }
        }
    } else if (!m_canvasDC || m_canvasWidth < width || m_canvasHeight < height) {
        RECT rect{};
        GetImageRect(rect);
        // A canvas too small in either direction is replaced by one that covers both the control
        // and the request: 100 by 40 with a request of 120 by 30 gets at least 120 wide.
        const int w = std::max<int>(rect.right - rect.left, width);
        const int h = std::max<int>(rect.bottom - rect.top, height);
        if (m_canvasDC) {
            // Deselects the canvas bitmap so that it can be deleted below.
            SelectObject(m_canvasDC, m_canvasOldBitmap);
            DeleteDC(m_canvasDC);
            m_canvasDC = nullptr;
        }
        if (m_canvasBitmap) DeleteObject(m_canvasBitmap);
        m_canvasBitmap = nullptr;
        m_canvasDC = CreateCompatibleDC(window);
        m_canvasBitmap = CreateCompatibleBitmap(window, std::max(w, 1), std::max(h, 1));
        if (m_canvasDC && m_canvasBitmap) {
            m_canvasOldBitmap = static_cast<HBITMAP>(SelectObject(m_canvasDC, m_canvasBitmap));
            m_canvasWidth = w;
            m_canvasHeight = h;
        }
    }
    if (!m_canvasDC || !m_canvasBitmap) {
        ok = false;
    } else {
        // What the dialog shows under the control, then the picture goes over it.
        BitBlt(m_canvasDC, 0, 0, m_canvasWidth, m_canvasHeight, window, 0, 0, SRCCOPY);
        BitBlt(dc, 0, 0, width, height, m_canvasDC, 0, 0, SRCCOPY);
    }
    ReleaseDC(m_hWnd, window);
    return ok;
}

// Looks in the libraries named by the "*Bitmap:" values first, then in those of the "Layout"
// resource section. Null means that neither holds the id.
HMODULE CBitmapCtrl::GetBitmapModule(int bitmapId) {
    std::vector<std::string> values;
    HMODULE module = nullptr;
    if (ReadBitmapValues(values)) {
        module = FindBitmapIn(m_dataMgr, std::u16string(values[0].begin(), values[0].end()), bitmapId);
    }
    if (!module && m_dataMgr) {
        std::u16string layout;
        if (m_dataMgr->GetResourceSection("Layout", layout)) module = FindBitmapIn(m_dataMgr, layout, bitmapId);
    }
    return module;
}

void CBitmapCtrl::ClearLayers() { m_layers.clear(); }

// Asks the data manager on each call instead of keeping the answer. The comparison is exact, so
// "true" does not count.
bool CBitmapCtrl::IsImageMixed() {
    std::vector<std::string> values;
    return m_dataMgr && m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*ImageMixed:", values) == S_OK &&
           !values.empty() && values[0] == "True";
}

bool CBitmapCtrl::GetImageSize(int& width, int& height) {
    if (IsImageMixed()) {
        RECT client{};
        if (m_hWnd) GetClientRect(m_hWnd, &client);
        width = client.right;
        height = client.bottom;
        return true;
    }
    // If the bitmap cannot be loaded, width and height keep the caller's values, which DrawLayers
    // has set to 0.
    RECT rect{};
    if (GetBitmapSize(rect)) {
        width = rect.right;
        height = rect.bottom;
    }
    return false;
}

// Adding 0.5 rounds to the nearest pixel: at a factor of 1.25, 33 becomes 41.25 and gives 41, and
// 35 becomes 43.75 and gives 44.
int CBitmapCtrl::ScaleX(int value) { return static_cast<int>(value * m_scaleX + 0.5); }
int CBitmapCtrl::ScaleY(int value) { return static_cast<int>(value * m_scaleY + 0.5); }

// Loads the bitmap just to read its dimensions in unscaled pixels and frees it again.
bool CBitmapCtrl::GetBitmapSize(RECT& rect) {
    const int id = GetBitmapId();
    HBITMAP bitmap = LoadBitmapResource(GetBitmapModule(id), id);
    if (!bitmap) return false;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    rect = RECT{0, 0, info.bmWidth, info.bmHeight};
    DeleteObject(bitmap);
    return true;
}

void CBitmapCtrl::BlitImage(HDC target, int targetWidth, int targetHeight, HDC source, int sourceWidth,
                            int sourceHeight) {
    if (IsImageMixed()) {
        BitBlt(target, 0, 0, targetWidth, targetHeight, source, 0, 0, SRCCOPY);
    } else {
        StretchBlt(target, 0, 0, targetWidth, targetHeight, source, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    }
}

// ---- Clickable pictures ----------------------------------------------------------------------

void CClickBitmap::OnInitDialog(CMsgInfo& msg) {
    // A double click must arrive as a second click. The window class may be shared with other
    // windows of the process, so it is left alone: the window procedure below takes the double
    // click as a click instead.
    Refresh(msg);
}

LRESULT CClickBitmap::WindowProc(CMsgInfo& msg) {
    switch (msg.m_message) {
    // A nonzero answer to WM_SETCURSOR stops further processing, which would put the class cursor
    // back over the hand.
    case WM_SETCURSOR: OnSetCursor(msg); return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A click handler that returns 0 would let the original window procedure have the message
        // as well.
        if (OnClick(msg)) return 1;
        break;
    default: break;
    }
    if (msg.m_message == WM_PAINT) return OnPaint();
    return CallOldWindowProc(msg);
}

LRESULT CClickBitmap::OnSetCursor(CMsgInfo&) {
    if (m_hWnd && IsWindowEnabled(m_hWnd) && IsWindowVisible(m_hWnd)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return 1;
}

LRESULT CClickBitmap::OnClick(CMsgInfo&) { return 1; }

LRESULT CSelectOptionBitmap::OnClick(CMsgInfo& msg) {
    if (!m_dspInfo || !m_dataMgr) return 1;
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
    // The index counts all options, so it goes through CountVisibleOptions before ChangeOption
    // gets it, just as in the radio buttons and the check box.
    const unsigned next = m_dspInfo->NextSelectableIndex();
    if (m_dspInfo->ChangeOption(&creator, m_dspInfo->CountVisibleOptions(next))) {
        // Set just for an accepted change. It makes the posted refresh redraw even if that refresh
        // finds no new value; Redraw clears it again.
        m_clicked = true;
        PostRefresh(msg);
    }
    return 1;
}

bool CSelectOptionBitmap::NeedsRedraw(int mask, bool valueChanged) { return mask != 0 || valueChanged || m_clicked; }

bool CSelectOptionBitmap::Redraw() {
    m_clicked = false;
    return CBitmapCtrl::Redraw();
}

LRESULT CActionBitmap::OnClick(CMsgInfo& msg) {
    std::vector<std::string> action;
    if (m_dataMgr && m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action) == S_OK) {
        // Just "OpenDialog" with a dialog name does something here, but the refresh is posted for
        // any action that could be read.
        if (!action.empty() && action[0] == "OpenDialog" && action.size() >= 2) OpenDialog(action[1]);
        PostRefresh(msg);
    }
    return 1;
}

// For type 21 the feature decides, in this order: an "*Action:" with exactly two values, then at
// least one option, then the plain clickable picture. A feature with both an action and options
// therefore opens its dialog instead of stepping. The caller owns the new control.
CCtrlBase* CreatePictureControl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                DWORD layoutType) {
    if (layoutType == 20) return new CBitmapCtrl(uiInfo, dataMgr, dialog, name);
    if (layoutType != 21) return nullptr;
    std::string feature;
    ReadLayout([&] { return dataMgr->GetFeature(name, feature); });
    std::vector<std::string> action;
    if (dataMgr->GetFeatureAttributeList(feature, "*Action:", action) == S_OK && action.size() == 2) {
        return new CActionBitmap(uiInfo, dataMgr, dialog, name);
    }
    std::vector<std::string> options;
    if (!feature.empty() && dataMgr->EnumOptions(feature, options, 0) == S_OK && !options.empty()) {
        return new CSelectOptionBitmap(uiInfo, dataMgr, dialog, name);
    }
    return new CClickBitmap(uiInfo, dataMgr, dialog, name);
}

}  // namespace Kwpf
