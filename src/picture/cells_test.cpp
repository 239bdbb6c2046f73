// The cell-mode picture: printed characters as themselves, wires as
// box-drawing symbols that join from cell to cell, other strokes as
// braille, uniform cells as blanks in their colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/code_page_437.h"
#include "graphics/graphics_surface.h"
#include "picture/picture.h"
#include "picture/test_scene.h"

namespace quarlent {
namespace {

const PictureCell& at(const CellPicture& picture, int row, int column) {
  return picture[(row - 1) * GraphicsSurface::kTextColumns + (column - 1)];
}

// Upper bound of what a terminal front end writes for the picture: the
// cursor sent to the start of each row, each cell's glyph in UTF-8, and a
// 256-colour SGR (ESC [ 38;5;N m, at most 11 bytes) for every change of
// foreground or background from the cell before.
std::size_t estimatedCellBytes(const CellPicture& picture) {
  constexpr std::size_t kCursorMove = 8;   // ESC [ rr ; 1 H
  constexpr std::size_t kColourSgr = 11;
  std::size_t bytes = 0;
  std::uint8_t fg = 0xFF;
  std::uint8_t bg = 0xFF;
  for (int row = 1; row <= GraphicsSurface::kTextRows; ++row) {
    bytes += kCursorMove;
    for (int column = 1; column <= GraphicsSurface::kTextColumns; ++column) {
      const PictureCell& cell = at(picture, row, column);
      if (cell.fg != fg) bytes += kColourSgr;
      if (cell.bg != bg) bytes += kColourSgr;
      fg = cell.fg;
      bg = cell.bg;
      std::string utf8;
      appendUtf8(utf8, cell.glyph);
      bytes += utf8.size();
    }
  }
  return bytes;
}

void fillBlue(TextConsole& console) { console.floodFill(0, 0, 1, 15); }

void line(TextConsole& console, int x, int y, const char* move) {
  console.plotPoint(x, y);
  console.drawTurtle(move);
}

struct CellCase {
  const char* name;
  std::function<void(TextConsole&)> draw;
  int row, column;
  PictureCell want;
};

TEST(RenderCellPicture, OneCellOfEachKind) {
  const CellCase cases[] = {
      {"cleared screen: black blank", [](TextConsole&) {}, 10, 40, {U' ', 15, 0}},
      {"uniform blue: blue blank", fillBlue, 10, 40, {U' ', 15, 1}},
      {"printed letter keeps its character and colour",
       [](TextConsole& c) {
         fillBlue(c);
         c.setForeground(14);
         c.moveCursor(5, 5);
         c.printText("R");
       },
       5, 5, {U'R', 14, 0}},
      {"printed ohm sign as its Unicode glyph",
       [](TextConsole& c) {
         c.moveCursor(3, 70);
         c.printText(std::string(1, static_cast<char>(234)));
       },
       3, 70, {U'\u03A9', 15, 0}},
      {"horizontal wire through the cell",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 0, 40, "R639");
       },
       3, 30, {U'\u2500', 15, 1}},
      {"vertical wire through the cell",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 100, 0, "D479");
       },
       10, 13, {U'\u2502', 15, 1}},
      {"wire with a stray pixel beside it: braille",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 100, 0, "D479");
         c.plotPoint(97, 150);
       },
       10, 13, {U'\u28BA', 15, 1}},
      {"wire ending inside the cell: half a line",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 50, 40, "R100");
       },
       3, 7, {U'\u2576', 15, 1}},
      {"corner where a wire along the bottom edge meets one from below",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 190, 175, "L140");
         c.drawTurtle("D100");
       },
       11, 7, {U'\u250C', 15, 1}},
      {"a wire along the bottom edge is no arm downwards",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 190, 175, "L140");
         c.drawTurtle("D100");
       },
       11, 10, {U'\u2500', 15, 1}},
      {"tee where a wire rises from a horizontal one",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 0, 72, "R639");
         line(c, 100, 72, "U50");
       },
       5, 13, {U'\u2534', 15, 1}},
      {"white frame line beside a black margin: white on blue",
       [](TextConsole& c) {
         c.drawBox(1, 18, 638, 463);
         c.floodFill(2, 19, 1, 15);
       },
       2, 10, {U'\u2500', 15, 1}},
      {"black wire on blue",
       [](TextConsole& c) {
         fillBlue(c);
         c.setForeground(0);
         line(c, 0, 40, "R639");
       },
       3, 30, {U'\u2500', 0, 1}},
      {"ring: braille dots of the blocks it touches",
       [](TextConsole& c) {
         fillBlue(c);
         c.drawCircle(100, 100, 2);  // x 98..102, y 98..102: dot rows 0 and 1
       },
       7, 13, {U'\u281B', 15, 1}},
      {"two parallel wires right through: a double line",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 0, 33, "R639");
         line(c, 0, 45, "R639");
       },
       3, 30, {U'\u2550', 15, 1}},
      {"two parallel vertical wires right through: a double line",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 99, 0, "D479");
         line(c, 102, 0, "D479");
       },
       10, 13, {U'\u2551', 15, 1}},
      {"two parallel bars ending inside the cell: braille",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 0, 33, "R235");
         line(c, 0, 45, "R235");
       },
       3, 30, {U'\u2841', 15, 1}},
      {"diagonal: braille",
       [](TextConsole& c) {
         fillBlue(c);
         line(c, 0, 0, "F300");
       },
       2, 3, {U'\u2811', 15, 1}},
      {"panel edge: a white line between black and a blue strip as wide",
       [](TextConsole& c) {
         fillBlue(c);
         c.drawBox(485, 25, 630, 310);
         c.floodFill(486, 26, 0, 15);
       },
       10, 79, {U'\u2502', 15, 0}},
      {"two bars and a third thin colour: the commoner stroke colour",
       [](TextConsole& c) {
         fillBlue(c);
         c.setForeground(14);
         line(c, 0, 40, "R639");
         line(c, 0, 44, "R639");
         c.setForeground(12);
         line(c, 0, 34, "R639");
       },
       3, 30, {U'\u2550', 14, 1}},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConsole g;
    c.draw(g.console);
    const PictureCell got = at(renderCellPicture(g.console), c.row, c.column);
    EXPECT_EQ(got.glyph, c.want.glyph) << std::hex << "U+" << static_cast<std::uint32_t>(got.glyph);
    EXPECT_EQ(int{got.fg}, int{c.want.fg});
    EXPECT_EQ(int{got.bg}, int{c.want.bg});
  }
}

class ResultsPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    test::drawResultsScene(g.console);
    picture = renderCellPicture(g.console);
  }
  test::GraphicsConsole g;
  CellPicture picture;
};

// No stroke is lost and nothing appears where nothing was drawn: a cell
// shows a symbol exactly when its pixels are not all of one colour.
TEST_F(ResultsPicture, EveryCellWithStrokesShowsASymbol) {
  const GraphicsSurface& surface = g.console.surface();
  for (int row = 1; row <= GraphicsSurface::kTextRows; ++row) {
    for (int column = 1; column <= GraphicsSurface::kTextColumns; ++column) {
      if (g.console.cell(row, column).printed) continue;
      const std::uint8_t first = surface.pixel(8 * (column - 1), 16 * (row - 1));
      bool uniform = true;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) uniform = uniform && surface.pixel(8 * (column - 1) + x, 16 * (row - 1) + y) == first;
      }
      const PictureCell& cell = at(picture, row, column);
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      if (uniform) {
        EXPECT_EQ(cell.glyph, U' ');
        EXPECT_EQ(int{cell.bg}, int{first});
      } else {
        EXPECT_NE(cell.glyph, U' ');
        EXPECT_NE(cell.glyph, U'\u2800');
      }
    }
  }
}

TEST_F(ResultsPicture, PrintedTextReadsBackAndWiresJoin) {
  auto text = [&](int row, int column, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) appendUtf8(out, at(picture, row, column + static_cast<int>(i)).glyph);
    return out;
  };
  EXPECT_EQ(text(3, 63, 4), "Freq");
  EXPECT_EQ(text(3, 69, 7), " 12.3 K");
  EXPECT_EQ(text(19, 63, 3), "Q1 ");
  EXPECT_EQ(text(29, 3, 15), "Do another Y/N ");
  EXPECT_EQ(text(12, 30, 2), "Q1");
  // The feedback return along the bottom, x 50..470 at y 440: one
  // unbroken wire of box-drawing symbols between its corners.
  EXPECT_EQ(text(28, 8, 4), "\u2500\u2500\u2500\u2500");
  EXPECT_EQ(int{at(picture, 28, 30).bg}, 1);
  // The panel's divider at x 535 runs down its black inside.
  EXPECT_EQ(at(picture, 10, 67), (PictureCell{U'\u2502', 15, 0}));
}

TEST_F(ResultsPicture, IsDeterministicAndWithinTheByteGoal) {
  EXPECT_EQ(renderCellPicture(g.console), picture);
  const std::size_t bytes = estimatedCellBytes(picture);
  RecordProperty("estimated_bytes", static_cast<int>(bytes));
  EXPECT_LE(bytes, 24u * 1024u);
}

}  // namespace
}  // namespace quarlent
