#include "terminal/layout.h"

#include <gtest/gtest.h>

namespace quarlent {
namespace {

TEST(TerminalLayout, GridFitsOnlyWhenBothSidesAreLargeEnough) {
  struct Case {
    const char* name;
    int gridColumns, gridRows, columns, rows;
    bool fits;
  };
  const Case cases[] = {
      {"exact text screen", 80, 25, 80, 25, true},  {"one column short", 80, 25, 79, 25, false},
      {"one row short", 80, 25, 80, 24, false},     {"larger terminal", 80, 25, 200, 60, true},
      {"graphics on 80 x 25", 80, 30, 80, 25, false}, {"graphics on 80 x 30", 80, 30, 80, 30, true},
      {"no terminal size", 80, 25, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GridPlacement at = placeGrid(c.gridColumns, c.gridRows, c.columns, c.rows);
    EXPECT_EQ(at.fits, c.fits);
    if (c.fits) {
      EXPECT_EQ(at, (GridPlacement{true, 0, 0})) << "the grid sits at the top left";
    }
  }
}

TEST(TerminalLayout, PictureScaledToTheCellsAndClearOfTheLastRow) {
  using P = GraphicsProtocol;
  const struct {
    const char* name;
    GraphicsProtocol protocol;
    CellPixels cell;
    int rows;
    PicturePlacement want;
    PixelSize sixelLimit{};
  } cases[] = {
      {"symbols stay symbols", P::kCells, {8, 16}, 30, {P::kCells, {1, 1}, 30, true}},
      {"blocks stay blocks", P::kBlocks, {6, 13}, 30, {P::kBlocks, {1, 1}, 30, true}},
      // 480 pixels on exactly 30 rows of 16 end on the last row: the
      // picture covers 29 and row 30 is symbols.
      {"sixel, 8 x 16, 30 rows", P::kSixel, {8, 16}, 30, {P::kSixel, {1, 1}, 29, false}},
      {"sixel, 8 x 16, 40 rows: room below", P::kSixel, {8, 16}, 40, {P::kSixel, {1, 1}, 30, false}},
      {"sixel, 9 x 19, 30 rows: ends in row 26", P::kSixel, {9, 19}, 30, {P::kSixel, {1, 1}, 30, false}},
      {"sixel, 6 x 13, 30 rows: 360 of 390 pixels", P::kSixel, {6, 13}, 30, {P::kSixel, {3, 4}, 30, false}},
      {"sixel, 8 x 15: reduced to the height, so clear of the last row", P::kSixel, {8, 15}, 30,
       {P::kSixel, {15, 16}, 29, false}},
      {"sixel, 20 x 40 (1600 x 1200), 30 rows", P::kSixel, {20, 40}, 30, {P::kSixel, {2, 1}, 30, false}},
      {"sixel, 20 x 40, at most 1000 x 1000 pixels", P::kSixel, {20, 40}, 30, {P::kSixel, {1, 1}, 30, false},
       {1000, 1000}},
      {"kitty, 20 x 40: the sixel limit is none of its business", P::kKitty, {20, 40}, 30,
       {P::kKitty, {2, 1}, 30, false}, {1000, 1000}},
      {"sixel, 16 x 32, 30 rows: twice, exactly the grid", P::kSixel, {16, 32}, 30, {P::kSixel, {2, 1}, 29, false}},
      {"sixel, cells unknown, 30 rows", P::kSixel, {0, 0}, 30, {P::kSixel, {1, 1}, 29, true}},
      {"sixel, cells unknown, 31 rows", P::kSixel, {0, 0}, 31, {P::kSixel, {1, 1}, 30, true}},
      {"sixel, cells too small to read", P::kSixel, {5, 8}, 30, {P::kSixel, {1, 1}, 0, true}},
      {"kitty, 8 x 16, 30 rows: the cursor does not move", P::kKitty, {8, 16}, 30, {P::kKitty, {1, 1}, 30, false}},
      {"kitty, 6 x 13", P::kKitty, {6, 13}, 30, {P::kKitty, {3, 4}, 30, false}},
      {"kitty, cells unknown: the terminal fits it", P::kKitty, {0, 0}, 30, {P::kKitty, {1, 1}, 30, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PicturePlacement placement = placePicture(c.protocol, c.cell, c.rows, c.sixelLimit);
    EXPECT_EQ(placement, c.want);
    if (placement.protocol == P::kSixel && c.cell.known() && placement.pixelRows > 0) {
      const int shownHeight = placement.scale.of(16 * placement.pixelRows);
      EXPECT_LE(shownHeight, (c.rows - 1) * c.cell.height) << "the picture reaches the last row";
    }
  }
}

TEST(TerminalLayout, NoticeSaysWhatIsNeededAndWhatThereIs) {
  EXPECT_EQ(joinWords(sizeNoticeWords(80, 25, 60, 20)),
            "QUARLENT needs a terminal of at least 80 x 25 characters; this one is 60 x 20. "
            "Enlarge it to continue.");
  EXPECT_EQ(joinWords(sizeNoticeWords(80, 30, 80, 25)),
            "QUARLENT needs a terminal of at least 80 x 30 characters; this one is 80 x 25. "
            "Enlarge it to continue.");
}

TEST(TerminalLayout, NoticeWrappedAndCentred) {
  // The sizes stay whole although "80" would still fit on the first line.
  const std::vector<NoticeLine> lines = layoutNotice(sizeNoticeWords(80, 25, 40, 11), 40, 11);
  const std::vector<NoticeLine> expected = {
      {4, 1, "QUARLENT needs a terminal of at least"},
      {5, 0, "80 x 25 characters; this one is 40 x 11."},
      {6, 8, "Enlarge it to continue."},
  };
  EXPECT_EQ(lines, expected);
}

TEST(TerminalLayout, NoticeOnTinyTerminals) {
  struct Case {
    const char* name;
    int columns, rows;
    std::vector<NoticeLine> expected;
  };
  const Case cases[] = {
      {"word longer than the width is cut", 6, 3,
       {{0, 0, "ab cd"}, {1, 0, "efghij"}, {2, 0, "klm xy"}}},
      {"more lines than rows: the first ones", 5, 2, {{0, 0, "ab cd"}, {1, 0, "efghi"}}},
      {"one row", 20, 1, {{0, 1, "ab cd efghijklm xy"}}},
      {"centred both ways", 11, 5, {{1, 3, "ab cd"}, {2, 1, "efghijklm"}, {3, 4, "xy"}}},
      {"no columns", 0, 5, {}},
      {"no rows", 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layoutNotice({"ab", "cd", "efghijklm", "xy"}, c.columns, c.rows), c.expected);
  }
}

}  // namespace
}  // namespace quarlent
