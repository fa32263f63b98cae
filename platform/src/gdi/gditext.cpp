// Text: the Windows faces stand in as DejaVu faces read with FreeType and drawn with cairo, with
// metrics in the Windows manner (cell height from the font's Windows ascent and descent, a
// negative height is the character height), TextOutW onto the picture or into a path, and
// DrawTextW's formatting.
#include "gdi/gdi_internal.h"
#include "gdi/paintrecord.h"
#include "kernel/platform_internal.h"

#include <windows.h>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

using namespace KwPlatInternal;

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// One loaded font file. The sizes are in the font's own design units, so ResolveFont multiplies
// them by em / unitsPerEm to get pixels. The initial numbers serve as fallbacks: avgWidth, for
// instance, keeps its value when the OS/2 table gives no positive average. A null cairo member
// marks a file that failed to load.
struct LoadedFace {
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
    double unitsPerEm = 2048;
    double winAscent = 1901;
    double winDescent = 483;
    double avgWidth = 1038;
    double maxWidth = 2000;
};

// Shared by every context, and reached here with the GDI lock held by the public text calls. Both
// maps keep their elements in place when they grow, which is why a Font may hold a LoadedFace
// pointer across later lookups.
struct FontCache {
    FT_Library library = nullptr;
    std::map<std::string, LoadedFace> faces;
    // The key is font file, em in 1/64 pixel, escapement and a flag for no antialiasing. Bold and
    // italic are already in the file name. Underline and strikeout are left out because
    // DrawTextRun draws them itself, so they do not change the scaled font.
    std::map<std::tuple<std::string, long, long, int>, cairo_scaled_font_t*> scaled;
};

FontCache& Cache() {
    static FontCache* cache = new FontCache;  // the faces stay loaded for the process
    return *cache;
}

// Lowers ASCII letters only, which is enough for the lower-case name lists in FileFor. The
// LF_FACESIZE bound matters because a face name may fill its array without a terminating zero.
std::u16string Folded(const WCHAR* name) {
    std::u16string out;
    for (int i = 0; i < LF_FACESIZE && name[i]; ++i) {
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        out.push_back(c);
    }
    return out;
}

// The DejaVu file that stands in for a face.
std::string FileFor(const LOGFONTW& lf) {
    const std::u16string face = Folded(lf.lfFaceName);
    // Condensed is the answer for a name that matches no list, so an unlisted face such as Arial
    // becomes DejaVu Sans Condensed.
    enum { Sans, Condensed, Serif, Mono } family = Condensed;
    static const char16_t* const kSerif[] = {u"times new roman", u"times", u"georgia", u"dejavu serif",
                                             u"book antiqua", u"garamond", u"cambria", u"century", u"ms serif"};
    static const char16_t* const kMono[] = {u"courier new", u"courier", u"consolas", u"lucida console",
                                            u"dejavu sans mono", u"fixedsys", u"terminal", u"ms gothic"};
    static const char16_t* const kWide[] = {u"dejavu sans", u"verdana", u"system"};
    bool known = false;
    // The comma expression sets the family as a side effect of a match. Because `known ||`
    // short-circuits, the first match wins and the later lists cannot replace it. New names must
    // be added in lower case, or the folded name will not equal them.
    for (const char16_t* n : kSerif) known = known || (face == n && (family = Serif, true));
    for (const char16_t* n : kMono) known = known || (face == n && (family = Mono, true));
    for (const char16_t* n : kWide) known = known || (face == n && (family = Sans, true));
    // The pitch and family bits count only when no name was given; an unknown but non-empty name
    // stays Condensed whatever its bits say. The second test comes last, so a roman family with
    // fixed pitch ends as Mono.
    if (!known && face.empty()) {
        const int pitchFamily = lf.lfPitchAndFamily & 0xF0;
        if (pitchFamily == FF_ROMAN) family = Serif;
        if (pitchFamily == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH) family = Mono;
    }
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    std::string base = family == Serif ? "DejaVuSerif" : family == Mono ? "DejaVuSansMono"
                                                     : family == Sans   ? "DejaVuSans"
                                                                        : "DejaVuSansCondensed";
    // The serif files call their slanted style Italic and the sans and mono files call it Oblique.
    // Arial in bold italic therefore gives DejaVuSansCondensed-BoldOblique.ttf, and the same style
    // of Georgia gives DejaVuSerif-BoldItalic.ttf.
    const char* slant = family == Serif ? "Italic" : "Oblique";
    if (bold && italic) return base + "-Bold" + slant + ".ttf";
    if (bold) return base + "-Bold.ttf";
    if (italic) return base + "-" + slant + ".ttf";
    return base + ".ttf";
}

// Returns the cached face or loads it on first use, and returns null if it cannot be loaded. The
// result belongs to the cache and must not be freed by the caller.
LoadedFace* FaceFor(const std::string& file) {
    FontCache& c = Cache();
    auto it = c.faces.find(file);
    if (it != c.faces.end()) return it->second.cairo ? &it->second : nullptr;
    // The entry is made before loading, so a failure is remembered too: its cairo member stays
    // null, and later calls return null at the lookup above without touching the disk again.
    LoadedFace& f = c.faces[file];
    if (!c.library && FT_Init_FreeType(&c.library) != 0) return nullptr;
    if (FT_New_Face(c.library, (kFontFolder + file).c_str(), 0, &f.ft) != 0) {
        f.ft = nullptr;
        return nullptr;
    }
    f.unitsPerEm = f.ft->units_per_EM ? f.ft->units_per_EM : 2048;
    f.winAscent = f.ft->ascender;
    // FreeType gives the descender as a negative number below the baseline, while winDescent is a
    // positive distance, hence the sign change. These values hold only until the OS/2 table
    // supplies Windows ones.
    f.winDescent = -f.ft->descender;
    f.maxWidth = f.ft->bbox.xMax - f.ft->bbox.xMin;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            f.winAscent = os2->usWinAscent;
            f.winDescent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) f.avgWidth = os2->xAvgCharWidth;
    }
    // The cairo face refers to the FreeType face without owning it, so f.ft has to outlive it.
    // Both stay in the cache for the life of the process, which satisfies that.
    f.cairo = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
    return &f;
}

// A font request resolved for one call: the LOGFONTW as asked for, the face that serves it, the
// pixel size of the em and the metrics. It is cheap to build repeatedly because the costly parts
// come from the cache.
struct Font {
    LOGFONTW lf{};
    LoadedFace* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;  // owned by the cache
    double em = 0;
    TEXTMETRICW tm{};
};

// Turns a font request into a face, an em size, a cairo scaled font and Windows metrics. It
// returns false when the file cannot be loaded or cairo refuses the scaled font; in that case
// `out` is only partly filled and must not be used.
bool ResolveFont(const LOGFONTW& lf, Font& out) {
    out.lf = lf;
    out.face = FaceFor(FileFor(lf));
    if (!out.face) return false;
    const LoadedFace& f = *out.face;
    const double cell = f.winAscent + f.winDescent;
    if (lf.lfHeight < 0) {
        out.em = -static_cast<double>(lf.lfHeight);
    } else {
        // A positive height covers ascent plus descent, so the em comes out smaller than the
        // height. With an ascent of 1901, a descent of 483 and 2048 units per em, height 16 gives
        // 16 * 2048 / 2384, about 13.74. Height 0 is treated as 16, while height -16 takes the
        // other branch and gives an em of exactly 16.
        out.em = (lf.lfHeight == 0 ? 16.0 : lf.lfHeight) * f.unitsPerEm / cell;
    }
    out.em = std::clamp(out.em, 1.0, 4096.0);
    // Keying on 1/64 pixel steps avoids comparing floating-point sizes and lets requests that
    // differ by less than a step share one scaled font.
    const long emKey = Round(out.em * 64);
    const long escapement = lf.lfEscapement % 3600;
    auto key = std::make_tuple(FileFor(lf), emKey, escapement, lf.lfQuality == NONANTIALIASED_QUALITY ? 1 : 0);
    FontCache& c = Cache();
    auto it = c.scaled.find(key);
    if (it == c.scaled.end()) {
        cairo_matrix_t fontMatrix, ctm;
        cairo_matrix_init_scale(&fontMatrix, out.em, out.em);
        // Escapement is in tenths of a degree, counter-clockwise, but y grows downwards here, so
        // the angle is negated. 900 becomes a rotation of -90 degrees and the text runs up the
        // page.
        if (escapement) cairo_matrix_rotate(&fontMatrix, -escapement * M_PI / 1800.0);
        cairo_matrix_init_identity(&ctm);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        // With metric hinting on, cairo rounds advances to whole pixels, which suits level text.
        // For turned text, rounding the x and y parts separately would bend the run off its angle,
        // so it is switched off.
        cairo_font_options_set_hint_metrics(options, escapement ? CAIRO_HINT_METRICS_OFF : CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_antialias(options, lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE
                                                                                         : CAIRO_ANTIALIAS_GRAY);
        cairo_scaled_font_t* scaled = cairo_scaled_font_create(f.cairo, &fontMatrix, &ctm, options);
        cairo_font_options_destroy(options);
        it = c.scaled.emplace(key, scaled).first;
    }
    out.scaled = it->second;
    // Cairo reports failure through the status of the object it returns, not through a null
    // pointer. A failed font stays in the cache, so the status has to be checked on hits as well
    // as on new entries.
    if (cairo_scaled_font_status(out.scaled) != CAIRO_STATUS_SUCCESS) return false;
    TEXTMETRICW& tm = out.tm;
    tm = TEXTMETRICW{};
    const double scale = out.em / f.unitsPerEm;
    tm.tmAscent = Round(f.winAscent * scale);
    tm.tmDescent = Round(f.winDescent * scale);
    // The height is the sum of the two rounded parts, not a rounding of the cell, so ascent plus
    // descent always equals tmHeight. Line spacing, bottom alignment and background boxes rely on
    // that.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - Round(out.em));
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = std::max<LONG>(1, Round(f.avgWidth * scale));
    tm.tmMaxCharWidth = std::max<LONG>(1, Round(f.maxWidth * scale));
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // TMPF_VECTOR | TMPF_TRUETYPE, and "variable pitch" (set means variable) unless monospaced.
    const bool mono = FileFor(lf).rfind("DejaVuSansMono", 0) == 0;
    tm.tmPitchAndFamily = static_cast<BYTE>((mono ? 0 : 1) | 2 | 4 | (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
    return true;
}

// Resolves the font selected into a context. When the handle finds no object, the zeroed LOGFONTW
// still resolves: an empty name and height 0 give the condensed sans face with a 16 pixel cell.
bool FontOf(const DcState& dc, Font& out) {
    GdiObject* f = FindObject(dc.attr.font);
    LOGFONTW lf{};
    if (f) lf = f->font;
    return ResolveFont(lf, out);
}

std::string Utf8(const char16_t* text, int count) {
    return Utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(std::max(count, 0))));
}

// The glyphs of a text from (0, 0) on the baseline, and the advance of the whole run.
struct Glyphs {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    double advanceX = 0;
    double advanceY = 0;
    Glyphs() = default;
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;
    ~Glyphs() { cairo_glyph_free(glyphs); }
};

// Converts the text to UTF-8, lets cairo allocate and place the glyphs, then measures the run.
// Empty text succeeds with no glyphs and zero advances, so callers need no special case. `out`
// must be fresh, since a null glyph pointer is what makes cairo allocate the array.
bool Shape(const Font& font, const char16_t* text, int count, Glyphs& out) {
    const std::string utf8 = Utf8(text, count);
    if (utf8.empty()) return true;
    if (cairo_scaled_font_text_to_glyphs(font.scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &out.glyphs,
                                         &out.count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(font.scaled, out.glyphs, out.count, &ext);
    out.advanceX = ext.x_advance;
    out.advanceY = ext.y_advance;
    return true;
}

int TextWidth(const Font& font, const char16_t* text, int count) {
    Glyphs g;
    if (count <= 0 || !Shape(font, text, count, g)) return 0;
    // Turned text advances in both x and y, so the width is the length along the baseline: an
    // advance of (30, -40) measures 50. A shaping failure measures 0, the same as empty text.
    return static_cast<int>(Round(std::hypot(g.advanceX, g.advanceY)));
}

// Where the text's baseline starts (logical units), from the alignment.
void Origin(const DcState& dc, const Font& font, const Glyphs& g, int x, int y, double& ox, double& oy) {
    const UINT align = dc.attr.textAlign;
    const double esc = (font.lf.lfEscapement % 3600) * M_PI / 1800.0;
    const double ux = std::cos(esc), uy = -std::sin(esc);   // along the baseline
    const double vx = std::sin(esc), vy = std::cos(esc);    // down from the baseline
    double along = 0, down = 0;
    // The alignment values overlap: TA_CENTER is 6 and contains TA_RIGHT, which is 2, and
    // TA_BASELINE is 24 and contains TA_BOTTOM, which is 8. The wider value must be compared in
    // full and tested first, or centred text would be taken for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER) {
        along = -std::hypot(g.advanceX, g.advanceY) / 2;
    } else if (align & TA_RIGHT) {
        along = -std::hypot(g.advanceX, g.advanceY);
    }
    if ((align & TA_BASELINE) == TA_BASELINE) {
        down = 0;
    } else if (align & TA_BOTTOM) {
        down = -font.tm.tmDescent;
    } else {
        down = font.tm.tmAscent;
    }
    ox = x + along * ux + down * vx;
    oy = y + along * uy + down * vy;
}

}  // namespace

namespace KwPlatInternal {

// Adds the outlines of a text to the context's open path instead of painting them. Glyphs are
// placed in logical units, and each outline point is then mapped to device units and stored in
// dc.path. It returns false, adding nothing, when the font or the shaping fails.
bool AppendTextPath(DcState& dc, int x, int y, const char16_t* text, int count) {
    Font font;
    if (!FontOf(dc, font)) return false;
    Glyphs g;
    if (!Shape(font, text, count, g)) return false;
    double ox, oy;
    Origin(dc, font, g, x, y, ox, oy);
    // An unbounded scratch surface: cairo leaves out of a path the glyphs that lie far outside
    // the surface it is made on.
    cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_scaled_font(cr, font.scaled);
    for (int i = 0; i < g.count; ++i) {
        g.glyphs[i].x += ox;
        g.glyphs[i].y += oy;
    }
    cairo_glyph_path(cr, g.glyphs, g.count);
    cairo_path_t* path = cairo_copy_path(cr);
    auto add = [&](double px, double py, BYTE type) {
        PathPoint p{0, 0, type};
        LogicalToDevice(dc.attr, px, py, p.x, p.y);
        dc.path.push_back(p);
    };
    double startX = 0, startY = 0;
    // Each cairo path element is a header followed by its points, and header.length counts both.
    // Stepping by it goes from header to header: 2 for a move or a line, 4 for a curve, 1 for a
    // close.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            startX = d[1].point.x;
            startY = d[1].point.y;
            add(startX, startY, PT_MOVETO);
            break;
        case CAIRO_PATH_LINE_TO: add(d[1].point.x, d[1].point.y, PT_LINETO); break;
        case CAIRO_PATH_CURVE_TO:
            for (int k = 1; k <= 3; ++k) add(d[k].point.x, d[k].point.y, PT_BEZIERTO);
            break;
        case CAIRO_PATH_CLOSE_PATH:
            // A Windows path has no separate close element. The closing is a flag on the last
            // point of the figure, so it is merged into the point added just before.
            if (!dc.path.empty() && !(dc.path.back().type & PT_CLOSEFIGURE)) dc.path.back().type |= PT_CLOSEFIGURE;
            break;
        }
    }
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return true;
}

namespace {

// A line drawn on a window's context, for the record of what painting put where: its cell from
// the top of the accents to the bottom of the descenders, and whether the context's clip (or the
// clipping rectangle of the call) cuts any of it.
void NoteTextRun(DcState& dc, const Font& font, const char16_t* text, int count, double dx, double dy,
                 double advance, const RECT* clip) {
    PaintedText painted;
    painted.window = dc.window;
    painted.text.assign(text, static_cast<size_t>(std::max(count, 0)));
    if (painted.text.find_first_not_of(u" \t") == std::u16string::npos) return;
    const LONG left = Round(dx) + dc.origin.x;
    const LONG baseline = Round(dy) + dc.origin.y;
    // Taking the internal leading back off the ascent lowers the top of the box to about the em
    // height. With baseline 100, ascent 13, leading 2 and descent 3, the box runs from 89 to 103.
    painted.box = RECT{left, baseline - font.tm.tmAscent + font.tm.tmInternalLeading, left + Round(advance),
                       baseline + font.tm.tmDescent};
    Region allowed = EffectiveClip(dc);
    if (clip) {
        double l, t, r, b;
        LogicalToDevice(dc.attr, clip->left, clip->top, l, t);
        LogicalToDevice(dc.attr, clip->right, clip->bottom, r, b);
        // The mapping may flip an axis, so the corners are sorted before they make a rectangle.
        // Adding the context's origin puts it in the same coordinates as the text box.
        RECT c{Round(std::min(l, r)) + dc.origin.x, Round(std::min(t, b)) + dc.origin.y,
               Round(std::max(l, r)) + dc.origin.x, Round(std::max(t, b)) + dc.origin.y};
        allowed = CombineRegions(allowed, RegionFromRect(c), RGN_AND);
    }
    // Whatever is left of the box after the allowed region is taken away would not be visible, so
    // any remaining rectangle means the text is cut.
    painted.cut = !CombineRegions(RegionFromRect(painted.box), allowed, RGN_DIFF).rects.empty();
    painted.shortened = DrawTextShortened();
    painted.color = dc.attr.textColor & 0x00FFFFFF;
    NotePaintedText(std::move(painted));
}

}  // namespace

// Paints one line in this order: clip, background, glyphs, then underline and strikeout. The clip
// comes first so that it bounds everything after it. `opaque` and `clip` are in logical units and
// may be null. Font and shaping are settled before BeginCairo, so those early returns have no
// drawing context to close.
void DrawTextRun(DcState& dc, int x, int y, const char16_t* text, int count, const RECT* opaque, const RECT* clip) {
    Font font;
    if (!FontOf(dc, font)) return;
    Glyphs g;
    if (!Shape(font, text, count, g)) return;
    double ox, oy;
    Origin(dc, font, g, x, y, ox, oy);
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = BeginCairo(dc, &surface);
    if (!cr) return;
    // In compatible mode only the origin is mapped and the glyphs are shown at the size of the
    // scaled font. In the other mode the outlines themselves go through the mapping, so scaling
    // and turning reach the letter shapes.
    const bool plain = dc.attr.graphicsMode == GM_COMPATIBLE;
    // Maps all four corners rather than two, so the rectangle stays correct when the world
    // transform turns or skews it. It fills with whatever source colour is current, so callers set
    // the colour first.
    auto fillLogicalRect = [&](double l, double t, double r, double b) {
        double xs[4], ys[4];
        LogicalToDevice(dc.attr, l, t, xs[0], ys[0]);
        LogicalToDevice(dc.attr, r, t, xs[1], ys[1]);
        LogicalToDevice(dc.attr, r, b, xs[2], ys[2]);
        LogicalToDevice(dc.attr, l, b, xs[3], ys[3]);
        cairo_move_to(cr, xs[0], ys[0]);
        for (int i = 1; i < 4; ++i) cairo_line_to(cr, xs[i], ys[i]);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    if (clip) {
        double l, t, r, b;
        LogicalToDevice(dc.attr, clip->left, clip->top, l, t);
        LogicalToDevice(dc.attr, clip->right, clip->bottom, r, b);
        cairo_rectangle(cr, std::min(l, r), std::min(t, b), std::fabs(r - l), std::fabs(b - t));
        cairo_clip(cr);
    }
    const COLORREF bk = dc.attr.bkColor;
    // A rectangle given by the caller is filled whatever the background mode and even with no
    // text. Without one, the OPAQUE mode fills just the cell behind the run.
    if (opaque) {
        cairo_set_source_rgb(cr, GetRValue(bk) / 255.0, GetGValue(bk) / 255.0, GetBValue(bk) / 255.0);
        fillLogicalRect(opaque->left, opaque->top, opaque->right, opaque->bottom);
    } else if (dc.attr.bkMode == OPAQUE && count > 0) {
        cairo_set_source_rgb(cr, GetRValue(bk) / 255.0, GetGValue(bk) / 255.0, GetBValue(bk) / 255.0);
        const double top = oy - font.tm.tmAscent;
        fillLogicalRect(ox, top, ox + g.advanceX, top + font.tm.tmHeight);
    }
    const COLORREF fg = dc.attr.textColor;
    // This must follow the background fill, because the colour stays current for the glyphs and
    // for the underline and strikeout bars below.
    cairo_set_source_rgb(cr, GetRValue(fg) / 255.0, GetGValue(fg) / 255.0, GetBValue(fg) / 255.0);
    if (plain) {
        // Whole device pixels for the origin, so that text looks the same wherever it is drawn.
        double dx, dy;
        LogicalToDevice(dc.attr, ox, oy, dx, dy);
        dx = std::round(dx);
        dy = std::round(dy);
        for (int i = 0; i < g.count; ++i) {
            g.glyphs[i].x += dx;
            g.glyphs[i].y += dy;
        }
        cairo_set_scaled_font(cr, font.scaled);
        cairo_show_glyphs(cr, g.glyphs, g.count);
        // Only level text on a window is recorded, and only while recording is on. dx and dy are
        // already whole pixels here, so the recorded box matches the place where the glyphs were
        // shown.
        if (dc.kind == DcKind::Window && font.lf.lfEscapement % 3600 == 0 && PaintRecording()) {
            NoteTextRun(dc, font, text, count, dx, dy, g.advanceX, clip);
        }
    } else {
        // Turned or scaled text: the outlines through the world transform.
        std::vector<PathPoint> saved = std::move(dc.path);
        dc.path.clear();
        for (int i = 0; i < g.count; ++i) {
            g.glyphs[i].x += ox;
            g.glyphs[i].y += oy;
        }
        // The outlines are made on an unbounded surface (see AppendTextPath): in logical units
        // the text may lie far outside the page's surface.
        cairo_surface_t* unbounded = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
        cairo_t* scratchCr = cairo_create(unbounded);
        cairo_set_scaled_font(scratchCr, font.scaled);
        cairo_glyph_path(scratchCr, g.glyphs, g.count);
        cairo_path_t* path = cairo_copy_path(scratchCr);
        cairo_destroy(scratchCr);
        cairo_surface_destroy(unbounded);
        cairo_new_path(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            double px[3], py[3];
            // Maps up to three points of an element at once. A close element has a length of 1 and
            // no points, so the loop does not run and its case reads neither array.
            for (int k = 1; k < d->header.length && k <= 3; ++k) LogicalToDevice(dc.attr, d[k].point.x, d[k].point.y, px[k - 1], py[k - 1]);
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: cairo_move_to(cr, px[0], py[0]); break;
            case CAIRO_PATH_LINE_TO: cairo_line_to(cr, px[0], py[0]); break;
            case CAIRO_PATH_CURVE_TO: cairo_curve_to(cr, px[0], py[0], px[1], py[1], px[2], py[2]); break;
            case CAIRO_PATH_CLOSE_PATH: cairo_close_path(cr); break;
            }
        }
        cairo_path_destroy(path);
        cairo_fill(cr);
        dc.path = std::move(saved);
    }
    if (font.lf.lfUnderline || font.lf.lfStrikeOut) {
        // The bars grow with the font but are at least one unit thick: an em of 13.7 gives 1 and
        // an em of 42 gives 3. In the second case the underline lies from 3 to 6 below the
        // baseline.
        const double thickness = std::max(1.0, std::round(font.em / 14));
        if (font.lf.lfUnderline) fillLogicalRect(ox, oy + thickness, ox + g.advanceX, oy + 2 * thickness);
        if (font.lf.lfStrikeOut) {
            const double mid = oy - std::round(font.tm.tmAscent / 3.0);
            fillLogicalRect(ox, mid, ox + g.advanceX, mid + thickness);
        }
    }
    EndCairo(cr, surface);
}

}  // namespace KwPlatInternal

namespace {

int Length(LPCWSTR text, int count) {
    if (!text) return 0;
    if (count >= 0) return count;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

// Common body of TextOutW and ExtTextOutW, to be called with the GDI lock held. With TA_UPDATECP
// the passed x and y are ignored in favour of the current position, which then moves right by the
// width of the run. While a path is open the text goes into it, and `opaque` and `clip` play no
// part.
BOOL TextOutLocked(DcState& dc, int x, int y, const char16_t* text, int count, const RECT* opaque, const RECT* clip) {
    if (dc.attr.textAlign & TA_UPDATECP) {
        x = dc.attr.current.x;
        y = dc.attr.current.y;
    }
    if (dc.pathOpen) {
        if (!AppendTextPath(dc, x, y, text, count)) return FALSE;
    } else {
        DrawTextRun(dc, x, y, text, count, opaque, clip);
    }
    if (dc.attr.textAlign & TA_UPDATECP) {
        Font font;
        if (FontOf(dc, font)) dc.attr.current.x += TextWidth(font, text, count);
    }
    return TRUE;
}

}  // namespace

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    if (c < 0 || (!lpString && c > 0)) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TextOutLocked(*dc, x, y, lpString, c, nullptr, nullptr);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT*) {
    // The count is unsigned here but an int further down, so anything above 0x7FFFFFFF is refused
    // before the cast could turn it negative. A null string is accepted only with a count of zero.
    if (c > 0x7FFFFFFF || (!lpString && c > 0)) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const RECT* opaque = (options & ETO_OPAQUE) ? lprect : nullptr;
    return TextOutLocked(*dc, x, y, lpString, static_cast<int>(c), opaque, (options & ETO_CLIPPED) ? lprect : nullptr);
}

namespace {

// Runs f with the font selected into a context, under the lock.
BOOL WithFont(HDC hdc, const std::function<void(const Font&)>& f) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    Font font;
    if (!dc || !FontOf(*dc, font)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    f(font);
    return TRUE;
}

}  // namespace

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    if (!psizl || c < 0 || (!lpString && c > 0)) return FALSE;
    return WithFont(hdc, [&](const Font& font) {
        psizl->cx = TextWidth(font, lpString, c);
        // The height comes from the font and not from the characters, so an empty string still
        // reports a full line height with a width of 0.
        psizl->cy = font.tm.tmHeight;
    });
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    if (!lptm) return FALSE;
    return WithFont(hdc, [&](const Font& font) { *lptm = font.tm; });
}

// Reports the name that was asked for in the LOGFONTW, not the DejaVu file that serves it. A null
// buffer asks for the size with the terminator, while a copy returns the characters without it:
// for "Arial" that is 6 against 5. A buffer of 4 receives "Ari" and returns 3.
int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) return 0;
    GdiObject* f = FindObject(dc->attr.font);
    const WCHAR* face = f ? f->font.lfFaceName : u"";
    int n = 0;
    while (n < LF_FACESIZE - 1 && face[n]) ++n;
    if (!lpName) return n + 1;
    if (c <= 0) return 0;
    const int copied = std::min(n, c - 1);
    std::copy(face, face + copied, lpName);
    lpName[copied] = 0;
    return copied;
}

// ---- DrawTextW -------------------------------------------------------------------------------

namespace {

const std::u16string kEllipsis = u"...";

// Cuts a line to fit `width` with "..." at its end (or, for a word ellipsis, after the last
// whole word that fits).
std::u16string Ellipsize(const Font& font, const std::u16string& line, int width, UINT format) {
    auto w = [&](const std::u16string& s) { return TextWidth(font, s.data(), static_cast<int>(s.size())); };
    if (w(line) <= width) return line;
    if (format & DT_PATH_ELLIPSIS) {
        // Keep the last part of a path and shorten what comes before it.
        const size_t slash = line.find_last_of(u"\\/");
        if (slash != std::u16string::npos && slash > 0) {
            // The tail keeps its separator, so "folder\file.txt" may shorten to "fol...\file.txt".
            // If the tail does not fit even with an empty head, control falls through to the
            // ordinary cut at the end.
            const std::u16string tail = line.substr(slash);
            std::u16string head = line.substr(0, slash);
            while (!head.empty() && w(head + kEllipsis + tail) > width) head.pop_back();
            if (!head.empty() || w(kEllipsis + tail) <= width) return head + kEllipsis + tail;
        }
    }
    std::u16string cut = line;
    if (format & DT_WORD_ELLIPSIS) {
        // Drop whole words from the end while a shorter line still holds a word.
        while (true) {
            const size_t space = cut.find_last_of(u' ');
            if (space == std::u16string::npos || space == 0) break;
            // Erasing from the last space removes one word, and the loop below it strips further
            // spaces so the dots follow a letter. "one two three" is tried as "one two..." and
            // then "one...". When no space is left, the remaining word is cut character by
            // character.
            cut.erase(space);
            while (!cut.empty() && cut.back() == u' ') cut.pop_back();
            if (w(cut + kEllipsis) <= width) return cut + kEllipsis;
        }
    }
    while (!cut.empty() && w(cut + kEllipsis) > width) cut.pop_back();
    return cut + kEllipsis;
}

// The lines of a text for a width (word wrap when asked).
std::vector<std::u16string> Lines(const Font& font, const std::u16string& text, int width, UINT format) {
    std::vector<std::u16string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::u16string one;
        for (char16_t c : text) {
            if (c != u'\r' && c != u'\n') one.push_back(c);
        }
        paragraphs.push_back(one);
    } else {
        std::u16string current;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                paragraphs.push_back(current);
                current.clear();
                // A carriage return followed by a line feed counts as one break. Since the rest is
                // pushed after the loop, n breaks give n + 1 lines, and an empty text gives one
                // empty line.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            } else {
                current.push_back(text[i]);
            }
        }
        paragraphs.push_back(current);
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return paragraphs;
    std::vector<std::u16string> lines;
    auto w = [&](const std::u16string& s) { return TextWidth(font, s.data(), static_cast<int>(s.size())); };
    for (const std::u16string& p : paragraphs) {
        std::u16string line;
        size_t i = 0;
        // Keeps a blank line between paragraphs. The word loop does not run for an empty
        // paragraph, so without this the line would vanish and the text below would move up.
        if (p.empty()) lines.push_back(line);
        while (i < p.size()) {
            size_t end = p.find(u' ', i);
            if (end == std::u16string::npos) end = p.size();
            const std::u16string word = p.substr(i, end - i);
            const std::u16string candidate = line.empty() ? word : line + u" " + word;
            // The candidate is measured as a whole, spaces included. If "aaa" fits in 50 but "aaa
            // bbb" measures 63, "aaa" is finished and "bbb" starts the next line. The test for an
            // empty line lets a word wider than the rectangle stand alone instead of being split
            // or pushing out a blank line.
            if (!line.empty() && w(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = end + 1;
            if (end == p.size()) break;
        }
        if (!p.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Works in stages: strip prefixes and expand tabs, split into lines, shorten them if asked, place
// the block, then either report its size or draw each line. The lock covers all of it, so the font
// and the context cannot change between measuring and drawing.
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    if (!lprc || (!lpchText && cchText != 0)) return 0;
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    Font font;
    if (!dc || !FontOf(*dc, font)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const int length = Length(lpchText, cchText);
    std::u16string text;
    for (int i = 0; i < length; ++i) {
        const char16_t c = lpchText[i];
        // "Save && E&xit" becomes "Save & Exit". A lone ampersand at the very end is dropped as
        // well, because it has no next character to mark.
        if (!(format & DT_NOPREFIX) && c == u'&') {
            // "&&" shows one ampersand; a single one marks the next character and is not shown.
            if (i + 1 < length && lpchText[i + 1] == u'&') {
                text.push_back(u'&');
                ++i;
            }
            continue;
        }
        if (c == u'\t' && (format & DT_EXPANDTABS)) {
            text.append(8, u' ');
            continue;
        }
        text.push_back(c);
    }
    const int width = lprc->right - lprc->left;
    std::vector<std::u16string> lines = Lines(font, text, width, format);
    // Kept in step with `lines`, one flag for each, so that the drawing loop can tell the paint
    // record which lines lost text.
    std::vector<bool> shortened(lines.size(), false);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::u16string cut = Ellipsize(font, lines[i], width, format);
            shortened[i] = cut != lines[i];
            lines[i] = std::move(cut);
        }
    }
    const int lineHeight = font.tm.tmHeight + font.tm.tmExternalLeading;
    const int height = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const std::u16string& line : lines) {
        widest = std::max(widest, TextWidth(font, line.data(), static_cast<int>(line.size())));
    }
    int top = lprc->top;
    // Vertical placement applies only to a single line; otherwise the block starts at the top. In
    // a rectangle from 0 to 40 with a line height of 16, centring gives 12 and the bottom gives
    // 24. With both flags the bottom wins, being tested last.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) top = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        if (format & DT_BOTTOM) top = lprc->bottom - lineHeight;
    }
    if (format & DT_CALCRECT) {
        // Widening follows the alignment: centred text grows both ways, right-aligned text leftwards.
        if (format & DT_CENTER) {
            const int mid = (lprc->left + lprc->right) / 2;
            // The right edge is derived from the new left edge, so an odd width is not lost to the
            // halving. For a rectangle from 0 to 100 and a width of 61, the left becomes 20 and
            // the right 81.
            lprc->left = mid - widest / 2;
            lprc->right = lprc->left + widest;
        } else if (format & DT_RIGHT) {
            lprc->left = lprc->right - widest;
        } else {
            lprc->right = lprc->left + widest;
        }
        lprc->bottom = lprc->top + height;
        return height;
    }
    const UINT savedAlign = dc->attr.textAlign;
    // The x and y computed below are top-left corners, but Origin reads the alignment from the
    // context. It is therefore replaced for the loop and put back afterwards; otherwise a caller's
    // centred or baseline setting would shift each line a second time.
    dc->attr.textAlign = TA_LEFT | TA_TOP;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        const int lw = TextWidth(font, line.data(), static_cast<int>(line.size()));
        int x = lprc->left;
        if (format & DT_CENTER) x = lprc->left + (width - lw) / 2;
        if (format & DT_RIGHT) x = lprc->right - lw;
        const int y = top + lineHeight * static_cast<int>(i);
        if (dc->pathOpen) {
            AppendTextPath(*dc, x, y, line.data(), static_cast<int>(line.size()));
        } else {
            // The flag travels beside the call because DrawTextRun has no parameter for it, and
            // NoteTextRun picks it up. It is cleared straight after the line so that later text is
            // not recorded as shortened.
            SetDrawTextShortened(shortened[i]);
            DrawTextRun(*dc, x, y, line.data(), static_cast<int>(line.size()), nullptr,
                        (format & DT_NOCLIP) ? nullptr : lprc);
            SetDrawTextShortened(false);
        }
    }
    dc->attr.textAlign = savedAlign;
    // For these flags the result is the distance from the rectangle's top to the bottom of the
    // text. In the 0 to 40 rectangle with a 16 unit line, centring returns 12 + 16 = 28 and bottom
    // alignment returns 40.
    if (format & (DT_VCENTER | DT_BOTTOM)) return top - lprc->top + height;
    return height;
}
