// The watermark overlay of the Unidrv kind: the layout's geometry, the user offset, and the
// drawing on a printer context whose escapes a recorder answers (the offsets of repeated copies).
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/printdc.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/strutil.h"
#include "bmpfixture.h"
#include "docevents/docevent.h"
#include "pagecontent/wmlayout.h"
#include "pagecontent/wmoverlay.h"
#include "watermark/wminfo.h"
#include "pagefake.h"
#include "testmachine.h"

using namespace Kwpf;
using KwPageTest::PageMgr;

namespace {

const char16_t kPrinter[] = u"KW Overlay Recorder";

PclPageRecord Page(LONG width, LONG height) {
    PclPageRecord page{};
    page.first = RECT{0, 0, width, height};
    page.second = RECT{0, 0, width, height};
    return page;
}

TEST(WatermarkLayout, RepeatCoversTheArea) {
    PageMgr settings;
    CWatermarkLayout layout(&settings, nullptr, 0);
    WatermarkItemLayout items;
    EXPECT_EQ(layout.ComputeLayout(1000, 1500, 100, 40, 0, kBorderNone, 0, items), 380u);
    EXPECT_EQ(items.columns, 10);
    EXPECT_EQ(items.rows, 38);
    FloatPoint at;
    ASSERT_EQ(CWatermarkLayout::MapPoint(items, FloatPoint{}, 13, at), 0);
    EXPECT_FLOAT_EQ(at.x, 300);
    EXPECT_FLOAT_EQ(at.y, 40);
    EXPECT_EQ(CWatermarkLayout::MapPoint(items, FloatPoint{}, 380, at), -1);
    // An item without extent is placed once in that direction.
    EXPECT_EQ(layout.ComputeLayout(1000, 1500, 0, 40, 0, kBorderNone, 0, items), 38u);
}

TEST(WatermarkLayout, RotatedSquareAndCircle) {
    PageMgr settings;
    CWatermarkLayout layout(&settings, nullptr, 1);
    WatermarkItemLayout items;
    layout.ComputeLayout(1000, 1000, 100, 40, 45, kBorderSquare, 0, items);
    EXPECT_NEAR(items.stepX, 140 * 0.70710678, 1e-3);
    EXPECT_NEAR(items.stepY, 140 * 0.70710678, 1e-3);
    EXPECT_NEAR(items.tx, 0, 1e-4);
    EXPECT_NEAR(items.ty, 100 * 0.70710678, 1e-3);
    // The circle's centre stays at the box's centre whatever the angle.
    for (int angle : {0, 30, 135, 300}) {
        layout.ComputeLayout(1000, 1000, 200, 200, angle, kBorderCircle, 0x101, items);
        FloatPoint centre;
        CWatermarkLayout::MapPoint(items, FloatPoint{100, 100}, 0, centre);
        EXPECT_NEAR(centre.x, 100, 1e-3) << angle;
        EXPECT_NEAR(centre.y, 100, 1e-3) << angle;
        POINT shape[4] = {};
        CWatermarkLayout::GetBorderShape(items, kBorderCircle, 200, 200, 10, 0, shape);
        EXPECT_EQ(shape[0].x, 5);
        EXPECT_EQ(shape[1].x, 195);
    }
}

TEST(WatermarkLayout, PlacedItemWithUserOffset) {
    PageMgr settings;
    settings.devmodeValues["Orientation"] = "Portrait";
    settings.values["wmHorizontal"] = "100";
    settings.values["wmVertical"] = "50";
    // ex = 206000 - 2 * 4000 = 198000 um, ey = 293000 - 8000 = 285000 um.
    CWatermarkLayout layout(&settings, nullptr, 0);
    FloatPoint offset;
    ASSERT_TRUE(layout.GetUserOffset(4680, 6732, offset));
    EXPECT_NEAR(offset.x, 100 * 4680 / 1980.0, 1e-3);
    EXPECT_NEAR(offset.y, 50 * 6732 / 2850.0, 1e-3);
    WatermarkItemLayout items;
    EXPECT_EQ(layout.ComputeLayout(4680, 6732, 400, 100, 0, kBorderNone, 0x202, items), 1u);
    EXPECT_NEAR(items.tx, (4680 - 400) / 2.0 + offset.x, 1e-2);
    EXPECT_NEAR(items.ty, (6732 - 100) / 2.0 - offset.y, 1e-2);
    // Header and footer texts take no offset; right and bottom edges.
    CWatermarkLayout fixed(&settings, nullptr, 1);
    fixed.ComputeLayout(4680, 6732, 400, 100, 0, kBorderNone, 0x303, items);
    EXPECT_FLOAT_EQ(items.tx, 4280);
    EXPECT_FLOAT_EQ(items.ty, 6632);
    // A short area list, a zero extent or an unreadable orientation give no offset.
    settings.attributes["PaperSize|A4|ImageableArea"] = {"293000", "4000", "8000", "4000"};
    EXPECT_FALSE(layout.GetUserOffset(4680, 6732, offset));
    settings.attributes["PaperSize|A4|ImageableArea"] = {"293000", "4000", "206000"};
    EXPECT_FALSE(layout.GetUserOffset(4680, 6732, offset));
    settings.attributes["PaperSize|A4|ImageableArea"] = {"293000", "4000", "206000", "4000"};
    settings.devmodeValues.erase("Orientation");
    EXPECT_FALSE(layout.GetUserOffset(4680, 6732, offset));
}

TEST(WatermarkOverlay, KeywordTablesAndFont) {
    PageMgr settings;
    CWatermarkOverlay overlay(&settings, nullptr, nullptr);
    const std::pair<const char*, uint16_t> positions[] = {{"LeftTop", 0x101}, {"Center", 0x202}, {"RightBottom", 0x303},
                                                          {"Bottom", 0x203},  {"Middle", 0}};
    for (const auto& [keyword, code] : positions) {
        settings.values["wmPosition"] = keyword;
        EXPECT_EQ(overlay.GetPositionCode(), code) << keyword;
    }
    const std::pair<const char*, int> borders[] = {{"Off", 0}, {"Circle", 2}, {"Square", 1}, {"Box", 1}};
    for (const auto& [keyword, kind] : borders) {
        settings.values["wmBorder"] = keyword;
        EXPECT_EQ(overlay.GetBorderKind(), kind) << keyword;
    }
    settings.values.erase("wmBorder");
    EXPECT_EQ(overlay.GetBorderKind(), 0);
    LOGFONTW record{}, font{};
    record.lfHeight = 36;
    record.lfEscapement = 77;
    settings.values["wmAngle"] = "30";
    overlay.GetPrinterFont(600, record, font);
    EXPECT_EQ(font.lfHeight, -300);
    EXPECT_EQ(font.lfEscapement, 300);
    EXPECT_EQ(font.lfOrientation, 300);
    settings.values.erase("wmAngle");
    overlay.GetPrinterFont(600, record, font);
    EXPECT_EQ(font.lfEscapement, 77);
    EXPECT_EQ(LightenByDensity(255, 40), 255);
    EXPECT_EQ(LightenByDensity(0, 40), 153);
}

// A printer context whose escapes are recorded; offsets are answered 1 unless told otherwise.
class RecordedDC : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::SetEscapeHandler(kPrinter, [this](HDC, const std::u16string&, int escape, int size, const void* input,
                                                  int, void*) {
            std::vector<LONG> values(static_cast<size_t>(size) / sizeof(LONG));
            if (size) std::memcpy(values.data(), input, values.size() * sizeof(LONG));
            escapes_.push_back({escape, values});
            return static_cast<int>(escapes_.size()) > failAfter_ ? 0 : 1;
        });
        hdc_ = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        ASSERT_NE(hdc_, nullptr);
        KwPlat::SetDeviceCaps(hdc_, HORZRES, 1000);
        KwPlat::SetDeviceCaps(hdc_, VERTRES, 1500);
    }
    void TearDown() override {
        DeleteDC(hdc_);
        KwPlat::SetEscapeHandler(kPrinter, nullptr);
    }
    struct Escape {
        int code;
        std::vector<LONG> values;
    };
    std::vector<Escape> escapes_;
    int failAfter_ = 1 << 30;
    HDC hdc_ = nullptr;
};

TEST_F(RecordedDC, RepeatedTextSendsEachCopysOffset) {
    PageMgr settings;
    CWatermarkLayout layout(&settings, nullptr, 0);
    LOGFONTW font{};
    font.lfHeight = -40;
    std::memcpy(font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    ASSERT_TRUE(layout.DrawTextItems(hdc_, Page(1000, 1500), 0, font, u"DRAFT", RGB(255, 0, 0), kBorderSquare, 0));
    ASSERT_GT(escapes_.size(), 4u);
    EXPECT_EQ(escapes_[0].code, static_cast<int>(PCLESC_WATERMARK_OFFSET));
    EXPECT_EQ(escapes_[0].values, (std::vector<LONG>{0, 0}));
    // The second copy lies one step to the right; every offset is a whole step from the first.
    EXPECT_GT(escapes_[1].values[0], 0);
    EXPECT_EQ(escapes_[1].values[1], 0);
    // The caller's state comes back.
    EXPECT_EQ(GetBkMode(hdc_), OPAQUE);
}

TEST_F(RecordedDC, PlacedTextSendsNoOffsetOnTheFirstRectangle) {
    PageMgr settings;
    CWatermarkLayout layout(&settings, nullptr, 1);
    LOGFONTW font{};
    font.lfHeight = -40;
    ASSERT_TRUE(layout.DrawTextItems(hdc_, Page(1000, 1500), 0x202, font, u"DRAFT", 0, kBorderCircle, 1));
    EXPECT_TRUE(escapes_.empty());
    ASSERT_TRUE(layout.DrawTextItems(hdc_, Page(1000, 1500), 0x202, font, u"DRAFT", 0, kBorderNone, 0));
    ASSERT_EQ(escapes_.size(), 1u);
    EXPECT_GT(escapes_[0].values[0], 300);
}

TEST_F(RecordedDC, BitmapTilesColumnByColumn) {
    KwPageTest::BmpSpec spec;
    spec.width = 96;
    spec.height = 96;
    spec.pixels.assign(96 * 96 * 3, '\x40');
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\wm\\tile.bmp"), KwPageTest::MakeBmp(spec));
    PageMgr settings;
    CWatermarkLayout layout(&settings, nullptr, 0);
    // 96 pixels at 3780 per metre and 100 % are just under an inch: 299 dots at 300 dpi.
    ASSERT_TRUE(layout.DrawBitmapItems(hdc_, Page(1000, 500), 300, 0, u"C:\\wm\\tile.bmp", false, 100, 0, false, 100));
    // 4 columns (1000 / 299 rounded up) of 2 rows.
    ASSERT_EQ(escapes_.size(), 8u);
    EXPECT_EQ(escapes_[1].values, (std::vector<LONG>{0, 299}));
    EXPECT_EQ(escapes_[2].values, (std::vector<LONG>{299, 0}));
    EXPECT_EQ(escapes_[7].values, (std::vector<LONG>{897, 299}));
    // A refused offset stops the tiling with a failure.
    escapes_.clear();
    failAfter_ = 3;
    EXPECT_FALSE(layout.DrawBitmapItems(hdc_, Page(1000, 500), 300, 0, u"C:\\wm\\tile.bmp", false, 100, 0, false, 100));
    EXPECT_EQ(escapes_.size(), 4u);
    // A missing file or a top-down bitmap draws nothing and succeeds.
    escapes_.clear();
    EXPECT_TRUE(layout.DrawBitmapItems(hdc_, Page(1000, 500), 300, 0, u"C:\\wm\\none.bmp", false, 100, 0, false, 100));
    spec.height = -96;
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\wm\\tile.bmp"), KwPageTest::MakeBmp(spec));
    EXPECT_TRUE(layout.DrawBitmapItems(hdc_, Page(1000, 500), 300, 0, u"C:\\wm\\tile.bmp", false, 100, 0, false, 100));
    EXPECT_TRUE(escapes_.empty());
}

// A page area (the renderer's answer) or an item so small that a repeated item would take
// millions of copies: no more than kMaxDrawnPlacements are drawn, and the page ends.
TEST_F(RecordedDC, ARepeatedItemIsDrawnAtMostSoManyTimes) {
    PageMgr settings;
    CWatermarkLayout layout(&settings, nullptr, 0);
    LOGFONTW font{};
    font.lfHeight = -8;
    std::memcpy(font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    // The copies an area of 1000 x 1500 takes, and an area that takes about one and a half times
    // the most that is drawn.
    ASSERT_TRUE(layout.DrawTextItems(hdc_, Page(1000, 1500), 0, font, u"x", 0, kBorderNone, 0));
    const double few = static_cast<double>(escapes_.size());
    ASSERT_GT(few, 100);
    const double scale = std::sqrt(1.5 * kMaxDrawnPlacements / few);
    escapes_.clear();
    ASSERT_TRUE(layout.DrawTextItems(hdc_, Page(static_cast<LONG>(1000 * scale), static_cast<LONG>(1500 * scale)), 0,
                                     font, u"x", 0, kBorderNone, 0));
    EXPECT_EQ(escapes_.size(), kMaxDrawnPlacements);

    // A bitmap of one pixel, three dots wide at 300 dpi, over a page of 300,000 dots a side.
    KwPageTest::BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.pixels.assign(4, '\x40');
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\wm\\dot.bmp"), KwPageTest::MakeBmp(spec));
    escapes_.clear();
    failAfter_ = static_cast<int>(kMaxDrawnPlacements);  // one offset more would be refused
    EXPECT_TRUE(layout.DrawBitmapItems(hdc_, Page(300000, 300000), 300, 0, u"C:\\wm\\dot.bmp", false, 100, 0, false, 100));
    EXPECT_EQ(escapes_.size(), kMaxDrawnPlacements);
}

TEST_F(RecordedDC, ABitmapNamedByANetworkOrRelativePathIsNotOpened) {
    // An application's DEVMODE names the bitmap: on a server, the file would be fetched with the
    // user's logon; relative, it is looked for wherever the process stands. Neither is drawn,
    // and the page goes on; the same picture on the computer's drive is drawn.
    KwPageTest::BmpSpec spec;
    spec.width = 96;
    spec.height = 96;
    spec.pixels.assign(96 * 96 * 3, '\x40');
    const std::string bmp = KwPageTest::MakeBmp(spec);
    const std::u16string paths[] = {u"\\\\server\\share\\tile.bmp", u"wm\\..\\wm\\tile.bmp", u"C:\\wm\\tile.bmp"};
    KwTest::WriteHostFile(KwPlat::MapPath(paths[0]), bmp);
    KwTest::WriteHostFile(KwPlat::MapPath(paths[2]), bmp);
    SetCurrentDirectoryW(u"C:\\");
    PageMgr settings;
    settings.values["wmScale"] = "100";
    settings.devmodeValues["ColorMode"] = "Color";
    CWatermarkOverlay overlay(&settings, nullptr, hdc_);
    CWatermarkLayout layout(&settings, nullptr, 0);
    WatermarkDesc desc{};
    desc.density = 100;
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(WStringToUtf8(path));
        settings.values["wmBitmap"] = WStringToUtf8(path);
        escapes_.clear();
        EXPECT_TRUE(overlay.DrawBitmapMark(layout, Page(1000, 500), 300, desc, 0, 0));
        EXPECT_EQ(escapes_.size(), path == paths[2] ? 8u : 0u) << "copies placed";
    }
}

}  // namespace
