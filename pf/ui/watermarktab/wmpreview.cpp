// The watermark preview: the watermark is drawn on a canvas of the whole page at the display's
// resolution, the user's margins are cleared on it and its printable part is stretched into the
// paper picture over a drop shadow. A drag moves a ready-made picture of the watermark instead
// of drawing it again, and turns the cursor's place into the watermark's offsets.
#include "watermarktab/wmpreview.h"

#include <win/mouseinput.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "controls/msginfo.h"
#include "controls/settingvalue.h"
#include "minigdi/gdiscope.h"
#include "model/datamgr.h"
#include "watermark/wminfo.h"
#include "watermark/wmpainter.h"
#include "watermarktab/wmeditor.h"

namespace Kwpf {

namespace {

// Paints the preview control and handles its mouse around one shared picture, m_pictureDC, which
// WM_PAINT copies to the window. A full paint runs PreparePaper for the layout and the four
// surfaces, then RenderDragImage, the watermark itself, the margins and ComposePreview. A press or
// a move runs DragMark instead, which also starts with PreparePaper but builds the picture from
// the drag surface and stores new offsets in the settings. m_dragging chooses between the two
// paths and must be set before DragMark, because PreparePaper wipes the drag surface while it is
// false. Releasing the button clears it and posts a refresh.
constexpr double kInchPerMm = 0.03937008;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kMarkColour = 0xFF00FF;
// Indices into the m_surface arrays. The order matters: PreparePaper creates the canvas by itself
// and the other three in a loop from kShadow to kDrag, with their sizes at index minus one.
constexpr int kCanvas = 0, kShadow = 1, kPaper = 2, kDrag = 3;

// Cuts towards zero, so adding 0.5 first rounds positive values to the nearest: 793.7 gives 794. A
// negative value does not round that way: -2.7 gives -2.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// Reads the leading whole number and ignores what follows: "12.7" gives 12, and text without
// digits gives 0 rather than an error.
int Number(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// 1/1200 inch to micrometres.
int OriginToMicrometres(int v) { return static_cast<int>(static_cast<long long>(v) * 254 / 12); }

// A missing DC or brush makes this a no-op, so callers need not test whether the brushes were
// created.
void Fill(HDC dc, const RECT& r, HBRUSH brush) {
    if (dc && brush) FillRect(dc, &r, brush);
}

}  // namespace

CBitmapCtrl_WatermarkPreview::CBitmapCtrl_WatermarkPreview(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name)
    : CBitmapCtrl(uiInfo, dataMgr, dialog, name), m_screen(new GDIInfo()) {
    if (m_dataMgr) {
        m_dataMgr->GetOptionString("wmPreviewPaperSize", m_paperName);
        m_dataMgr->GetOptionString("wmPreviewOrientation", m_orientation);
    }
}

// Each DC gets its old bitmap back before it is deleted, since GDI does not delete a bitmap that
// is still selected into a DC.
CBitmapCtrl_WatermarkPreview::~CBitmapCtrl_WatermarkPreview() {
    ReleaseSurfaces();
    if (m_whiteBrush) DeleteObject(m_whiteBrush);
    if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
    if (m_pictureDC) {
        SelectObject(m_pictureDC, m_pictureOld);
        DeleteDC(m_pictureDC);
    }
    if (m_pictureBitmap) DeleteObject(m_pictureBitmap);
    if (m_backgroundDC) {
        SelectObject(m_backgroundDC, m_backgroundOld);
        DeleteDC(m_backgroundDC);
    }
    if (m_backgroundBitmap) DeleteObject(m_backgroundBitmap);
    delete m_screen;
}

// The same class serves two controls, told apart by name. The tab's preview has a frame and a
// smaller shadow; the other one shows the position marks and accepts drags.
bool CBitmapCtrl_WatermarkPreview::IsTabPreview() const { return m_name == "BMP_T014_wmPreviewBitmap"; }

bool CBitmapCtrl_WatermarkPreview::Is(const char* setting, const char* value) const {
    return IsSettingValue(m_dataMgr, setting, value);
}

// Micrometres to pixels at the screen's horizontal resolution. At 96 dpi a width of 210000 is
// 8.2677 inches, or 793.7 pixels, and becomes 794.
int CBitmapCtrl_WatermarkPreview::ToPixelsX(int v) const { return Trunc(v * kInchPerMm * m_screen->m_dpiX / 1000 + 0.5); }

int CBitmapCtrl_WatermarkPreview::ToPixelsY(int v) const { return Trunc(v * kInchPerMm * m_screen->m_dpiY / 1000 + 0.5); }

// Creates the brushes and the picture that every paint is composed in. The picture has the size
// the client area has now and is not resized later.
void CBitmapCtrl_WatermarkPreview::OnInitDialog(CMsgInfo& msg) {
    m_whiteBrush = CreateSolidBrush(kWhite);
    m_backgroundBrush = CreateSolidBrush(GetSysColor(IsTabPreview() ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
    if (m_hWnd) {
        if (HDC window = GetDC(m_hWnd)) {
            RECT client{};
            GetClientRect(m_hWnd, &client);
            m_pictureDC = CreateCompatibleDC(window);
            if (client.right > 0 && client.bottom > 0) {
                // Made from the window's DC: a new memory DC holds a monochrome bitmap, and a
                // bitmap compatible with that would lose the colours.
                m_pictureBitmap = CreateCompatibleBitmap(window, client.right, client.bottom);
            }
            if (m_pictureDC && m_pictureBitmap) m_pictureOld = SelectObject(m_pictureDC, m_pictureBitmap);
            ReleaseDC(m_hWnd, window);
        }
    }
    CBitmapCtrl::OnInitDialog(msg);
}

bool CBitmapCtrl_WatermarkPreview::Refresh(CMsgInfo&) {
    if (CheckChanges()) UpdateTitle();
    Subclass();
    UpdateDisplay();
    // During a drag the picture is already composed by DragMark, which asks for its own redraw, so
    // a refresh must not add another.
    if (!m_dragging && m_hWnd) {
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    }
    return true;
}

// A snapshot of the layout of the last PreparePaper. Position and size of the sheet are in pixels
// of the control, while page and printable area are in canvas pixels and shrink with the scale,
// which is 1 or 0.1.
CBitmapCtrl_WatermarkPreview::Geometry CBitmapCtrl_WatermarkPreview::GetGeometry() const {
    Geometry g;
    g.x0 = m_x0;
    g.y0 = m_y0;
    g.w = m_w;
    g.h = m_h;
    g.page = m_page;
    g.printable = RECT{m_iL, m_iT, m_iR, m_iB};
    g.margins = RECT{m_mL, m_mT, m_mR, m_mB};
    g.scale = m_scale;
    return g;
}

// Copes with a half-built set, where a DC or bitmap is null or nothing was selected yet, and nulls
// each handle. PreparePaper and the destructor can therefore call it in any state, also twice.
void CBitmapCtrl_WatermarkPreview::ReleaseSurfaces() {
    for (int i = 0; i < 4; ++i) {
        if (m_surfaceDC[i]) {
            if (m_surfaceOld[i]) SelectObject(m_surfaceDC[i], m_surfaceOld[i]);
            DeleteDC(m_surfaceDC[i]);
        }
        if (m_surfaceBitmap[i]) DeleteObject(m_surfaceBitmap[i]);
        m_surfaceDC[i] = nullptr;
        m_surfaceBitmap[i] = nullptr;
        m_surfaceOld[i] = nullptr;
    }
}

// Takes the pair between the parentheses and ignores text around them: "(120, 90)" gives 120 and
// 90. On false the origin is left untouched.
bool CBitmapCtrl_WatermarkPreview::ParseOriginPair(const std::string& text, POINT& origin) {
    const size_t open = text.find('(');
    if (open == std::string::npos) return false;
    const size_t comma = text.find(',', open + 1);
    if (comma == std::string::npos) return false;
    const size_t close = text.find(')', comma + 1);
    if (close == std::string::npos) return false;
    origin.x = Number(text.substr(open + 1, comma - open - 1));
    origin.y = Number(text.substr(comma + 1, close - comma - 1));
    return true;
}

bool CBitmapCtrl_WatermarkPreview::GetPrintableOrigin(const std::string& paper, POINT& origin) {
    std::vector<std::string> values;
    if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "*PrintableOrigin:", values)) || values.empty()) {
        return false;
    }
    // A list reader may split the pair at its comma: the text is taken whole again.
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
    POINT raw{};
    if (!ParseOriginPair(text, raw)) return false;
    // An origin of (120,90) becomes 2540 and 1905 micrometres, the unit the paper dimensions are
    // converted from as well.
    origin = POINT{OriginToMicrometres(raw.x), OriginToMicrometres(raw.y)};
    return true;
}

// Custom papers share the two origin attributes of the SpecifySize option. The origin is written
// when both could be read, so a caller does not see half a pair.
bool CBitmapCtrl_WatermarkPreview::GetCustomPrintableOrigin(POINT& origin) {
    auto read = [&](const char* attribute, LONG& value) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (FAILED(m_dataMgr->GetOptionAttribute("PaperSize", "SpecifySize", attribute, &type, &data, &size)) || !data ||
            size == 0) {
            return false;
        }
        // The attribute's bytes may lack a closing zero, so the text ends at the first zero or at
        // the reported size, whichever comes first.
        const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        value = OriginToMicrometres(Number(text));
        return true;
    };
    LONG x = 0, y = 0;
    if (!read("*CustPrintableOriginX:", x) || !read("*CustPrintableOriginY:", y)) return false;
    origin = POINT{x, y};
    return true;
}

// Gives the printable edges in micrometres from the paper's top left corner. On false the area may
// already hold rejected values, so each caller sets its own fallback.
bool CBitmapCtrl_WatermarkPreview::GetImageableArea(const std::string& paper, RECT& area) {
    if (!m_dataMgr) return false;
    if (Is("PDLKind", "PS")) {
        std::vector<std::string> list;
        if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "ImageableArea", list)) || list.size() < 4) {
            return false;
        }
        // The list runs bottom, top, right, left. {292000, 5000, 205000, 5000} gives left 5000,
        // top 5000, right 205000 and bottom 292000.
        area = RECT{Number(list[3]), Number(list[1]), Number(list[2]), Number(list[0])};
        // Edges that cross (a list in another order or unit) are no area: the whole page is used.
        return area.left < area.right && area.top < area.bottom;
    }
    POINT origin{0, 0};
    const bool custom = paper.rfind("KWC_", 0) == 0 || paper.rfind("KWL_", 0) == 0 || paper == "SpecifySize";
    // Without a readable origin the offset is zero, which makes the whole paper printable instead
    // of failing.
    if (!(custom ? GetCustomPrintableOrigin(origin) : GetPrintableOrigin(paper, origin))) origin = POINT{0, 0};
    std::vector<std::string> dimension;
    if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimension)) ||
        dimension.size() < 2) {
        return false;
    }
    // The same offset is taken from opposite sides. With an origin of 4233 a paper 210000 wide is
    // printable from 4233 to 205767.
    area = RECT{origin.x, origin.y, Number(dimension[0]) - origin.x, Number(dimension[1]) - origin.y};
    return true;
}

// Returns the user's margins in screen pixels, measured from the printable edge and not from the
// paper's edge. The settings hold tenths of a millimetre: 100 is 10000 micrometres, less an offset
// of 4233 leaves 5767, which is 22 pixels at 96 dpi. A margin smaller than the offset comes out as
// zero or negative.
RECT CBitmapCtrl_WatermarkPreview::GetPreviewMargins() {
    if (!Is("SpecifyMargins", "On")) return RECT{};
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    auto readInt = [&](const std::string& name) {
        int value = 0;
        m_dataMgr->GetOptionInt(name, value);
        return value;
    };
    auto readSet = [&](const std::string& prefix) {
        return Margins{readInt(prefix + "_Left"), readInt(prefix + "_Top"), readInt(prefix + "_Right"),
                       readInt(prefix + "_Bottom")};
    };
    std::vector<std::pair<std::string, Margins>> table;
    std::vector<std::string> entries;
    m_dataMgr->EnumOptions("MarginsEntryList", entries, 0);
    // Entry 0 has no margin set of its own here: with four entries, MarginsEntry1 to MarginsEntry3
    // are read. Those without a paper are left out of the table.
    for (size_t i = 1; i + 1 <= entries.size() && i < entries.size(); ++i) {
        const std::string prefix = "MarginsEntry" + std::to_string(i);
        std::string paper;
        if (FAILED(m_dataMgr->GetOptionString(prefix + "_PaperSize", paper)) || paper == "NotDefined") continue;
        table.emplace_back(paper, readSet(prefix));
    }
    const Margins other = readSet("Margins");
    Margins chosen = other;
    // The first entry for the preview's paper wins. A paper without an entry keeps the general
    // margins, as do all papers when the setting is Off.
    if (!Is("SpecifyMarginsPaperSize", "Off")) {
        std::string paper;
        m_dataMgr->GetOptionString("wmPreviewPaperSize", paper);
        for (const auto& entry : table) {
            if (entry.first == paper) {
                chosen = entry.second;
                break;
            }
        }
    }
    RECT area{};
    std::string paper;
    m_dataMgr->GetOptionString("wmPreviewPaperSize", paper);
    // An unknown printable area counts as offset zero, so the margins then start at the paper's
    // edge.
    if (!GetImageableArea(paper, area)) area = RECT{};
    // The imageable area is as wide on opposite sides: the right and bottom margins are reduced
    // by the left and top offsets.
    return RECT{ToPixelsX(chosen.left * 100 - area.left), ToPixelsY(chosen.top * 100 - area.top),
                ToPixelsX(chosen.right * 100 - area.left), ToPixelsY(chosen.bottom * 100 - area.top)};
}

// Brings layout and surfaces up to date and blanks them for the next drawing; both OnPaint and
// DragMark start here. It needs the picture DC from OnInitDialog. On false the surfaces may be
// gone, so the caller must not draw.
bool CBitmapCtrl_WatermarkPreview::PreparePaper() {
    if (!m_hWnd || !m_dataMgr || !m_pictureDC) return false;
    HDC window = GetDC(m_hWnd);
    if (!window) return false;
    std::string paper, orientation;
    m_dataMgr->GetOptionString("wmPreviewPaperSize", paper);
    m_dataMgr->GetOptionString("wmPreviewOrientation", orientation);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int wc = client.right, hc = client.bottom;

    // The dialog's background is copied from the window once, on the first call. Later the window
    // shows the preview itself and could no longer supply it.
    if (!m_backgroundDC && wc > 0 && hc > 0) {
        m_backgroundDC = CreateCompatibleDC(window);
        m_backgroundBitmap = CreateCompatibleBitmap(window, wc, hc);
        if (m_backgroundDC && m_backgroundBitmap) {
            m_backgroundOld = SelectObject(m_backgroundDC, m_backgroundBitmap);
            BitBlt(m_backgroundDC, 0, 0, wc, hc, window, 0, 0, SRCCOPY);
        }
    }
    // Putting the background back first removes the previous sheet and shadow, which a paper of
    // another shape would not cover.
    if (m_backgroundDC) BitBlt(m_pictureDC, 0, 0, wc, hc, m_backgroundDC, 0, 0, SRCCOPY);

    const bool repeat = Is("wmRepeatOnWholePage", "On");
    if (repeat) {
        m_mL = m_mT = m_mR = m_mB = 0;
    } else {
        const RECT margins = GetPreviewMargins();
        m_mL = margins.left;
        m_mT = margins.top;
        m_mR = margins.right;
        m_mB = margins.bottom;
    }

    // Surfaces are kept between paints while paper and orientation stay the same. With repetition
    // on the whole page they are rebuilt at each call.
    if (m_rebuild || paper != m_paperName || orientation != m_orientation || repeat) {
        m_rebuild = false;
        ReleaseSurfaces();
        m_paperName = paper;
        m_orientation = orientation;
        std::vector<std::string> dimension;
        if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimension)) ||
            dimension.size() < 2) {
            ReleaseDC(m_hWnd, window);
            m_rebuild = true;  // tried again once the paper can be read
            return false;
        }
        int width = Number(dimension[0]);
        int length = Number(dimension[1]);
        RECT area{};
        // An imageable area that cannot be read is the whole page.
        if (!GetImageableArea(paper, area)) area = RECT{0, 0, width, length};
        // Brings the paper upright, short side first, and turns the printable area with it. The
        // orientation setting alone then decides how the sheet lies.
        if (length < width) {
            area = RECT{area.top, area.left, area.bottom, area.right};
            std::swap(width, length);
        }
        // A paper without a size is drawn as an empty square rather than divided by.
        const int shortSide = std::max(width, 1);
        const int longSide = std::max(length, 1);
        // Any value but Landscape is drawn upright. The long side fills the control less 5 pixels
        // at each end and the short side follows in proportion: in a client area of 150 by 200, a
        // 210000 by 297000 paper gets a height of 190, a width of 134 and a left edge at 8.
        if (orientation != "Landscape") {
            m_y0 = 5;
            m_h = hc - 10;
            m_w = static_cast<int>(static_cast<long long>(shortSide) * m_h / longSide);
            m_x0 = (wc - m_w) / 2;
        } else {
            m_x0 = 5;
            m_w = wc - 10;
            m_h = static_cast<int>(static_cast<long long>(shortSide) * m_w / longSide);
            m_y0 = (hc - m_h) / 2;
        }
        m_iL = ToPixelsX(area.left);
        m_iR = ToPixelsX(area.right);
        m_iT = ToPixelsY(area.top);
        m_iB = ToPixelsY(area.bottom);
        const int s = std::max(ToPixelsX(shortSide), 1);
        const int g = std::max(ToPixelsY(longSide), 1);
        if (orientation != "Landscape") {
            m_page = RECT{0, 0, s, g};
        } else {
            m_page = RECT{0, 0, g, s};
            std::swap(m_iL, m_iT);
            std::swap(m_iR, m_iB);
        }
        // The unprintable edge in pixels of the small sheet. With a sheet of 134, a page of 794
        // and a printable left edge of 16 it is 2.7, cut to 2.
        m_ox = Trunc(static_cast<double>(m_w) / m_page.right * m_iL);
        m_oy = Trunc(static_cast<double>(m_h) / m_page.bottom * m_iT);

        m_surfaceDC[kCanvas] = CreateCompatibleDC(window);
        m_surfaceBitmap[kCanvas] = CreateCompatibleBitmap(window, m_page.right, m_page.bottom);
        m_scale = 1.0f;
        // A whole page at screen resolution can be too large for one bitmap. The canvas is then
        // tried at a tenth of the size, and page and printable area shrink with it so that their
        // proportions hold; SetupPainter passes the scale on to the painter.
        if (!m_surfaceBitmap[kCanvas]) {
            m_scale = 0.1f;
            auto reduce = [](LONG& v) { v = Trunc(v * 0.1 + 0.5); };
            reduce(m_page.right);
            reduce(m_page.bottom);
            LONG l = m_iL, t = m_iT, r = m_iR, b = m_iB;
            reduce(l), reduce(t), reduce(r), reduce(b);
            m_iL = l, m_iT = t, m_iR = r, m_iB = b;
            m_surfaceBitmap[kCanvas] = CreateCompatibleBitmap(window, m_page.right, m_page.bottom);
        }
        // The drag surface is three sheets wide and high, so that a window of one sheet can slide
        // a whole sheet in each direction from the middle and still find picture.
        const SIZE sizes[3] = {{m_w, m_h}, {m_w, m_h}, {3 * m_w, 3 * m_h}};
        for (int i = kShadow; i <= kDrag; ++i) {
            m_surfaceDC[i] = CreateCompatibleDC(window);
            if (sizes[i - 1].cx > 0 && sizes[i - 1].cy > 0) {
                m_surfaceBitmap[i] = CreateCompatibleBitmap(window, sizes[i - 1].cx, sizes[i - 1].cy);
            }
        }
        // All four surfaces or none: the drawing code does not test them one by one.
        for (int i = 0; i < 4; ++i) {
            if (!m_surfaceDC[i] || !m_surfaceBitmap[i]) {
                ReleaseSurfaces();
                ReleaseDC(m_hWnd, window);
                // The new paper and orientation are already recorded as current. Without this flag
                // the next call would see no change and go on without surfaces.
                m_rebuild = true;
                return false;
            }
        }
        for (int i = 0; i < 4; ++i) m_surfaceOld[i] = SelectObject(m_surfaceDC[i], m_surfaceBitmap[i]);
        // A rebuild in the middle of a drag needs this, because the fill further down is skipped
        // while dragging and the new surface would not be white.
        Fill(m_surfaceDC[kDrag], RECT{0, 0, 3 * m_w, 3 * m_h}, m_whiteBrush);
    }

    const double wp = m_page.right > 0 ? m_page.right : 1;
    const double hp = m_page.bottom > 0 ? m_page.bottom : 1;
    // The margins once more, in pixels of the small sheet: 22 on a page of 794 becomes 3 on a
    // sheet of 134. The drag code works with these.
    m_pL = Trunc(m_mL * m_w / wp);
    m_pT = Trunc(m_mT * m_h / hp);
    m_pR = Trunc(m_mR * m_w / wp);
    m_pB = Trunc(m_mB * m_h / hp);

    // During a drag this surface holds the ready-made watermark that DragMark copies from, so it
    // must survive.
    if (!m_dragging) Fill(m_surfaceDC[kDrag], RECT{0, 0, 3 * m_w, 3 * m_h}, m_whiteBrush);
    Fill(m_surfaceDC[kCanvas], m_page, m_whiteBrush);
    Fill(m_surfaceDC[kShadow], RECT{0, 0, m_w, m_h}, m_backgroundBrush);
    Fill(m_surfaceDC[kPaper], RECT{0, 0, m_w, m_h}, m_whiteBrush);
    ReleaseDC(m_hWnd, window);
    return true;
}

// Shared by the drag picture and the real drawing, so that the watermark does not change its look
// when a drag starts or ends.
void CBitmapCtrl_WatermarkPreview::SetupPainter(CWatermarkPainter& painter) const {
    painter.SetColour(Is("wmPreviewInColor", "On"));
    painter.SetTransparent(false);
    painter.SetFontScale(m_scale);
}

// Borrows the canvas to draw the watermark at a third of its size, then stretches the page to
// three sheets. The two factors cancel out, so the dragged watermark is as large as the painted
// one. If nothing could be drawn, the drag surface stays white.
void CBitmapCtrl_WatermarkPreview::RenderDragImage() {
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    bool drew = false;
    {
        CPaintDC dc(m_surfaceDC[kCanvas], manager);
        CGraphics scope(&dc);
        CWatermarkPainter painter(&scope, m_surfaceDC[kCanvas], m_page.right, m_page.bottom,
                                  RECT{m_iL, m_iT, m_iR, m_iB}, RECT{m_mL, m_mT, m_mR, m_mB});
        SetupPainter(painter);
        painter.SetDisplayScale(0.33333334f);
        CWatermarkInfo info(manager);
        if (manager && info.GetDesc(painter.Desc())) drew = painter.DrawDragImage();
    }
    if (!drew) return;
    SetStretchBltMode(m_surfaceDC[kDrag], HALFTONE);
    // GDI asks for the brush origin to be set again after switching to HALFTONE, or its dither
    // pattern can be misaligned.
    SetBrushOrgEx(m_surfaceDC[kDrag], 0, 0, nullptr);
    StretchBlt(m_surfaceDC[kDrag], 0, 0, 3 * m_w, 3 * m_h, m_surfaceDC[kCanvas], 0, 0, m_page.right, m_page.bottom,
               SRCCOPY);
    // The canvas was just scratch space here; left as it is, the small copy would show under the
    // real watermark.
    Fill(m_surfaceDC[kCanvas], m_page, m_whiteBrush);
}

// Must run after the watermark is drawn, because the white strips cut off whatever reaches into
// the margins. The painter may be null: the margins are cleared all the same, but no marks are
// drawn.
void CBitmapCtrl_WatermarkPreview::DrawMarginsAndMarks(CWatermarkPainter* painter) {
    HDC dc = m_surfaceDC[kCanvas];
    const int wp = m_page.right, hp = m_page.bottom;
    // The strips start at the printable edge. Zero or negative margins, those within the
    // unprintable edge, clear nothing.
    if (m_mL > 0) Fill(dc, RECT{m_iL, 0, m_iL + m_mL, hp}, m_whiteBrush);
    if (m_mT > 0) Fill(dc, RECT{0, m_iT, wp, m_iT + m_mT}, m_whiteBrush);
    if (m_mR > 0) Fill(dc, RECT{m_iR - m_mR, 0, m_iR, hp}, m_whiteBrush);
    if (m_mB > 0) Fill(dc, RECT{0, hp - m_iT - m_mB, wp, hp}, m_whiteBrush);
    RECT mark{};
    if (IsTabPreview() || !painter || !painter->GetMarkRect(&mark)) return;
    HPEN pen = CreatePen(PS_DASH, 1, kMarkColour);
    HBRUSH brush = CreateSolidBrush(kMarkColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const LONG l = mark.left, t = mark.top, r = mark.right, b = mark.bottom;
    MoveToEx(dc, l, t, nullptr);
    LineTo(dc, r, t);
    LineTo(dc, r, b);
    LineTo(dc, l, b);
    LineTo(dc, l, t);
    std::string position;
    m_dataMgr->GetOptionString("wmPosition", position);
    // A centred watermark has its outline but no link to an edge. For the others one circle marks
    // the reference point on the content area, a second the matching point of the outline, and a
    // line joins them.
    if (position != "Center") {
        // 15 pixels on a full canvas and 2 on one reduced to a tenth, so the circles look about
        // the same in the preview.
        const int radius = Trunc(m_scale * 15 + 0.5);
        POINT mk{}, anchor{};
        const int left = m_iL + m_mL + 1, right = wp - m_iL - m_mR - 1;
        const int top = m_iT + m_mT + 1, bottom = hp - m_iT - m_mB - 1;
        const int middleX = wp / 2 + m_mL - m_mR, middleY = hp / 2 + m_mT - m_mB;
        if (position == "LeftTop") {
            mk = POINT{l + 1, t + 1}, anchor = POINT{left, top};
        } else if (position == "Top") {
            mk = POINT{l + (r - l) / 2, t + 1}, anchor = POINT{middleX, top};
        } else if (position == "RightTop") {
            mk = POINT{r - 1, t + 1}, anchor = POINT{right, top};
        } else if (position == "Left") {
            mk = POINT{l + 1, t + (b - t) / 2}, anchor = POINT{left, middleY};
        } else if (position == "Right") {
            mk = POINT{r - 1, t + (b - t) / 2}, anchor = POINT{right, middleY};
        } else if (position == "LeftBottom") {
            mk = POINT{l + 1, b - 1}, anchor = POINT{left, bottom};
        } else if (position == "Bottom") {
            mk = POINT{l + (r - l) / 2, b - 1}, anchor = POINT{middleX, bottom};
        } else {
            // Taken for the bottom right position and also for any value not named above.
            mk = POINT{r - 1, b - 1}, anchor = POINT{right, bottom};
        }
        Ellipse(dc, anchor.x - radius, anchor.y - radius, anchor.x + radius, anchor.y + radius);
        Ellipse(dc, mk.x - radius, mk.y - radius, mk.x + radius, mk.y + radius);
        MoveToEx(dc, anchor.x, anchor.y, nullptr);
        LineTo(dc, mk.x, mk.y);
    }
    // Pen and brush must leave the DC before they are deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void CBitmapCtrl_WatermarkPreview::DrawFrame() {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    HGDIOBJ old = SelectObject(m_pictureDC, pen);
    MoveToEx(m_pictureDC, m_x0, m_y0, nullptr);
    LineTo(m_pictureDC, m_x0 + m_w, m_y0);
    LineTo(m_pictureDC, m_x0 + m_w, m_y0 + m_h);
    LineTo(m_pictureDC, m_x0, m_y0 + m_h);
    LineTo(m_pictureDC, m_x0, m_y0);
    SelectObject(m_pictureDC, old);
    DeleteObject(pen);
}

// Back to front: shadow, blank paper, then the canvas. Each step covers part of the one before, so
// the order is fixed.
void CBitmapCtrl_WatermarkPreview::ComposePreview() {
    const int d = IsTabPreview() ? 3 : 5;
    BitBlt(m_pictureDC, m_x0 + d, m_y0 + d, m_w, m_h, m_surfaceDC[kShadow], 0, 0, SRCCOPY);
    BitBlt(m_pictureDC, m_x0, m_y0, m_w, m_h, m_surfaceDC[kPaper], 0, 0, SRCCOPY);
    SetStretchBltMode(m_pictureDC, HALFTONE);
    SetBrushOrgEx(m_pictureDC, 0, 0, nullptr);
    // Copies just the printable part of the canvas, which leaves the unprintable edge as white
    // paper. The edge is as wide on both sides: a sheet of 134 with an offset of 2 receives 130
    // pixels.
    StretchBlt(m_pictureDC, m_x0 + m_ox, m_y0 + m_oy, m_w - 2 * m_ox, m_h - 2 * m_oy, m_surfaceDC[kCanvas], m_iL, m_iT,
               m_iR - m_iL, m_iB - m_iT, SRCCOPY);
    if (IsTabPreview()) DrawFrame();
}

LRESULT CBitmapCtrl_WatermarkPreview::OnPaint() {
    // While dragging, the picture is the one DragMark composed; it is copied out below without
    // drawing the watermark again.
    if (!m_dragging) {
        if (!PreparePaper()) {
            // Nothing to draw, but the paint cycle ends so that the window is valid again.
            PAINTSTRUCT paint{};
            if (m_hWnd && BeginPaint(m_hWnd, &paint)) EndPaint(m_hWnd, &paint);
            return 0;
        }
        std::u16string name;
        m_dataMgr->GetOptionW("wmName", name);
        if (!name.empty()) {
            // Comes before the real drawing because it uses the same canvas and clears it
            // afterwards.
            RenderDragImage();
            IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
            CPaintDC dc(m_surfaceDC[kCanvas], manager);
            CGraphics scope(&dc);
            CWatermarkPainter painter(&scope, m_surfaceDC[kCanvas], m_page.right, m_page.bottom,
                                      RECT{m_iL, m_iT, m_iR, m_iB}, RECT{m_mL, m_mT, m_mR, m_mB});
            SetupPainter(painter);
            CWatermarkInfo info(manager);
            const bool loaded = manager && info.GetDesc(painter.Desc());
            if (loaded) {
                if (painter.Desc().type == WM_TYPE_BITMAP) {
                    painter.DrawBitmap();
                } else {
                    painter.DrawText();
                }
                RECT size{};
                // Kept for DragMark, which needs the size of the watermark but does not draw it.
                if (painter.GetMarkSize(&size)) m_markSize = size;
            } else {
                // No record, nothing to measure: a later drag places the bare cursor.
                m_markSize = RECT{};
            }
            DrawMarginsAndMarks(loaded ? &painter : nullptr);
        }
        ComposePreview();
    }
    PAINTSTRUCT paint{};
    if (HDC dc = BeginPaint(m_hWnd, &paint)) {
        RECT client{};
        GetClientRect(m_hWnd, &client);
        BitBlt(dc, 0, 0, client.right, client.bottom, m_pictureDC, 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, &paint);
    UpdateDisplay();
    return 1;
}

// Gives the cursor relative to the content area, which is the printable part less the margins, in
// pixels of the sheet. A press outside is refused and remembered in m_startedOutside, so the moves
// after it are refused too until a press lands inside.
bool CBitmapCtrl_WatermarkPreview::CursorToContent(bool press, int& px, int& py) {
    POINT cursor{};
    RECT window{};
    GetCursorPos(&cursor);
    GetWindowRect(m_hWnd, &window);
    px = cursor.x - window.left - m_x0 - m_ox - m_pL;
    py = cursor.y - window.top - m_y0 - m_oy - m_pT;
    const int width = m_w - 2 * m_ox - m_pR - m_pL;
    const int height = m_h - 2 * m_oy - m_pB - m_pT;
    if (press) {
        if (px >= 0 && px <= width && py >= 0 && py <= height) {
            m_startedOutside = false;
            return true;
        }
        m_startedOutside = true;
        return false;
    }
    // A move beyond the edge is held at the edge. The inner max keeps the upper bound from falling
    // below zero when the margins leave no room, since std::clamp needs ordered bounds.
    px = std::clamp(px, 0, std::max(width, 0));
    py = std::clamp(py, 0, std::max(height, 0));
    return !m_startedOutside;
}

// One step of a drag: turns the cursor into offsets, stores and shows them, and composes the
// picture with the watermark at the cursor.
void CBitmapCtrl_WatermarkPreview::DragMark(bool press) {
    if (!PreparePaper()) return;
    int px = 0, py = 0;
    if (!CursorToContent(press, px, py)) {
        // Ends the drag state, so that the following WM_PAINT draws the preview in full.
        m_dragging = false;
        return;
    }
    if (m_w <= 0 || m_h <= 0) return;
    // Distance of the cursor from the middle of the sheet, positive to the right and, for qy,
    // upwards. With a sheet of 134, an offset of 2, no margin and px at 85, qx is 20.
    const int qx = m_pL + m_ox + px - m_w / 2;
    const int qy = m_h / 2 - py - m_pT - m_oy;
    // From sheet pixels to canvas pixels: a qx of 20 with a printable width of 762 and a sheet of
    // 134 gives 113.
    int c = Trunc(static_cast<double>(qx * (m_iR - m_iL) / m_w) + 0.5);
    int d = Trunc(static_cast<double>(qy * (m_iB - m_iT) / m_h) + 0.5);
    const int hw = m_markSize.right / 2, hh = m_markSize.bottom / 2;
    const int iw = m_iR - m_iL, ih = m_iB - m_iT;
    std::string position;
    m_dataMgr->GetOptionString("wmPosition", position);
    const bool left = position == "LeftTop" || position == "Left" || position == "LeftBottom";
    const bool middle = position == "Top" || position == "Center" || position == "Bottom";
    const bool right = position == "RightTop" || position == "Right" || position == "RightBottom";
    const bool top = position == "LeftTop" || position == "Top" || position == "RightTop";
    const bool centre = position == "Left" || position == "Center" || position == "Right";
    const bool bottom = position == "LeftBottom" || position == "Bottom" || position == "RightBottom";
    // The offset is counted from the edge or middle that the position names, so the distance from
    // the middle is converted. For a left position, 113 with a printable width of 762, a mark 200
    // wide and no margin is 113 + 381 - 100 = 394, from the left edge of the area to that of the
    // mark. Vertical offsets stay positive upwards, so a mark below the top edge has a negative
    // one.
    if (left) c = c + iw / 2 - hw - m_mL;
    if (middle) c = c + m_mR - m_mL;
    if (right) c = c + m_mR + hw - iw / 2;
    if (top) d = d + m_mT + hh - ih / 2;
    if (centre) d = d + m_mT - m_mB;
    if (bottom) d = d + ih / 2 - m_mB - hh;

    const float xmm = m_screen->m_dpiX > 0 ? static_cast<float>(c) / 0.03937008f / static_cast<float>(m_screen->m_dpiX) : 0;
    const float ymm = m_screen->m_dpiY > 0 ? static_cast<float>(d) / 0.03937008f / static_cast<float>(m_screen->m_dpiY) : 0;
    // Stored in tenths of a millimetre but rounded to whole millimetres: 113 pixels at 96 dpi are
    // 29.9 mm and are stored as 300.
    m_dataMgr->SetOptionInt("wmHorizontal", static_cast<int>(std::lround(xmm)) * 10);
    m_dataMgr->SetOptionInt("wmVertical", static_cast<int>(std::lround(ymm)) * 10);

    const bool millimetres = Is("Units", "Millimeter");
    const bool inches = Is("Units", "Inches");
    // Writes the offset straight into the dialog item in the user's unit. 29.9 mm is shown as 30
    // in millimetres and as 1.2 in inches; any other unit shows millimetres with one decimal.
    auto show = [&](int item, float mm) {
        char text[20] = {};
        std::snprintf(text, sizeof text, millimetres ? "%.0f" : "%.1f",
                      static_cast<double>(inches ? mm * 0.03937008f : mm));
        std::u16string wide(text, text + std::strlen(text));
        SetDlgItemTextW(m_hDlg, item, wide.c_str());
    };
    show(41038, xmm);
    show(41040, ymm);

    // The same layers as in ComposePreview. The shadow distance is the fixed 5 of the editor,
    // since the tab's preview takes no drags.
    BitBlt(m_pictureDC, m_x0 + 5, m_y0 + 5, m_w, m_h, m_surfaceDC[kShadow], 0, 0, SRCCOPY);
    BitBlt(m_pictureDC, m_x0, m_y0, m_w, m_h, m_surfaceDC[kPaper], 0, 0, SRCCOPY);
    // Copies a window of the content area's size out of the drag surface. With qx at 0 it starts
    // in the middle third; a qx of 20 moves the source 20 pixels left, from 136 to 116 in the
    // example above, so the watermark appears 20 further right. Margins need no clearing, as the
    // window does not reach into them.
    BitBlt(m_pictureDC, m_x0 + m_ox + m_pL, m_y0 + m_oy + m_pT, m_w - 2 * m_ox - m_pR - m_pL,
           m_h - 2 * m_oy - m_pB - m_pT, m_surfaceDC[kDrag], m_w - qx + m_ox + m_pL, m_h + m_oy + m_pT + qy, SRCCOPY);
}

LRESULT CBitmapCtrl_WatermarkPreview::WindowProc(CMsgInfo& msg) {
    std::u16string name;
    if (m_dataMgr) m_dataMgr->GetOptionW("wmName", name);
    // Without a watermark there is nothing to move, so the mouse messages then go to the old
    // window procedure.
    const bool handlesMouse = !IsTabPreview() && !name.empty();
    if (handlesMouse) {
        switch (msg.m_message) {
            case WM_MOUSEMOVE:
                // A watermark repeated over the whole page is not dragged, and its mouse messages
                // are swallowed.
                if (Is("wmRepeatOnWholePage", "Off")) {
                    if (g_ignoreNextPreviewMouse) {
                        g_ignoreNextPreviewMouse = false;
                    } else if (GetKeyState(VK_LBUTTON) < 0) {
                        // Set before the call, as PreparePaper would otherwise wipe the drag
                        // surface; DragMark clears it again if the press was outside.
                        m_dragging = true;
                        DragMark(false);
                        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE);
                    }
                }
                return 0;
            case WM_LBUTTONDOWN:
                if (Is("wmRepeatOnWholePage", "Off")) {
                    if (g_ignoreNextPreviewMouse) {
                        g_ignoreNextPreviewMouse = false;
                    } else {
                        // With the capture the moves and the release still arrive when the cursor
                        // leaves the control.
                        SetCapture(m_hWnd);
                        m_dragging = true;
                        DragMark(true);
                        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE);
                    }
                }
                return 0;
            case WM_LBUTTONUP:
                ReleaseCapture();
                // Cleared before the refresh, because Refresh does not redraw while a drag is on.
                // The next paint then draws the watermark from the stored offsets.
                m_dragging = false;
                PostRefresh(msg);
                return 0;
            default:
                break;
        }
    }
    if (msg.m_message == WM_PAINT) return OnPaint();
    return CallOldWindowProc(msg);
}

}  // namespace Kwpf
