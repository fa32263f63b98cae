// The finishing preview: its state record, the choice of layers and the drawing over the
// background pattern.
#include "finishing/finishingpreview.h"

#include <cstring>
#include <new>

#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "finishing/finishingtips.h"
#include "finishing/mixedsize.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// State

namespace {

// Turns the finishing settings into a record of small numbers, the record into a list of bitmap
// layers, and the composed canvas into a window image over a background pattern.
// ReadFinishingPreviewState fills the record; LayerBuilder makes digits of its fields and joins
// them into picture numbers or table rows. CFinishingBitmap owns one record, and Refresh replaces
// it and asks for a repaint only when a new reading differs. BuildMixedLayers needs that record,
// so it fails until a Refresh has read one. PrepareCanvas fills the canvas with a key colour,
// which BlitImage later swaps for the pattern.
class SettingReader {
public:
    explicit SettingReader(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {}
    // The current option; empty when it cannot be read (it then equals no value).
    std::string Get(const char* feature) {
        std::string value;
        if (m_dataMgr->GetOptionString(feature, value) != S_OK) value.clear();
        return value;
    }
    // A failed read gives false for whatever value is asked. In the chains of
    // ReadFinishingPreviewState an unreadable setting therefore ends in the last branch: an
    // unreadable "Duplex" gives 3 and an unreadable "InsertSeparators" gives 1.
    bool Is(const char* feature, const char* value) {
        std::string current;
        return m_dataMgr->GetOptionString(feature, current) == S_OK && current == value;
    }

private:
    IDataMgr* m_dataMgr;
};

}  // namespace

bool ReadFinishingPreviewState(IDataMgr* dataMgr, FinishingPreviewState& state) {
    // Refresh compares two records with memcmp, so every byte must be defined, padding included.
    // The zeros also serve as the values of the perfect binding fields, which are written only
    // when that binding is on.
    std::memset(&state, 0, sizeof(state));
    if (!dataMgr) return false;
    IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
    if (!manager) return false;
    SettingReader s(dataMgr);

    // The codes 1 for portrait and 2 for landscape match those of the page orientation below,
    // because N() and R() compare the two fields directly. 0 means that the N-up orientation
    // follows the page.
    state.nupOrientation = s.Is("NupOrientation", "Auto") ? 0 : s.Is("NupOrientation", "Portrait") ? 1 : 2;
    state.orientation = ReadPageOrientation(dataMgr, std::string()) == "Portrait" ? 1 : 2;
    state.sheetOrientation = GetSheetOrientation(manager) == "Portrait" ? 1 : 2;
    state.collate = s.Is("Collate", "On") ? 1 : 0;
    state.duplex = s.Is("Duplex", "None") ? 1 : s.Is("Duplex", "DuplexLongEdge") ? 2 : 3;
    state.monochrome = s.Is("ColorSwitch", "Mono") || s.Is("OutputColor", "Gray") ? 1 : 0;
    state.transparencySeparators = s.Is("OHPInsertEnabled", "Off") ? 0 : 1;

    const std::string nup = s.Get("MultipleUp");
    const bool twoUp = nup == "2Up";
    // An unknown or unreadable value counts as 32-up, so the field is never 0.
    state.nup = nup == "None" ? 1 : twoUp ? 2 : nup == "4Up" ? 4 : nup == "8Up" ? 8 : nup == "9Up" ? 9
              : nup == "16Up" ? 16 : 32;
    const std::string order = s.Get("ImageOrder");
    if (twoUp) {
        // 2-up has two orders of its own, 1 and 2, while the other layouts use 3 to 6. An order
        // that 2-up does not know becomes 0, for which I() has no digit, so no 2-up page picture
        // is added.
        state.imageOrder = order == "Regular_Horz" ? 1 : order == "Converse_Horz" ? 2 : 0;
    } else {
        state.imageOrder = order == "Regular_Horz" ? 3 : order == "Regular_Vert" ? 4 : order == "Converse_Horz" ? 5 : 6;
    }
    state.outlines = s.Is("DrawOutlines", "On") ? 1 : 0;
    state.pageLayout = s.Is("PageLayout", "None") ? 0 : s.Is("PageLayout", "Poster") ? 1 : 2;
    const std::string poster = s.Get("PosterMode");
    // The codes hold the first number times 256 plus the second: "1x3" gives 256 + 3 = 259 and
    // "3x3" gives 768 + 3 = 771. Any other text counts as 4 x 256 + 4 = 1028.
    state.posterMode = poster == "1x2" ? 258 : poster == "1x3" ? 259 : poster == "1x4" ? 260 : poster == "2x2" ? 514
                     : poster == "3x3" ? 771 : 1028;
    state.posterCropMarks = s.Is("PosterCropMarks", "Off") ? 0 : 1;
    std::u16string watermark;
    // A watermark counts only when its name can be read and is not empty.
    state.watermark = dataMgr->GetOptionW("wmName", watermark) == S_OK && !watermark.empty() ? 1 : 0;
    state.stapleCode = GetStaplePositionCode(manager);
    state.punchCode = GetPunchPositionCode(manager);
    state.bindEdge = s.Is("BindEdge", "LeftTop") ? 0 : 1;
    state.subsets = s.Is("Divide", "NoSubsets") ? 0 : s.Is("Divide", "AutoSubsets") ? 1 : 2;
    state.imageRotation = s.Is("ImageRotation", "Off") ? 0 : s.Is("ImageRotation", "Landscape") ? 1
                        : s.Is("ImageRotation", "Portrait") ? 2 : 3;
    state.transparencyPrint = s.Is("OHPInsertPrint", "Blank") ? 0 : 1;
    // The order 0, 1, 2 is that of the hole columns 2, 4, 3 in kPunch, not the order of the hole
    // counts.
    state.punchHoles = s.Is("PunchHoleInMenu", "3Hole") ? 2 : s.Is("PunchHoleInMenu", "4Hole") ? 1 : 0;
    state.foldAndStaple = s.Is("BookletFinishing", "FoldAndStaple") ? 1 : 0;
    // Only 1, a banner at the start page, changes a picture; SpecialPagesIcon treats 0 and 2
    // alike.
    state.bannerSheet = s.Is("BannerSheet", "None") ? 2 : s.Is("BannerSheet", "StartPage") ? 1 : 0;
    state.frontCover = s.Is("AddFrontCover", "On") ? 1 : 0;
    state.printOnFrontCover = s.Is("PrintOnFrontCover", "On") ? 1 : 0;
    state.backCover = s.Is("AddBackCover", "On") ? 1 : 0;
    state.separators = s.Is("InsertSeparators", "Off") ? 0 : 1;
    state.formOverlay = s.Is("FormOverlay", "On") ? 1 : 0;
    state.mixedSize = s.Is("EnableMixSizePrint", "False") ? 0 : 1;
    state.foldCode = static_cast<uint8_t>(GetFoldCode(manager));
    state.zFoldHalfSheet = s.Is("ZFoldHalfSheetOrientation", "LeftBind") ? 0 : 1;
    state.foldOutside = s.Is("FoldingType", "CTriFoldSingleOutside") || s.Is("FoldingType", "ZTriFoldSingleOutside") ||
                                s.Is("FoldingType", "BiFoldSingleOutside")
                            ? 1
                            : 0;
    state.headerFooter = 0;
    // One item switched on is enough, since the overlay icon shows header and footer as a single
    // bit.
    for (const char* item : {"HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint", "HFPageNumberToPrint",
                             "HFDateToPrint", "HFTimeToPrint"}) {
        if (s.Is(item, "On")) state.headerFooter = 1;
    }
    state.perfectBinding = s.Is("EnablePerfectBinding", "True") ? 1 : 0;
    // With perfect binding off, both fields keep their zero, so a change of these hidden settings
    // does not make two records differ and causes no repaint.
    if (state.perfectBinding) {
        state.bindingPosition = s.Is("BindingPosition", "TopBind") ? 1 : s.Is("BindingPosition", "RightBind") ? 2 : 0;
        state.coverPrinting = s.Is("CoverPaperPrintingOptions", "None") ? 0
                            : s.Is("CoverPaperPrintingOptions", "FrontOnly") ? 1
                            : s.Is("CoverPaperPrintingOptions", "BackOnly") ? 2 : 3;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layer groups

namespace {

// One row of a group: bitmap, x, y, kind; bitmap 0 draws nothing.
struct Row {
    int bitmap;
    int x;
    int y;
    int kind;
};

// A group whose rows are numbered by rule: row i shows picture first + i at one place, the page
// area, for which every picture of the group is drawn (each row its own look: the sheet's turn,
// the pages' order and turn, the bound side).
struct RuleGroup {
    int first;
    int count;
    int x;
    int y;
    int kind;
};

// The page area every page-image picture is drawn for: it holds both sheet orientations.
constexpr int kPageX = 79;
constexpr int kPageY = 7;

// A group's count is the product of the bases that its builder step appends, so every valid index
// has a picture. For example, 4-, 8- and 16-up give 3 x 2 x 4 x 2 x 2 = 96. Adding a digit or
// widening a base means renumbering the pictures and changing the count.
constexpr RuleGroup kPages1 = {24300, 4, kPageX, kPageY, 1};
constexpr RuleGroup kPages2 = {24310, 16, kPageX, kPageY, 1};
constexpr RuleGroup kPages4816 = {24330, 96, kPageX, kPageY, 1};
constexpr RuleGroup kPages9 = {24430, 32, kPageX, kPageY, 1};
constexpr RuleGroup kPages32 = {24470, 8, kPageX, kPageY, 1};
constexpr RuleGroup kColourPages1 = {24480, 4, kPageX, kPageY, 1};
constexpr RuleGroup kColourPages = {24490, 48, kPageX, kPageY, 1};
constexpr RuleGroup kFrame32 = {24540, 32, kPageX, kPageY, 1};
constexpr RuleGroup kDuplex1 = {24580, 16, kPageX, kPageY, 2};
constexpr RuleGroup kDuplexN = {24600, 160, kPageX, kPageY, 2};
constexpr RuleGroup kDuplex9 = {24760, 160, kPageX, kPageY, 2};
constexpr RuleGroup kColourDuplex1 = {24920, 16, kPageX, kPageY, 2};
constexpr RuleGroup kColourDuplexN = {24940, 160, kPageX, kPageY, 2};
constexpr RuleGroup kColourDuplex9 = {25100, 160, kPageX, kPageY, 2};
constexpr RuleGroup kPoster = {25260, 32, kPageX, kPageY, 1};
constexpr RuleGroup kPosterCrop = {25300, 8, kPageX, kPageY, 3};
constexpr RuleGroup kPosterStrip = {25310, 4, kPageX, kPageY, 1};
constexpr RuleGroup kBookletSubsets = {25320, 4, kPageX, kPageY, 1};
constexpr RuleGroup kBookletSubsetsStaple = {25330, 4, kPageX, kPageY, 3};
constexpr RuleGroup kBookletImage = {25340, 8, kPageX, kPageY, 1};
constexpr RuleGroup kBookletPages = {25350, 32, kPageX, kPageY, 1};
constexpr RuleGroup kBookletColourPages = {25390, 32, kPageX, kPageY, 1};
constexpr RuleGroup kBookletNup2 = {25430, 16, kPageX, kPageY, 1};
constexpr RuleGroup kBookletNup4 = {25450, 32, kPageX, kPageY, 1};
constexpr RuleGroup kBookletNup8 = {25490, 32, kPageX, kPageY, 1};
constexpr RuleGroup kBookletStaple = {25530, 4, kPageX, kPageY, 3};

// Portrait sheet first, then landscape, as S() numbers them. The staple and punch places are
// measured against these two positions.
constexpr Row kSheet[] = {{23301, 95, 15, 1}, {23302, 87, 27, 1}};
// The row is edge x 4 + sheet x 2 + bound side, with long edge, portrait and the usual side as 0.
constexpr Row kBindingMark[] = {{23796, 156, 7, 2}, {23797, 95, 7, 2},  {23798, 79, 88, 2},  {23799, 79, 27, 2},
                                {23800, 87, 104, 2}, {23801, 87, 15, 2}, {23802, 176, 19, 2}, {23803, 87, 19, 2}};
// Pairs for left, right and top binding, in that order; the second row of a pair is for a printed
// front cover.
constexpr Row kPerfectBinding[] = {{28415, 95, 15, 1}, {28700, 95, 15, 1}, {28416, 97, 15, 1},
                                   {28701, 97, 15, 1}, {28417, 83, 27, 1}, {28702, 83, 27, 1}};
// The booklet layers of 2-, 4- and 8-up on ZRN move by these entries: x by P B, y by 4 + P B.
constexpr int kBookletShift[] = {35, -35, 29, 29, 29, 29, 35, -35};

// Staple marks, by staple position (0 to 12) and sheet (portrait 0, landscape 1): a mark picture
// at its place on the portrait sheet (95,15, 48 x 66) or the landscape one (87,27, 66 x 48).
// Pictures: 23804 one staple "\" (top right, bottom left), 23806 one staple "/" (top left,
// bottom right), 23805 and 23808 two staples along a long and a short side edge, 23807 and
// 23809 two along a long and a short top or bottom edge, 23810 and 23811 four staples along a
// long side edge and a long top or bottom edge. Four staples go along a long edge only: the rows
// of the other sheet are empty.
constexpr Row kStaple[] = {
    {23805, 98, 27, 3},  {23808, 90, 36, 3},  // two, left
    {23806, 98, 18, 3},  {23806, 90, 30, 3},  // one, top left
    {23809, 104, 18, 3}, {23807, 99, 30, 3},  // two, top
    {23804, 134, 18, 3}, {23804, 144, 30, 3}, // one, top right
    {23805, 138, 27, 3}, {23808, 148, 36, 3}, // two, right
    {23806, 134, 72, 3}, {23806, 144, 66, 3}, // one, bottom right
    {23809, 104, 76, 3}, {23807, 99, 70, 3},  // two, bottom
    {23804, 98, 72, 3},  {23804, 90, 66, 3},  // one, bottom left
    {23809, 104, 47, 3}, {23808, 119, 36, 3}, // on the fold of a booklet
    {23810, 98, 19, 3},  {0, 0, 0, 0},        // four, left
    {0, 0, 0, 0},        {23811, 91, 30, 3},  // four, top
    {23810, 138, 19, 3}, {0, 0, 0, 0},        // four, right
    {0, 0, 0, 0},        {23811, 91, 70, 3},  // four, bottom
};

// Punch marks, by punch position (left, top, right, bottom), holes (2, 4, 3) and sheet: pictures
// 23822 + 2 x holes of holes down a side edge (+1 on a long one), 23828 + 2 x holes along a top
// or bottom edge (+1 on a short one).
constexpr Row kPunch[] = {
    {23823, 99, 27, 3},  {23822, 91, 36, 3},  {23825, 99, 27, 3},  {23824, 91, 36, 3},  // left
    {23827, 99, 27, 3},  {23826, 91, 36, 3},
    {23829, 104, 19, 3}, {23828, 99, 31, 3},  {23831, 104, 19, 3}, {23830, 99, 31, 3},  // top
    {23833, 104, 19, 3}, {23832, 99, 31, 3},
    {23823, 135, 27, 3}, {23822, 145, 36, 3}, {23825, 135, 27, 3}, {23824, 145, 36, 3}, // right
    {23827, 135, 27, 3}, {23826, 145, 36, 3},
    {23829, 104, 73, 3}, {23828, 99, 67, 3},  {23831, 104, 73, 3}, {23830, 99, 67, 3},  // bottom
    {23833, 104, 73, 3}, {23832, 99, 67, 3},
};

// An index outside the group gives the empty row, which Add accepts as success without adding a
// layer. Only a spoiled Index makes a step fail.
Row RuleRow(const RuleGroup& group, int index) {
    if (index < 0 || index >= group.count) return Row{0, 0, 0, 0};
    return Row{group.first + index, group.x, group.y, group.kind};
}

// The table's length comes from its type, so the range check follows when rows are added or
// removed. Outside the table the empty row is returned.
template <size_t N>
Row TableRow(const Row (&rows)[N], int index) {
    if (index < 0 || static_cast<size_t>(index) >= N) return Row{0, 0, 0, 0};
    return rows[index];
}

// An index made by appending digits; a digit outside its base spoils it.
class Index {
public:
    explicit Index(int start = 0) : m_value(start) {}
    Index& Add(int digit, int base) {
        // The failure sticks: later sound digits do not clear it, and the value goes on being
        // computed, so Ok() has to be asked before the value is used.
        if (digit < 0 || digit >= base) m_ok = false;
        m_value = m_value * base + digit;
        return *this;
    }
    bool Ok() const { return m_ok; }
    int Value() const { return m_value; }

private:
    int m_value;
    bool m_ok = true;
};

// Keeps references to the state and the layer list, so both must outlive the builder; it is meant
// to live for one Build call. Layers are appended in the order of the steps, and the list is not
// emptied first.
class LayerBuilder {
public:
    LayerBuilder(const FinishingPreviewState& state, const std::string& pdl, std::vector<CBitmapLayer>& layers)
        : s(state), zrn(pdl == "ZRN"), out(layers) {}

    bool Build() {
        bool pages = false;
        // Perfect binding is tested first and so overrules the page layout, poster and booklet
        // included.
        if (s.perfectBinding) {
            pages = PerfectBinding();
        } else if (s.pageLayout == 0) {
            pages = Normal();
        } else if (s.pageLayout == 1) {
            pages = Poster();
        } else {
            pages = Booklet();
        }
        // When the page part fails the icons are left out, but layers that were already added stay
        // in the list.
        if (!pages) return false;
        return Icons();
    }

private:
    // ---- digits (-1: the input has no digit) ----
    bool Landscape() const { return s.orientation != 1; }
    int O() const { return Landscape() ? 1 : 0; }
    int S() const { return s.sheetOrientation == 1 ? 0 : 1; }
    bool NupIs(int orientation) const { return s.nupOrientation == orientation; }
    // Tells whether the images are turned. Rotation 0 turns none and 3 turns all. Otherwise the
    // orientation to be turned is compared with the page at 1-up, and with the N-up orientation at
    // other layouts, where the page decides only if that is automatic. Example: rotation 1 wants
    // 2, so portrait pages (1) in a fixed landscape N-up (2) give 1.
    int R() const {
        if (s.imageRotation == 0) return 0;
        if (s.imageRotation == 3) return 1;
        // 1 turns landscape pages, 2 portrait ones.
        const int wanted = s.imageRotation == 1 ? 2 : 1;
        if (s.nup == 1) return s.orientation == wanted ? 1 : 0;
        return NupIs(wanted) || (NupIs(0) && s.orientation == wanted) ? 1 : 0;
    }
    // 1 when a fixed N-up orientation differs from the page's; an automatic one always agrees with
    // the page.
    int N() const {
        if (s.nupOrientation == 0) return 0;
        return s.nupOrientation != s.orientation ? 1 : 0;
    }
    // Brings both ranges of order codes down to 0: 1 and 2 become 0 and 1 for 2-up, 3 to 6 become
    // 0 to 3 otherwise. IBase() gives the matching base, and the two have to change together.
    int I() const {
        if (s.nup == 2) return s.imageOrder == 1 ? 0 : s.imageOrder == 2 ? 1 : -1;
        return s.imageOrder >= 3 && s.imageOrder <= 6 ? s.imageOrder - 3 : -1;
    }
    int IBase() const { return s.nup == 2 ? 2 : 4; }
    // Tells whether the sheet is bound on the side opposite the usual one, judged by the finishing
    // marks. Simplex has no such digit and returns -1, so callers must deal with duplex 1
    // beforehand.
    int D() const {
        const bool portraitSheet = s.sheetOrientation == 1;
        if (s.duplex == 1) return -1;
        const bool longEdge = s.duplex == 2;
        const uint16_t st = s.stapleCode;
        // A long-edge turn of a portrait sheet or a short-edge turn of a landscape one goes over a
        // side edge, so marks at the right count: staple codes 4, 5, 6 and 14 and punch code 3. In
        // the other cases the bottom codes count. Code 6, bottom right, belongs to both.
        if (longEdge == portraitSheet) {
            return st == 4 || st == 5 || st == 6 || st == 14 || s.punchCode == 3 ? 1 : 0;
        }
        return st == 6 || st == 7 || st == 8 || st == 15 || s.punchCode == 4 ? 1 : 0;
    }
    // The turn of the booklet pictures. The deciding orientation is the fixed N-up one or, if
    // automatic, the page's. Landscape gives 1 for 1-, 4-, 9- and 16-up, but 0 for 2-, 8- and
    // 32-up, where the sheet lies across the pages. Example: portrait pages at automatic 2-up give
    // 1.
    int P() const {
        switch (s.nup) {
        case 1: return Landscape() ? 1 : 0;
        case 2: case 8: case 32: return Landscape() ? (NupIs(1) ? 1 : 0) : (NupIs(2) ? 0 : 1);
        case 4: case 9: case 16: return Landscape() ? (NupIs(1) ? 0 : 1) : (NupIs(2) ? 1 : 0);
        default: return -1;
        }
    }
    // The ZRN page pictures for 2- and 8-up are numbered the other way round, so the digit is
    // flipped there. The missing digit -1 is passed on first, because 1 - (-1) would be 2 rather
    // than a clear failure.
    int Z() const {
        const int p = P();
        if (p < 0) return p;
        return zrn && (s.nup == 2 || s.nup == 8) ? 1 - p : p;
    }
    int B() const { return s.bindEdge ? 1 : 0; }
    bool TwoFourEight() const { return s.nup == 2 || s.nup == 4 || s.nup == 8; }

    // ---- adding ----
    // Adds the row when the index is sound; a failing index or an empty row adds nothing.
    bool Add(const Index& index, const Row& row) {
        if (!index.Ok()) return false;
        if (row.bitmap != 0) out.push_back(CBitmapLayer{row.bitmap, row.x, row.y, row.kind});
        return true;
    }
    bool AddRule(const RuleGroup& group, const Index& index) { return Add(index, RuleRow(group, index.Value())); }

    // ---- normal ----
    bool Normal() {
        bool result = Sheet();
        result = PageImages();
        result = ColourPageImages();
        result = Frame32();
        result = DuplexBack(false);
        result = DuplexBack(true);
        result = BindingMark();
        result = Staple();
        result = Punch();
        return result;
    }
    bool Sheet() { return Add(Index().Add(S(), 2), TableRow(kSheet, S())); }
    bool PageImages() {
        switch (s.nup) {
        case 1: return AddRule(kPages1, Index().Add(O(), 2).Add(R(), 2));
        case 2: return AddRule(kPages2, Index().Add(O(), 2).Add(I(), 2).Add(N(), 2).Add(R(), 2));
        // One group serves three layouts, told apart by the start value. Example: 8-up on a
        // landscape page with order digit 2, no differing N-up orientation and no turn runs 1, 3,
        // 14, 28, 56, which is picture 24330 + 56 = 24386.
        case 4: case 8: case 16: {
            const int start = s.nup == 4 ? 0 : s.nup == 8 ? 1 : 2;
            return AddRule(kPages4816, Index(start).Add(O(), 2).Add(I(), 4).Add(N(), 2).Add(R(), 2));
        }
        case 9: return AddRule(kPages9, Index().Add(O(), 2).Add(I(), 4).Add(N(), 2).Add(R(), 2));
        // These pictures do not depend on the image order; at 32-up it shows in the frame that
        // Frame32 adds.
        case 32: return AddRule(kPages32, Index().Add(O(), 2).Add(N(), 2).Add(R(), 2));
        default: return true;
        }
    }
    // The first digit of the colour pictures, which do not depend on the image order. 9-up comes
    // last, after 32-up, because the pictures are numbered that way.
    int NupStart() const {
        switch (s.nup) {
        case 2: return 0;
        case 4: return 1;
        case 8: return 2;
        case 16: return 3;
        case 32: return 4;
        default: return 5;  // 9-up
        }
    }
    bool ColourPageImages() {
        if (s.monochrome) return true;
        if (s.nup == 1) return AddRule(kColourPages1, Index().Add(O(), 2).Add(R(), 2));
        return AddRule(kColourPages, Index(NupStart()).Add(O(), 2).Add(N(), 2).Add(R(), 2));
    }
    bool Frame32() {
        if (s.nup != 32) return true;
        return AddRule(kFrame32, Index().Add(O(), 2).Add(I(), 4).Add(N(), 2).Add(R(), 2));
    }
    // Adds the back side, once for the plain pictures and once for the colour ones. Simplex is
    // left before D() is asked, as it would spoil the index; monochrome leaves out only the colour
    // pass.
    bool DuplexBack(bool colour) {
        if (s.duplex == 1) return true;
        if (colour && s.monochrome) return true;
        const int edge = s.duplex == 2 ? 0 : 1;
        if (s.nup == 1) {
            return AddRule(colour ? kColourDuplex1 : kDuplex1, Index(edge).Add(O(), 2).Add(D(), 2).Add(R(), 2));
        }
        int nupIndex = 0;
        switch (s.nup) {
        case 2: nupIndex = 0; break;
        case 4: nupIndex = 1; break;
        case 8: nupIndex = 2; break;
        case 9: case 16: nupIndex = 3; break;
        default: nupIndex = 4; break;
        }
        // The five layouts come once for the long edge and once more, 5 further on, for the short
        // edge. Example: 4-up, short edge, portrait, opposite side bound, no other turns runs 6,
        // 12, 25, 50, 100, which is picture 24600 + 100 = 24700.
        const Index index = Index(nupIndex + (edge ? 5 : 0)).Add(O(), 2).Add(D(), 2).Add(N(), 2).Add(R(), 2);
        // 9-up shares start digit 3 with 16-up, and only the choice of group keeps their pictures
        // apart.
        const RuleGroup& group = s.nup == 9 ? (colour ? kColourDuplex9 : kDuplex9) : (colour ? kColourDuplexN : kDuplexN);
        return AddRule(group, index);
    }
    bool BindingMark() {
        if (s.duplex == 1) return true;
        const Index index = Index(s.duplex == 2 ? 0 : 1).Add(S(), 2).Add(D(), 2);
        return Add(index, TableRow(kBindingMark, index.Value()));
    }
    bool Staple() {
        const int code = s.stapleCode;
        if (code == 0) return true;
        int mapped = -1;
        // Codes 10 and 9 show the same marks as 1 and 2; they differ only in that MixedSizeIcon
        // reacts to them. Codes 3 to 8 move down by one and 11 to 15 by three, closing the gaps.
        // An unlisted code stays -1 and makes the step fail.
        if (code == 1 || code == 10) mapped = 0;
        else if (code == 2 || code == 9) mapped = 1;
        else if (code >= 3 && code <= 8) mapped = code - 1;
        else if (code >= 11 && code <= 15) mapped = code - 3;
        // Example: code 5 on a landscape sheet is position 4, so the row is 4 x 2 + 1 = 9, picture
        // 23808 at 148,36.
        const Index index = Index().Add(mapped, 13).Add(S(), 2);
        return Add(index, TableRow(kStaple, index.Value()));
    }
    bool Punch() {
        const int code = s.punchCode;
        if (code == 0) return true;
        int mapped = -1;
        // Code 5 shows the same mark as code 1, at the left. For code 4 with hole digit 2 on a
        // portrait sheet the row is (3 x 3 + 2) x 2 + 0 = 22, picture 23833 at 104,73.
        if (code == 1 || code == 5) mapped = 0;
        else if (code >= 2 && code <= 4) mapped = code - 1;
        const Index index = Index().Add(mapped, 4).Add(s.punchHoles, 3).Add(S(), 2);
        return Add(index, TableRow(kPunch, index.Value()));
    }

    // ---- poster ----
    bool PosterStrip() const { return s.posterMode == 259 || s.posterMode == 260; }
    int ModeDigit() const {
        switch (s.posterMode) {
        case 258: return 0;
        case 514: return 1;
        case 771: return 2;
        case 1028: return 3;
        default: return -1;
        }
    }
    bool Poster() {
        bool ok = true;
        // In this method and in Booklet the step stands before "&& ok", so it still runs after an
        // earlier failure; the other way round the remaining layers would be skipped.
        if (PosterStrip()) {
            ok = Normal() && ok;
        } else {
            // Example: a colour 3x3 poster of landscape pages without a turn runs 1, 3, 14, 28,
            // which is picture 25260 + 28 = 25288.
            ok = AddRule(kPoster, Index(s.monochrome ? 0 : 1).Add(O(), 2).Add(ModeDigit(), 4).Add(R(), 2)) && ok;
        }
        if (s.posterCropMarks && !PosterStrip()) {
            ok = AddRule(kPosterCrop, Index().Add(O(), 2).Add(ModeDigit(), 4)) && ok;
        }
        if (PosterStrip()) {
            ok = AddRule(kPosterStrip, Index().Add(O(), 2).Add(s.posterMode == 259 ? 0 : 1, 2)) && ok;
        }
        return ok;
    }

    // ---- booklet ----
    // Moves the layers added since `from` by the booklet shift of P B.
    void Shift(size_t from, int pb) {
        if (pb < 0 || pb > 3) return;
        for (size_t i = from; i < out.size(); ++i) {
            out[i].x += kBookletShift[pb];
            out[i].y += kBookletShift[4 + pb];
        }
    }
    int PB() const {
        const int p = P();
        return p < 0 ? -1 : p * 2 + B();
    }
    // The second four pictures are for 2-, 4- and 8-up on ZRN, the layouts that also get N-up
    // pages of their own in Booklet.
    bool BookletImage() {
        return AddRule(kBookletImage, Index(zrn && TwoFourEight() ? 1 : 0).Add(P(), 2).Add(B(), 2));
    }
    // Away from ZRN, and on it for layouts other than 2-, 4- and 8-up, the shared pictures at 0
    // are used.
    int BookletStart() const {
        if (!zrn) return 0;
        return s.nup == 2 ? 1 : s.nup == 4 ? 2 : s.nup == 8 ? 3 : 0;
    }
    bool BookletPages(bool colour) {
        return AddRule(colour ? kBookletColourPages : kBookletPages,
                       Index(BookletStart()).Add(Z(), 2).Add(B(), 2).Add(R(), 2));
    }
    bool Booklet() {
        bool ok = true;
        const bool subsets = s.subsets != 0;
        // 1: the subsets.
        if (subsets && zrn) {
            // For these layouts the subset is the ordinary booklet picture, moved aside; the
            // booklet itself is added again further down at its own place.
            if (TwoFourEight()) {
                const size_t from = out.size();
                const bool added = BookletImage();
                if (added) Shift(from, PB());
                ok = added && ok;
            } else {
                ok = AddRule(kBookletSubsets, Index().Add(P(), 2).Add(B(), 2)) && ok;
            }
        } else if (subsets) {
            // Outside ZRN the subsets add no picture here. The digits are still checked, so a
            // layout without a P() digit fails in the same way.
            ok = Index().Add(P(), 2).Add(B(), 2).Ok() && ok;
        }
        // 2 and 3: the subsets' page images.
        if (zrn && subsets && TwoFourEight()) {
            size_t from = out.size();
            bool added = BookletPages(false);
            if (added) Shift(from, PB());
            ok = added && ok;
            if (!s.monochrome) {
                // The start is taken anew; with the earlier one the plain page picture would be
                // moved a second time.
                from = out.size();
                added = BookletPages(true);
                if (added) Shift(from, PB());
                ok = added && ok;
            }
        }
        // 4: the subsets' staples.
        if (subsets && s.foldAndStaple) ok = AddRule(kBookletSubsetsStaple, Index().Add(P(), 2).Add(B(), 2)) && ok;
        // 5 to 7: the booklet and its pages.
        ok = BookletImage() && ok;
        ok = BookletPages(false) && ok;
        if (!s.monochrome) ok = BookletPages(true) && ok;
        // 8: the N-up pages of ZRN.
        if (zrn && TwoFourEight()) {
            // The group and the base of the order digit must fit together: 2-up has 2 x 2 x 2 x 2
            // = 16 pictures, 4- and 8-up have 2 x 2 x 4 x 2 = 32 each.
            const RuleGroup& group = s.nup == 2 ? kBookletNup2 : s.nup == 4 ? kBookletNup4 : kBookletNup8;
            ok = AddRule(group, Index().Add(Z(), 2).Add(B(), 2).Add(I(), IBase()).Add(R(), 2)) && ok;
        }
        // 9: the fold and staple.
        if (s.foldAndStaple) ok = AddRule(kBookletStaple, Index().Add(P(), 2).Add(B(), 2)) && ok;
        return ok;
    }

    // ---- perfect binding ----
    bool PerfectBinding() {
        // Left starts at row 0, right at 2 and top at 4, and a printed front cover adds 1;
        // printing on the back only looks like no printing. Example: top binding with front
        // printing is 4 + 1 = 5, picture 28702.
        const int position = s.bindingPosition == 1 ? 4 : s.bindingPosition == 2 ? 2 : 0;
        const int index = position + (s.coverPrinting == 1 || s.coverPrinting == 3 ? 1 : 0);
        return Add(Index(index), TableRow(kPerfectBinding, index));
    }

    // ---- icons ----
    bool Icons() {
        bool result = OrientationIcon();
        result = CollateIcon();
        result = SpecialPagesIcon();
        result = OverlaysIcon();
        result = MixedSizeIcon();
        result = FoldingIcon();
        return result;
    }
    bool OrientationIcon() {
        // Gives pictures 24157 to 24164: landscape with rotation 2 is 1 x 4 + 2 = 6, picture
        // 24163.
        const Index index = Index().Add(O(), 2).Add(s.imageRotation, 4);
        return Add(index, Row{24157 + index.Value(), 2, 0, 2});
    }
    bool CollateIcon() { return Add(Index(), Row{s.collate ? 24166 : 24165, 2, 32, 2}); }
    bool SpecialPagesIcon() {
        const int transparency = s.transparencySeparators ? (s.transparencyPrint ? 2 : 1) : 0;
        // A printed front cover is 1 and a blank one is 2, whereas for transparencies blank is 1
        // and printed is 2. The picture numbers depend on both orders.
        const int front = s.frontCover ? (s.printOnFrontCover ? 1 : 2) : 0;
        const Index index = Index()
                                .Add(transparency, 3)
                                .Add(s.separators ? 1 : 0, 2)
                                .Add(s.backCover ? 1 : 0, 2)
                                .Add(front, 3)
                                .Add(s.bannerSheet == 1 ? 1 : 0, 2);
        // 71 pictures for the 71 rows that show something; row 0 is empty.
        const int row = index.Value();
        // Example: printed transparencies and a printed front cover alone run 2, 4, 8, 25, 50,
        // which is picture 24173 + 50 = 24223.
        return Add(index, Row{row == 0 ? 0 : 24173 + row, 2, 64, 1});
    }
    bool OverlaysIcon() {
        const int bits = (s.headerFooter ? 4 : 0) | (s.watermark ? 2 : 0) | (s.formOverlay ? 1 : 0);
        // The bits 1 to 7 give pictures 24167 to 24173; the base of 24166 is itself the collate
        // picture, so 0 has to be caught.
        return Add(Index(bits), Row{bits == 0 ? 0 : 24166 + bits, 2, 96, 2});
    }
    bool MixedSizeIcon() {
        // The icon also appears without the mixed-size setting when a staple, punch or fold code
        // of the mixed-size kind is in force.
        const bool shown = s.mixedSize || s.stapleCode == 9 || s.stapleCode == 10 || s.punchCode == 5 ||
                           s.foldCode == 6;
        if (!shown) return true;
        return Add(Index().Add(O(), 2), Row{24245 + O(), 36, 0, 2});
    }
    bool FoldingIcon() {
        const int code = s.foldCode;
        if (code == 0) return true;
        Index index;
        if (code == 1 || code == 6) {
            index.Add(0, 5).Add(s.zFoldHalfSheet ? 1 : 0, 2);
        } else if (code == 5) {
            index.Add(4, 5);
        } else if (code >= 2 && code <= 4) {
            // Codes 2 to 4 take a pair of rows each, inside before outside: code 3 folded outside
            // is 2 x 2 + 1 = 5, picture 24252.
            index.Add(code - 1, 5).Add(s.foldOutside ? 1 : 0, 2);
        } else {
            // An unknown fold code spoils the index on purpose, so that Add refuses it.
            index.Add(-1, 5);
        }
        const int row = index.Value();
        return Add(index, Row{row >= 0 && row <= 8 ? 24247 + row : 0, 36, 32, 2});
    }

    const FinishingPreviewState& s;
    const bool zrn;
    std::vector<CBitmapLayer>& out;
};

}  // namespace

// Appends to the list, so a caller who wants only this preview passes an empty one. After a false
// result the list may hold part of the layers.
bool BuildFinishingLayers(const FinishingPreviewState& state, const std::string& pdlKind,
                          std::vector<CBitmapLayer>& layers) {
    return LayerBuilder(state, pdlKind, layers).Build();
}

// ---------------------------------------------------------------------------------------------
// Control

CFinishingBitmap::CFinishingBitmap(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {
    // An unreadable kind is left empty and is then handled like any kind other than "ZRN".
    if (dataMgr && dataMgr->GetOptionString("PDLKind", m_pdlKind) != S_OK) m_pdlKind.clear();
    SetScales(m_pictureWidth, m_pictureHeight);
}

CFinishingBitmap::~CFinishingBitmap() {
    delete m_state;
    delete m_toolTips;
    m_pdlKind.clear();
}

// Gives picture units per client pixel: a picture width of 200 over a client width of 100 gives
// 2.0. Without a window or with an empty client area the scale is 1.0, which avoids a division by
// zero.
void CFinishingBitmap::SetScales(double width, double height) {
    RECT client{};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    m_scaleX = client.right > 0 ? width / client.right : 1.0;
    m_scaleY = client.bottom > 0 ? height / client.bottom : 1.0;
}

// A second call returns at once, so the setting info is made only once. The tips are created
// before the support check and so exist for an unsupported feature too; false tells the caller
// that the feature is not supported.
bool CFinishingBitmap::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    std::string feature;
    ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); });
    CDspInfo* info = CDspInfo::Create(m_dataMgr, feature, nullptr);
    SetDspInfo(info);
    if (toolTip && !m_toolTips) {
        m_toolTips = new (std::nothrow) CFinishingBitmapTT(toolTip, m_dataMgr, this, m_scaleX, m_scaleY);
    }
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

void CFinishingBitmap::OnInitDialog(CMsgInfo& msg) {
    if (m_toolTips) m_toolTips->AddTools();
    CBitmapCtrl::OnInitDialog(msg);
}

// The caller owns the returned record. Null stands for both lack of memory and a failed reading,
// and a partly filled record is never handed out.
FinishingPreviewState* CFinishingBitmap::ReadPreviewState() {
    auto* state = new (std::nothrow) FinishingPreviewState;
    if (!state) return nullptr;
    if (!ReadFinishingPreviewState(m_dataMgr, *state)) {
        delete state;
        return nullptr;
    }
    return state;
}

bool CFinishingBitmap::Refresh(CMsgInfo&) {
    CheckChanges();
    // Only the first successful call gets here with no record. Without one there is nothing to
    // compare or draw, so a failed reading ends the refresh before the window is touched.
    if (!m_state) {
        m_state = ReadPreviewState();
        if (!m_state) return false;
    }
    Subclass();
    UpdateDisplay();
    // Read again after UpdateDisplay and compared byte by byte. If this reading fails, the old
    // record stays and the preview keeps its last picture.
    FinishingPreviewState* fresh = ReadPreviewState();
    if (fresh && std::memcmp(fresh, m_state, sizeof(FinishingPreviewState)) != 0) {
        delete m_state;
        m_state = fresh;
        // The record now belongs to m_state; clearing the pointer keeps the delete below from
        // freeing it.
        fresh = nullptr;
        if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_INTERNALPAINT);
    }
    delete fresh;
    // The tips are brought up to date on every refresh, even when the picture has not changed.
    if (m_toolTips) m_toolTips->UpdateTools(m_hDlg, GetId());
    return true;
}

// Deliberately empty: a request to move the control leaves it in its place.
void CFinishingBitmap::MoveTo(const RECT&) {}

void CFinishingBitmap::OnInitImage() {
    if (!m_hWnd) return;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    // A changed extended style shows only after SWP_FRAMECHANGED makes the window work out its
    // frame again. The position and size arguments are ignored because of the two other flags.
    SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    UpdateWindow(m_hWnd);
    // The new edge takes room from the client area, so the scales from the constructor no longer
    // fit and are computed after the frame change.
    SetScales(m_pictureWidth, m_pictureHeight);
}

bool CFinishingBitmap::BuildMixedLayers() {
    if (!m_state) return false;
    return BuildFinishingLayers(*m_state, m_pdlKind, m_layers);
}

// Whatever the layers leave uncovered keeps the key colour, which BlitImage takes as transparent.
// A picture that used this colour itself would show the pattern there.
bool CFinishingBitmap::PrepareCanvas(HDC dc, int width, int height) {
    HBRUSH brush = CreateSolidBrush(kFinishingColourKey);
    if (!brush) return false;
    RECT rect{0, 0, width, height};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return true;
}

bool CFinishingBitmap::IsImageMixed() { return true; }

// Builds the image off screen: it tiles the pattern, cuts out the picture's shape by a mask, puts
// the picture in the gap and copies the result to the target. The source canvas is changed on the
// way, its key-coloured areas turning black, so it cannot serve for a second call.
void CFinishingBitmap::BlitImage(HDC target, int targetWidth, int targetHeight, HDC source, int sourceWidth,
                                 int sourceHeight) {
    if (!target || !source || targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    HDC work = CreateCompatibleDC(target);
    // Made for the target, not for the new memory DC: that one starts with a one-pixel monochrome
    // bitmap, and a bitmap compatible with it would have no colours.
    HBITMAP workBitmap = work ? CreateCompatibleBitmap(target, targetWidth, targetHeight) : nullptr;
    HDC maskDC = CreateCompatibleDC(target);
    // One bit per pixel, at the source's size; the conversion from colour to this format is what
    // makes the mask.
    HBITMAP mask = CreateBitmap(sourceWidth, sourceHeight, 1, 1, nullptr);
    HBITMAP pattern = nullptr;
    if (m_dataMgr) {
        std::u16string layout;
        HMODULE module = nullptr;
        // The module named by the "Layout" section comes first, so a layout can bring its own
        // pattern; otherwise the general bitmap module is used.
        if (m_dataMgr->GetResourceSection("Layout", layout)) {
            module = m_dataMgr->FindResourceModule(layout, kFinishingBackgroundBitmap, RT_BITMAP);
        }
        if (!module) module = GetBitmapModule(kFinishingBackgroundBitmap);
        pattern = LoadBitmapResource(module, kFinishingBackgroundBitmap);
    }
    HDC patternDC = pattern ? CreateCompatibleDC(target) : nullptr;
    // If anything could not be created, nothing is drawn and the target stays as it was; the
    // clean-up below runs in either case.
    if (work && workBitmap && maskDC && mask && patternDC) {
        HGDIOBJ oldWork = SelectObject(work, workBitmap);
        // The background pattern repeats from the top-left corner, as a pattern brush fills.
        HGDIOBJ oldPattern = SelectObject(patternDC, pattern);
        BITMAP tile{};
        GetObjectW(pattern, sizeof(tile), &tile);
        // The size tests also end the loops when GetObjectW fails and the tile stays 0 by 0; a
        // step of 0 would otherwise never reach the edge.
        for (int y = 0; tile.bmHeight > 0 && y < targetHeight; y += tile.bmHeight) {
            for (int x = 0; tile.bmWidth > 0 && x < targetWidth; x += tile.bmWidth) {
                BitBlt(work, x, y, tile.bmWidth, tile.bmHeight, patternDC, 0, 0, SRCCOPY);
            }
        }
        SelectObject(patternDC, oldPattern);

        // Mask: 1 where the canvas holds the colour key; the canvas turns black there.
        HGDIOBJ oldMask = SelectObject(maskDC, mask);
        // When GDI copies colour to monochrome, pixels equal to the source's background colour
        // become 1 and the others 0, so the key colour must be set before the copy.
        const COLORREF oldBack = SetBkColor(source, kFinishingColourKey);
        BitBlt(maskDC, 0, 0, sourceWidth, sourceHeight, source, 0, 0, SRCCOPY);
        // From monochrome to colour, 1 takes the background colour and 0 the text colour. Key
        // areas are thus and-ed with black and the picture with white, which leaves the picture
        // unchanged.
        SetBkColor(source, RGB(0, 0, 0));
        const COLORREF oldText = SetTextColor(source, RGB(255, 255, 255));
        BitBlt(source, 0, 0, sourceWidth, sourceHeight, maskDC, 0, 0, SRCAND);
        SetBkColor(source, oldBack);
        SetTextColor(source, oldText);

        // The pattern stays where the mask is white; the picture is or-ed over the black rest.
        const COLORREF workBack = SetBkColor(work, RGB(255, 255, 255));
        const COLORREF workText = SetTextColor(work, RGB(0, 0, 0));
        StretchBlt(work, 0, 0, targetWidth, targetHeight, maskDC, 0, 0, sourceWidth, sourceHeight, SRCAND);
        StretchBlt(work, 0, 0, targetWidth, targetHeight, source, 0, 0, sourceWidth, sourceHeight, SRCPAINT);
        SetBkColor(work, workBack);
        SetTextColor(work, workText);

        // The target is written once, with the finished image, so the steps in between are not
        // seen on screen.
        BitBlt(target, 0, 0, targetWidth, targetHeight, work, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap while it is selected into a DC, so the old objects go back
        // before the clean-up.
        SelectObject(maskDC, oldMask);
        SelectObject(work, oldWork);
    }
    if (patternDC) DeleteDC(patternDC);
    if (pattern) DeleteObject(pattern);
    if (mask) DeleteObject(mask);
    if (maskDC) DeleteDC(maskDC);
    if (workBitmap) DeleteObject(workBitmap);
    if (work) DeleteDC(work);
}

}  // namespace Kwpf
