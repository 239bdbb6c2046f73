// The scale of the graphics screen for the cell sizes of common fonts, and
// the rules it keeps for every cell size.
#include "picture/scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quarlent {
namespace {

TEST(ScaleToGrid, CellSizesOfCommonFonts) {
  const struct {
    const char* name;
    CellPixels cell;
    std::optional<PictureScale> want;
  } cases[] = {
      {"8 x 16: as drawn", {8, 16}, PictureScale{1, 1}},
      {"20 x 40 (a 1600 x 1200 grid): twice", {20, 40}, PictureScale{2, 1}},
      {"16 x 32: exactly twice", {16, 32}, PictureScale{2, 1}},
      {"9 x 19 (DejaVu 11): as drawn, less than twice the room", {9, 19}, PictureScale{1, 1}},
      {"10 x 22 (mlterm): as drawn", {10, 22}, PictureScale{1, 1}},
      {"a very large cell: at most four times", {100, 200}, PictureScale{4, 1}},
      {"6 x 13 (xterm's default): three quarters, set by the width", {6, 13}, PictureScale{3, 4}},
      {"7 x 13: set by the height, 390 / 480", {7, 13}, PictureScale{13, 16}},
      {"8 x 15: one row short of 16", {8, 15}, PictureScale{15, 16}},
      {"6 x 10: five eighths, the smallest shown", {6, 10}, PictureScale{5, 8}},
      {"5 x 10: five eighths both ways", {5, 10}, PictureScale{5, 8}},
      {"5 x 9: below five eighths", {5, 9}, std::nullopt},
      {"5 x 8: glyphs of 4 x 8 would not read", {5, 8}, std::nullopt},
      {"size not told", {0, 0}, std::nullopt},
      {"half told", {8, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scaleToGrid(c.cell, 80, 30), c.want);
  }
}

// A terminal that takes images up to a size: the picture fits that too
// (xterm drops a sixel image beyond 1000 x 1000 pixels).
TEST(ScaleToGrid, NoLargerThanTheTerminalTakes) {
  const struct {
    const char* name;
    CellPixels cell;
    PixelSize limit;
    std::optional<PictureScale> want;
  } cases[] = {
      {"20 x 40 in xterm: as drawn, not twice", {20, 40}, {1000, 1000}, PictureScale{1, 1}},
      {"20 x 40, room for twice", {20, 40}, {2000, 2000}, PictureScale{2, 1}},
      {"limit unknown", {20, 40}, {0, 0}, PictureScale{2, 1}},
      {"8 x 16, a limit below the picture", {8, 16}, {480, 390}, PictureScale{3, 4}},
      {"a limit too small to read", {8, 16}, {300, 200}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scaleToGrid(c.cell, 80, 30, c.limit), c.want);
  }
}

// For every cell size up to 40 x 80: the picture fits the grid; an
// enlargement is the largest whole number that fits (up to four); a
// reduction fills the grid along one side exactly.
TEST(ScaleToGrid, FitsTheGridAndUsesItsRoom) {
  for (int width = 1; width <= 40; ++width) {
    for (int height = 1; height <= 80; ++height) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      const int gridWidth = 80 * width;
      const int gridHeight = 30 * height;
      const std::optional<PictureScale> scale = scaleToGrid({width, height}, 80, 30);
      const bool readable = 8 * gridWidth >= 5 * 640 && 8 * gridHeight >= 5 * 480;
      ASSERT_EQ(scale.has_value(), readable);
      if (!scale) continue;
      ASSERT_LE(scale->of(640), gridWidth);
      ASSERT_LE(scale->of(480), gridHeight);
      if (scale->enlarges()) {
        const int next = scale->numerator + 1;
        ASSERT_TRUE(scale->numerator == 4 || 640 * next > gridWidth || 480 * next > gridHeight);
      } else {
        ASSERT_LT(scale->numerator, scale->denominator);
        ASSERT_TRUE(scale->of(640) == gridWidth || scale->of(480) == gridHeight);
      }
    }
  }
}

}  // namespace
}  // namespace quarlent
