// The drawing scope of the mini-GDI: the process-wide marker of the active scope, the drawing
// targets (screen and print DCs), the screen resolution and the scope itself, which maps shapes
// through its world transform into device units and hands them to the DC's back-end.
#pragma once
#include "minigdi/gditypes.h"
#include "minigdi/xdriver.h"

#include <string>

namespace Kwpf {

class CDC;
class CPen;
class CBrush;
class CPath;
class CBitmap;

// The one marker of the active drawing scope in the process.
class CGSToken {
public:
    static constexpr int32_t kNoScope = 1;
    static constexpr int32_t kScopeActive = 0;

    virtual ~CGSToken() = default;  // 0
    static CGSToken& Instance();

    int32_t m_state = kNoScope;
    CDC* m_dc = nullptr;  // not owned

private:
    CGSToken() = default;
};

// A drawing target: an HDC, the settings access and (print only) the job's DEVMODE and the
// output buffer. The DC owns none of them.
class CDC {
public:
    virtual ~CDC() = default;               // 0
    virtual IXDriver* CreateDriver() = 0;   // 1: a new back-end, owned by the caller

    HDC GetHDC() const { return m_hdc; }
    bool IsPrinter() const { return m_printer != 0; }
    IDeviceModelMgr* GetSettings() const { return m_settings; }
    DEVMODEW* GetDevmode() const { return m_devmode; }
    CXSpooler* GetSpooler() const { return m_spooler; }
    void SetSpooler(CXSpooler* spooler) { m_spooler = spooler; }

protected:
    CDC(HDC hdc, int32_t printer, IDeviceModelMgr* settings, DEVMODEW* devmode)
        : m_hdc(hdc), m_printer(printer), m_settings(settings), m_devmode(devmode) {}

    HDC m_hdc;
    int32_t m_printer;
    IDeviceModelMgr* m_settings;
    DEVMODEW* m_devmode;
    CXSpooler* m_spooler = nullptr;
};

// The screen: the screen back-end.
class CPaintDC : public CDC {
public:
    CPaintDC(HDC hdc, IDeviceModelMgr* settings) : CDC(hdc, 0, settings, nullptr) {}
    IXDriver* CreateDriver() override;
};

// A print job: the back-end of the printer's page description language ("PDLKind"), bound to the
// DC's output buffer; none for another language or an unreadable setting.
class CPrintDC : public CDC {
public:
    CPrintDC(HDC hdc, IDeviceModelMgr* settings, DEVMODEW* devmode) : CDC(hdc, 1, settings, devmode) {}
    IXDriver* CreateDriver() override;
};

// The print back-ends by page description language ("PS", "PCL"); null for any other.
IXDriver* NewPrintDriver(const std::string& pdlKind);

// The display's resolution, read once from the screen DC (0 when there is none).
class GDIInfo {
public:
    GDIInfo();
    virtual ~GDIInfo() = default;  // 0
    int32_t m_dpiX = 0;
    int32_t m_dpiY = 0;
};

// A drawing scope: lives from construction to destruction, during which drawing objects can be
// made. Scopes do not nest.
class CGraphics {
public:
    explicit CGraphics(CDC* dc);
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;
    virtual ~CGraphics();  // 0

    void ResetTransform();
    // The current transform followed by a translation (or a scale); false when the platform
    // cannot combine them, and for a scale with a zero factor (no change).
    bool TranslateTransform(float dx, float dy);
    bool ScaleTransform(float sx, float sy);

    bool StrokePath(CPen& pen, CPath& path);
    bool DrawPath(CBrush& brush, CPath& path);
    bool DrawImage(CBitmap& bitmap, const RECT& dest);

    // Map points in place from layout units to device units of the DC.
    void TransformPoints(PointList& points);
    void MapToDevice(POINT* points, int count);

    // Users may read, reset and combine the world transform directly (current transform first).
    XFORM& WorldTransform() { return m_world; }
    int32_t ResolutionX() const { return m_resX; }
    int32_t ResolutionY() const { return m_resY; }
    IXDriver* Driver() const { return m_driver; }
    const DrawTarget& Target() const { return m_target; }

private:
    [[maybe_unused]] CDC* m_dc;
    IXDriver* m_driver;
    DrawTarget m_target;
    BrushDesc m_stroke{0, 0, -1};
    PenDesc m_pen{0, 0};
    PointList m_points;
    BrushDesc m_fill{0, 0, -1};
    XFORM m_world{1, 0, 0, 1, 0, 0};
    int32_t m_resX = 0;
    int32_t m_resY = 0;
};

}  // namespace Kwpf
