// The watermark painter's geometry: fonts, frames, boxes, rotation, placement and tiling.
#include <gtest/gtest.h>

#include <cmath>

#include "minigdi/gdiscope.h"
#include "testmachine.h"
#include "watermark/wmpainter.h"

namespace {

using namespace Kwpf;

// A screen drawing scope with a painter on a page of 800 x 1100 layout units.
class PainterTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        screen_ = GetDC(nullptr);
        ASSERT_NE(screen_, nullptr);
        dc_ = std::make_unique<CPaintDC>(screen_, nullptr);
        graphics_ = std::make_unique<CGraphics>(dc_.get());
        // The expected sizes in these tests are worked out for 96 dots per inch; another display
        // would shift them all, so the set-up stops here.
        ASSERT_EQ(GDIInfo().m_dpiX, 96);
        // The painter works through plain pointers to the drawing scope and the screen, which
        // therefore have to outlive it.
        painter_ = std::make_unique<CWatermarkPainter>(graphics_.get(), screen_, 800, 1100, RECT{0, 0, 800, 1100},
                                                       RECT{0, 0, 0, 0});
        WatermarkDesc& desc = painter_->Desc();
        desc.type = WM_TYPE_TEXT;
        desc.font.lfHeight = 36;
        desc.font.lfWeight = 700;
        desc.color = 0x0000FF;
        desc.density = 100;
        desc.scale = 100;
        desc.position = 4;
        std::u16string text = u"WATERMARK";
        // Copies nine characters and no terminator; the rest of the field has to be zero already.
        std::copy(text.begin(), text.end(), desc.text);
    }
    void TearDown() override {
        // Taken down in the reverse order of creation, with the screen released last, since each
        // object was made from the one before it.
        painter_.reset();
        graphics_.reset();
        dc_.reset();
        if (screen_) ReleaseDC(nullptr, screen_);
    }

    HDC screen_ = nullptr;
    std::unique_ptr<CPaintDC> dc_;
    std::unique_ptr<CGraphics> graphics_;
    std::unique_ptr<CWatermarkPainter> painter_;
};

TEST_F(PainterTest, FontSizeAndFrameLineFollowTheWeight) {
    // 36 points at 96 dpi are 36 * 96 / 72 = 48 units. In a font record a negative height means
    // the character height without the internal leading.
    EXPECT_EQ(painter_->MakeFontRecord().lfHeight, -48);
    // The expected widths fit height * weight / 10000: 48 * 700 / 10000 = 3.36, and 2.88 for
    // weight 600. The display scale of 0.5 then halves the latter to 1.44.
    EXPECT_FLOAT_EQ(painter_->GetBorderWidth(), 3.36f);
    painter_->Desc().font.lfWeight = 600;
    EXPECT_FLOAT_EQ(painter_->GetBorderWidth(), 2.88f);
    painter_->SetDisplayScale(0.5f);
    EXPECT_FLOAT_EQ(painter_->GetBorderWidth(), 1.44f);
    painter_->Desc().type = WM_TYPE_BITMAP;
    // A bitmap has no frame, whatever its font record says.
    EXPECT_EQ(painter_->GetBorderWidth(), 0.0f);
}

TEST_F(PainterTest, BoxesAndRotatedBoxes) {
    int32_t bw = 0, bh = 0;
    painter_->Desc().border = WM_BORDER_SQUARE;
    painter_->GetBoxSize(100, 20, 2.0f, bw, bh);
    EXPECT_EQ(bw, 122);
    EXPECT_EQ(bh, 26);
    painter_->Desc().border = WM_BORDER_CIRCLE;
    painter_->GetBoxSize(30, 40, 2.0f, bw, bh);
    // A circle has to go round the text's corners: the diagonal of 30 x 40 is 50, plus the line of
    // 2 gives 52 both ways.
    EXPECT_EQ(bw, 52);
    EXPECT_EQ(bh, 52);

    // Returns the size of the upright box that encloses a 200 x 100 box turned by the angle.
    // Mirrored angles such as 45 and 135 enclose the same size.
    auto rotated = [&](int16_t angle) {
        painter_->Desc().angle = angle;
        int32_t w = 0, h = 0;
        painter_->GetRotatedSize(200, 100, w, h);
        return std::make_pair(w, h);
    };
    EXPECT_EQ(rotated(0), std::make_pair(200, 100));
    EXPECT_EQ(rotated(135), rotated(45));
    EXPECT_EQ(rotated(225), rotated(45));
    EXPECT_EQ(rotated(315), rotated(45));
    EXPECT_EQ(rotated(90), std::make_pair(100, 200));
    // Angles outside the settings' range are brought into it first.
    EXPECT_EQ(rotated(450), rotated(90));
    // One full turn is added or taken off: 450 becomes 90, and -45 becomes 315, which encloses the
    // same box as 45.
    EXPECT_EQ(rotated(-45), rotated(45));
}

TEST_F(PainterTest, PlacementByPositionAndOffsets) {
    float x = 0, y = 0;
    painter_->Desc().angle = 30;
    // The result is the offset of the box's centre from the page's centre, with y growing upwards.
    // The angle of 30 stays set for the whole test and does not change the numbers: the given 300
    // x 100 is used as it is.
    painter_->ComputePosition(300, 100, 3.0f, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.0f, 0.0f));  // the centre on the page centre

    // Left top without frame: the box's corner lies half a frame line inside the page's corner.
    painter_->Desc().position = 0;
    painter_->ComputePosition(300, 100, 3.36f, x, y);
    // 400 + x is the centre's distance from the left edge, and taking off half the width of 300
    // gives the box's left side. It lies at 3.36 / 2 = 1.68.
    EXPECT_NEAR(400 + x - 150, 1.68f, 1e-4);
    EXPECT_NEAR(550 - y - 50, 1.68f, 1e-4);
    painter_->Desc().position = 8;
    painter_->ComputePosition(300, 100, 0.0f, x, y);
    // The right bottom corner without a frame line: 800 - 400 - 150 = 250 to the right, and 550 -
    // 50 = 500 down, hence negative.
    EXPECT_FLOAT_EQ(x, 250.0f);
    EXPECT_FLOAT_EQ(y, -500.0f);

    // 10 mm to the right and up on a 96 dpi display.
    painter_->Desc().position = 4;
    // Offsets are in tenths of a millimetre: 100 is 10 mm, and 10 / 25.4 * 96 = 37.795 units.
    painter_->Desc().horizontal = 100;
    painter_->Desc().vertical = 100;
    painter_->ComputePosition(300, 100, 0.0f, x, y);
    EXPECT_NEAR(x, 37.795f, 0.001f);
    EXPECT_NEAR(y, 37.795f, 0.001f);
}

TEST_F(PainterTest, TileGridsStopAtThePageAndNeverLoop) {
    const auto grid = painter_->BuildTileGrid(200, 100);
    // 800 / 200 = 4 columns and 1100 / 100 = 11 rows. The grid runs down a column before it moves
    // to the next, so entry 10 ends the first column and entry 11 starts the second.
    ASSERT_EQ(grid.size(), 44u);
    EXPECT_EQ(grid[0], std::make_pair(0, 0));
    EXPECT_EQ(grid[10], std::make_pair(0, 1000));
    EXPECT_EQ(grid[11], std::make_pair(200, 0));
    EXPECT_EQ(grid.back(), std::make_pair(600, 1000));
    // A step of zero or less would never reach the page's edge; such sizes give a single tile.
    EXPECT_EQ(painter_->BuildTileGrid(0, 100).size(), 1u);
    EXPECT_EQ(painter_->BuildTileGrid(10, -3).size(), 1u);
}

TEST_F(PainterTest, TiledBitmapsStayWithinThePixelBudget) {
    // Small bitmaps are kept; big ones are reduced so that all tiles hold about 13.8 million pixels.
    EXPECT_DOUBLE_EQ(CWatermarkPainter::TileShrinkFactor(100, 100, 100, 4), std::sqrt(15.0 / 4));
    // 4000 * 3000 * 20 are 240 million pixels. The factor applies to both sides and so counts
    // twice, which makes it about 0.24 here.
    const double big = CWatermarkPainter::TileShrinkFactor(4000, 3000, 100, 20);
    EXPECT_NEAR(4000 * big * 3000 * big * 20, 13791008.0, 1.0);
    // A bitmap without width has no pixels to divide by and gets the neutral factor.
    EXPECT_DOUBLE_EQ(CWatermarkPainter::TileShrinkFactor(0, 10, 100, 4), 1.0);
}

TEST_F(PainterTest, DragImageOnlyWhenReducedAndMarkRectOnlyWithOffsets) {
    // The painter is at full display scale here, so there is no reduced image to draw.
    EXPECT_FALSE(painter_->DrawDragImage());
    RECT rect{1, 2, 3, 4};
    // With both offsets at zero there is no mark rectangle, even for a valid pointer; one offset,
    // as set below, is enough to get one.
    EXPECT_FALSE(painter_->GetMarkRect(&rect));
    EXPECT_FALSE(painter_->GetMarkRect(nullptr));
    EXPECT_FALSE(painter_->GetMarkSize(nullptr));
    ASSERT_TRUE(painter_->GetMarkSize(&rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_GT(rect.right, 0);
    painter_->Desc().horizontal = 100;
    RECT mark{};
    ASSERT_TRUE(painter_->GetMarkRect(&mark));
    // 3.36 / 2 + 0.5 = 2.18 is cut to 2, so the mark is 4 units wider than the size measured
    // above.
    EXPECT_EQ(mark.right - mark.left, rect.right + 2 * 2);  // e = trunc(3.36 / 2 + 0.5) on both sides
    // A repeated watermark has no single place, so the offset no longer yields a rectangle.
    painter_->Desc().repeatOnWholePage = true;
    EXPECT_FALSE(painter_->GetMarkRect(&mark));
    // A zero first character makes the text empty, which counts as success and not as an error.
    painter_->Desc().text[0] = 0;
    EXPECT_TRUE(painter_->DrawText());  // nothing to draw
}

}  // namespace
