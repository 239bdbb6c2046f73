/*
 * Checks frames against a console driven by a headless device. Text frames are compared with the
 * console's cells, and the cursor is sampled both at rest and while a line is being read. Graphics
 * frames are compared with what the cell renderer and the picture encoders give for the same
 * console. The last test also lays out an existing frame again and expects the same result as
 * building it afresh.
 */
#include "terminal/frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/headless_device.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "graphics/code_page_437.h"
#include "picture/picture_image.h"

namespace quarlent {
namespace {

Font8x16 blankFont() { return Font8x16::fromBytes({}); }

TEST(TerminalFrame, TextModeCellsInUnicodeWithTheirColours) {
  HeadlessDevice device;
  TextConsole console(device);
  console.setColors(1, 3);
  console.clearScreen();
  console.moveCursor(2, 79);
  // The two characters fill columns 79 and 80, so the second checks the end of a row.
  console.printText(TextConsole::repeatChar(1, 201) + TextConsole::repeatChar(1, 234), false);
  // 30 is 16 + 14, which gives the blink flag and foreground 14; background 9 loses its 8 and
  // becomes 1. Cells cleared earlier keep colours 1 and 3, as the check of row 25, column 80
  // shows.
  console.setColors(30, 9);  // 14 blinking, on 9 shown as 1
  console.moveCursor(25, 1);
  console.printText("Y", false);

  const TerminalFrame frame = frameOf(console, GraphicsProtocol::kCells);
  ASSERT_EQ(frame.columns, 80);
  ASSERT_EQ(frame.rows, 25);
  ASSERT_EQ(frame.cells.size(), 80u * 25u);
  EXPECT_EQ(frame.at(2, 79), (FrameCell{U'╔', 1, 3, false}));
  EXPECT_EQ(frame.at(2, 80), (FrameCell{U'Ω', 1, 3, false}));
  EXPECT_EQ(frame.at(25, 1), (FrameCell{U'Y', 14, 1, true}));
  EXPECT_EQ(frame.at(1, 1), (FrameCell{U' ', 1, 3, false}));
  EXPECT_EQ(frame.at(25, 80), (FrameCell{U' ', 1, 3, false})) << "the last row is cleared too";
  EXPECT_TRUE(frame.picture.empty());
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = console.cell(row, column);
      ASSERT_EQ(frame.at(row, column).glyph, cp437ToUnicode(cell.ch)) << row << "," << column;
    }
  }
}

TEST(TerminalFrame, CursorPastTheRowShowsOnItsLastColumn) {
  HeadlessDevice device;
  TextConsole console(device);
  console.moveCursor(3, 1);
  console.printText(std::string(80, 'x'), false);
  // Confirms that the console itself reports 81, so the 80 expected below can only come from the
  // frame's clamping.
  ASSERT_EQ(console.cursorColumn(), 81);
  const TerminalFrame frame = frameOf(console, GraphicsProtocol::kCells);
  EXPECT_EQ(frame.cursor, (FrameCursor{false, false, 3, 80}));
}

TEST(TerminalFrame, CursorShowsOnlyWhileALineIsReadAndIsABlockInInsertMode) {
  HeadlessDevice device;
  TextConsole console(device);
  std::vector<FrameCursor> seen;
  // The cursor is visible only inside readLine, so frames have to be taken from the present
  // callback while the call is running. The keys are queued beforehand because readLine returns
  // only once it has the whole line.
  device.onPresent = [&](const TextConsole& shown) {
    seen.push_back(frameOf(shown, GraphicsProtocol::kCells).cursor);
  };
  console.moveCursor(5, 10);
  device.type("a");
  device.pressExtended(scancode::kInsert);
  device.type("b\r");
  EXPECT_EQ(console.readLine("? "), "ab");
  ASSERT_FALSE(seen.empty());
  // The prompt starts at column 10 and takes two columns, which puts the cursor at 12. Typing "a"
  // and "b" moves it to 14, and Ins between them changes the underline to a block.
  EXPECT_EQ(seen.front(), (FrameCursor{true, false, 5, 12}));
  EXPECT_EQ(seen.back(), (FrameCursor{true, true, 5, 14})) << "after \"a\", Ins and \"b\"";
  EXPECT_FALSE(frameOf(console, GraphicsProtocol::kCells).cursor.visible);
}

TEST(TerminalFrame, GraphicsModeByProtocol) {
  HeadlessDevice device;
  TextConsole console(device, blankFont());
  console.setScreenMode(ScreenMode::kGraphics);
  console.drawBox(0, 0, 639, 479);
  console.moveCursor(3, 5);
  console.printText("R1", false);

  const TerminalFrame cells = frameOf(console, GraphicsProtocol::kCells);
  ASSERT_EQ(cells.rows, 30);
  // Called without a symbol set, the renderer must agree with what kCells selects in the frame.
  const CellPicture picture = renderCellPicture(console);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    ASSERT_EQ(cells.cells[i], (FrameCell{picture[i].glyph, picture[i].fg, picture[i].bg, false})) << i;
  }
  EXPECT_EQ(cells.at(3, 5).glyph, U'R');
  EXPECT_TRUE(cells.picture.empty());
  const TerminalFrame blocks = frameOf(console, GraphicsProtocol::kBlocks);
  const CellPicture blockPicture = renderCellPicture(console, CellSymbols::kBlocks);
  for (std::size_t i = 0; i < blockPicture.size(); ++i) {
    ASSERT_EQ(blocks.cells[i], (FrameCell{blockPicture[i].glyph, blockPicture[i].fg, blockPicture[i].bg, false})) << i;
  }
  EXPECT_TRUE(blocks.picture.empty());

  struct Case {
    GraphicsProtocol protocol;
    std::string bytes;
  };
  // Expected bytes come straight from the encoders. They match only if the default placement
  // leaves the picture as drawn and, for kitty, has fillGrid set to true.
  const Case cases[] = {{GraphicsProtocol::kSixel, encodeSixel(pictureAsDrawn(console.surface()))},
                        {GraphicsProtocol::kKitty, encodeKitty(pictureAsDrawn(console.surface()), true)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.protocol));
    const TerminalFrame frame = frameOf(console, c.protocol);
    EXPECT_EQ(frame.placement.protocol, c.protocol);
    EXPECT_EQ(frame.picture, c.bytes);
    ASSERT_FALSE(frame.picture.empty());
    // This includes row 3, column 5, where the symbol frame above has its R: text must not appear
    // both as a glyph and in the pixels.
    for (const FrameCell& cell : frame.cells) ASSERT_EQ(cell.glyph, U' ') << "the picture shows the text";
  }
}

// The picture at the placement's scale over its rows; the rows it leaves
// show the symbols of the cell picture; laid out anew, the frame is the
// one made for the new placement at once.
TEST(TerminalFrame, PictureOverItsRowsTheRestInSymbols) {
  HeadlessDevice device;
  TextConsole console(device, blankFont());
  console.setScreenMode(ScreenMode::kGraphics);
  console.drawBox(0, 0, 639, 479);
  // Text on row 30 makes the 29-row case meaningful, since that is the one row it leaves to
  // symbols.
  console.moveCursor(30, 5);
  console.printText("Q", false);
  const CellPicture symbols = renderCellPicture(console);
  const auto symbol = [&](int row, int column) {
    const PictureCell& cell = symbols[static_cast<std::size_t>((row - 1) * 80 + (column - 1))];
    return FrameCell{cell.glyph, cell.fg, cell.bg, false};
  };

  // Each placement lists protocol, scale, pixel rows and fillGrid. The expected picture is encoded
  // from the same surface with the same scale and row count; zero rows expects an empty string.
  const struct {
    const char* name;
    PicturePlacement placement;
    std::string picture;
  } cases[] = {
      {"as drawn, all rows", {GraphicsProtocol::kSixel, {1, 1}, 30, false},
       encodeSixel(scalePicture(console.surface(), {1, 1}, 30))},
      {"the last row left to symbols", {GraphicsProtocol::kSixel, {1, 1}, 29, false},
       encodeSixel(scalePicture(console.surface(), {1, 1}, 29))},
      {"three quarters", {GraphicsProtocol::kSixel, {3, 4}, 30, false},
       encodeSixel(scalePicture(console.surface(), {3, 4}, 30))},
      {"kitty twice, one pixel for one", {GraphicsProtocol::kKitty, {2, 1}, 30, false},
       encodeKitty(scalePicture(console.surface(), {2, 1}, 30), false)},
      {"cells too small: no pixels", {GraphicsProtocol::kSixel, {1, 1}, 0, false}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalFrame frame = frameOf(console, c.placement);
    EXPECT_EQ(frame.picture, c.picture);
    for (int row = 1; row <= 30; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // With 29 pixel rows, rows 1 to 29 must be blank and row 30 must match the symbols. With
        // 0, the whole grid is symbols.
        const FrameCell want = row <= c.placement.pixelRows ? FrameCell{U' ', 7, 0, false} : symbol(row, column);
        ASSERT_EQ(frame.at(row, column), want) << row << "," << column;
      }
    }
    // Starting from the full 30-row sixel layout means the cells are all blank and a picture is
    // present. Going to 29 rows must therefore bring row 30 back from the kept symbols, and going
    // to 0 must also drop the old picture.
    TerminalFrame again = frameOf(console, cases[0].placement);
    layOutPicture(again, c.placement);
    EXPECT_EQ(again.picture, frame.picture);
    EXPECT_EQ(again.cells, frame.cells);
  }
  // Names the glyph outright, because the loop above only compares the frame with the renderer's
  // own output.
  EXPECT_EQ(frameOf(console, cases[1].placement).at(30, 5).glyph, U'Q');
}

}  // namespace
}  // namespace quarlent
