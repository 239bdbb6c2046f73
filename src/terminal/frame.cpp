/*
 * Turns the console's present state into a frame a terminal can show. Text cells are translated
 * one by one, while graphics become either symbols or an encoded picture with blank cells beneath
 * it. For pixels, the frame keeps its own surface and symbol grid, so layOutPicture can later redo
 * the layout without the console. The same function does the first layout, so both must be filled
 * before it runs.
 */
#include "terminal/frame.h"

#include <algorithm>

#include "console/text_console.h"
#include "graphics/code_page_437.h"
#include "picture/picture_image.h"

namespace quarlent {
namespace {

bool showsPixels(GraphicsProtocol protocol) {
  return protocol == GraphicsProtocol::kSixel || protocol == GraphicsProtocol::kKitty;
}

std::vector<FrameCell> symbolCells(const TextConsole& console, GraphicsProtocol protocol) {
  // Only kBlocks selects block symbols; the pixel protocols would get braille too.
  const CellPicture picture =
      renderCellPicture(console, protocol == GraphicsProtocol::kBlocks ? CellSymbols::kBlocks : CellSymbols::kBraille);
  std::vector<FrameCell> cells(picture.size());
  for (std::size_t i = 0; i < picture.size(); ++i) {
    cells[i] = FrameCell{picture[i].glyph, picture[i].fg, picture[i].bg, false};
  }
  return cells;
}

}  // namespace

TerminalFrame frameOf(const TextConsole& console, const PicturePlacement& placement) {
  TerminalFrame frame;
  frame.columns = TextConsole::kColumns;
  frame.rows = console.rows();
  frame.cells.resize(static_cast<std::size_t>(frame.columns) * frame.rows);

  if (console.mode() == ScreenMode::kText) {
    for (int row = 1; row <= frame.rows; ++row) {
      for (int column = 1; column <= frame.columns; ++column) {
        const Cell& cell = console.cell(row, column);
        // Console positions count from 1 and the vector from 0: row 2, column 79 lands at 80 + 78
        // = 158.
        frame.cells[(row - 1) * frame.columns + (column - 1)] =
            FrameCell{cp437ToUnicode(cell.ch), cell.fg, cell.bg, cell.blink};
      }
    }
  } else if (!showsPixels(placement.protocol)) {
    frame.placement = placement;
    frame.cells = symbolCells(console, placement.protocol);
  } else {
    frame.surface = std::make_shared<const GraphicsSurface>(console.surface());
    frame.symbols = symbolCells(console, GraphicsProtocol::kCells);
    layOutPicture(frame, placement);
  }

  frame.cursor.visible = console.cursorVisible();
  frame.cursor.block = console.insertMode();
  frame.cursor.row = std::clamp(console.cursorRow(), 1, frame.rows);
  // Column 81 (past a full row) shows on the last column.
  frame.cursor.column = std::clamp(console.cursorColumn(), 1, frame.columns);
  return frame;
}

TerminalFrame frameOf(const TextConsole& console, GraphicsProtocol protocol) {
  PicturePlacement placement;
  placement.protocol = protocol;
  return frameOf(console, placement);
}

void layOutPicture(TerminalFrame& frame, const PicturePlacement& placement) {
  // No surface means text or symbols, so even the stored placement stays untouched.
  if (!frame.surface) return;
  frame.placement = placement;
  if (!showsPixels(placement.protocol)) {
    frame.cells = frame.symbols;
    frame.picture.clear();
    return;
  }
  const int pixelRows = std::clamp(placement.pixelRows, 0, frame.rows);
  if (pixelRows == 0) {
    frame.cells = frame.symbols;
    frame.picture.clear();
    return;
  }
  // Scaling starts from the kept surface, not the previous picture, so repeated layouts don't
  // compound.
  const PictureImage image = scalePicture(*frame.surface, placement.scale, pixelRows);
  frame.picture = placement.protocol == GraphicsProtocol::kSixel ? encodeSixel(image)
                                                                  : encodeKitty(image, placement.fillGrid);
  const auto covered = frame.cells.begin() + static_cast<std::ptrdiff_t>(pixelRows) * frame.columns;
  // An earlier layout may have left symbols here, so blank these rows again. With 29 pixel rows of
  // 80 columns, cells 0 to 2319 are blanked and the last 80 come from symbols.
  std::fill(frame.cells.begin(), covered, FrameCell{U' ', 7, 0, false});
  std::copy(frame.symbols.begin() + (covered - frame.cells.begin()), frame.symbols.end(), covered);
}

}  // namespace quarlent
