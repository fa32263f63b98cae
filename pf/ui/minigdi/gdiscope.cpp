/*
 * Opens a drawing scope on a DC and carries shapes from layout units to that DC's back-end.
 * Constructing a scope marks it active in the shared token, creates the back-end and fills the
 * target that later draw calls pass along; destroying it finishes the drawing and clears the
 * token. Path calls describe the brush or pen, map a copy of the points and hand both to the
 * driver, while a bitmap only has its destination corners mapped.
 */
#include "minigdi/gdiscope.h"

#include "minigdi/gdiobjects.h"
#include "model/devicemodelmgr.h"

#include <memory>
#include <string>

namespace Kwpf {

CGSToken& CGSToken::Instance() {
    static CGSToken token;
    return token;
}

IXDriver* CPaintDC::CreateDriver() { return new CXDriverDisp; }

// The driver takes the spooler pointer here, while the scope is being constructed, so SetSpooler
// has to be called on the DC before that.
IXDriver* CPrintDC::CreateDriver() {
    std::string kind;
    if (!m_settings || FAILED(m_settings->GetOptionString("PDLKind", kind))) return nullptr;
    IXDriver* driver = NewPrintDriver(kind);
    if (driver) driver->AttachSpooler(m_spooler);
    return driver;
}

GDIInfo::GDIInfo() {
    if (HDC screen = GetDC(nullptr)) {
        m_dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        m_dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
}

// A null DC, or one without a back-end, still opens the scope, but draw calls then return false
// and the resolution stays 0.
CGraphics::CGraphics(CDC* dc) : m_dc(dc), m_driver(nullptr) {
    CGSToken& token = CGSToken::Instance();
    token.m_dc = dc;
    token.m_state = CGSToken::kScopeActive;
    if (dc) {
        m_driver = dc->CreateDriver();
        m_target.settings = dc->GetSettings();
        m_target.devmode = dc->GetDevmode();
        m_target.hdc = dc->GetHDC();
    }
    if (m_driver) m_driver->GetResolution(m_target, m_resX, m_resY);
}

CGraphics::~CGraphics() {
    if (m_driver) m_driver->EndDrawing();
    CGSToken& token = CGSToken::Instance();
    token.m_dc = nullptr;
    token.m_state = CGSToken::kNoScope;
    delete m_driver;
}

void CGraphics::ResetTransform() { m_world = XFORM{1, 0, 0, 1, 0, 0}; }

// With a scale of 2 already set, a move by 10 takes x = 3 to 3 * 2 + 10 = 16, not to 26.
bool CGraphics::TranslateTransform(float dx, float dy) {
    const XFORM move{1, 0, 0, 1, dx, dy};
    return CombineTransform(&m_world, &m_world, &move) != FALSE;
}

bool CGraphics::ScaleTransform(float sx, float sy) {
    if (sx == 0 || sy == 0) return false;
    const XFORM scale{sx, 0, 0, sy, 0, 0};
    return CombineTransform(&m_world, &m_world, &scale) != FALSE;
}

void CGraphics::MapToDevice(POINT* points, int count) {
    HDC hdc = m_target.hdc;
    SetGraphicsMode(hdc, GM_ADVANCED);
    XFORM saved{1, 0, 0, 1, 0, 0};
    GetWorldTransform(hdc, &saved);
    SetWorldTransform(hdc, &m_world);
    LPtoDP(hdc, points, count);
    // Goes back before the mode does, because GDI refuses GM_COMPATIBLE while a world transform
    // other than identity is set.
    SetWorldTransform(hdc, &saved);
    SetGraphicsMode(hdc, GM_COMPATIBLE);
}

void CGraphics::TransformPoints(PointList& points) {
    if (points.empty()) return;
    std::vector<POINT> plain(points.size());
    for (size_t i = 0; i < points.size(); ++i) plain[i] = POINT{points[i].x, points[i].y};
    MapToDevice(plain.data(), static_cast<int>(plain.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].x = plain[i].x;
        points[i].y = plain[i].y;
    }
}

bool CGraphics::StrokePath(CPen& pen, CPath& path) {
    path.CopyPoints(m_points);
    TransformPoints(m_points);
    std::unique_ptr<CBrush> colour;
    if (pen.m_kind == 0) {
        colour = std::make_unique<CSolidBrush>(pen.m_colour);
    } else if (pen.m_kind == 1) {
        colour = std::make_unique<CHatchBrush>(pen.m_hatch, pen.m_colour);
    } else {
        return false;
    }
    colour->GetBrushDesc(m_stroke);
    // The pen width bypasses the world transform, so scaling the drawing does not thicken its
    // lines.
    m_pen = PenDesc{0, pen.m_width};
    return m_driver && m_driver->StrokePath(&m_target, &m_points, &m_stroke, &m_pen);
}

bool CGraphics::DrawPath(CBrush& brush, CPath& path) {
    brush.GetBrushDesc(m_fill);
    path.CopyPoints(m_points);
    TransformPoints(m_points);
    return m_driver && m_driver->FillPath(&m_target, &m_points, &m_fill);
}

bool CGraphics::DrawImage(CBitmap& bitmap, const RECT& dest) {
    if (!bitmap.IsLoaded()) return false;
    POINT corners[2] = {{dest.left, dest.top}, {dest.right, dest.bottom}};
    MapToDevice(corners, 2);
    // A negative scale can leave right below left here; the driver receives the corners unsorted.
    const RECT device{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    const DibImage image = bitmap.GetDibImage();
    return m_driver && m_driver->DrawBitmap(&m_target, device, &image, SRCCOPY);
}

}  // namespace Kwpf
