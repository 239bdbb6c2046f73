#include "terminal/frame.h"

#include <algorithm>

#include "console/text_console.h"
#include "graphics/code_page_437.h"

namespace quarlent {

TerminalFrame frameOf(const TextConsole& console, GraphicsProtocol protocol) {
  TerminalFrame frame;
  frame.columns = TextConsole::kColumns;
  frame.rows = console.rows();
  frame.cells.resize(static_cast<std::size_t>(frame.columns) * frame.rows);

  if (console.mode() == ScreenMode::kText) {
    for (int row = 1; row <= frame.rows; ++row) {
      for (int column = 1; column <= frame.columns; ++column) {
        const Cell& cell = console.cell(row, column);
        frame.cells[(row - 1) * frame.columns + (column - 1)] =
            FrameCell{cp437ToUnicode(cell.ch), cell.fg, cell.bg, cell.blink};
      }
    }
  } else if (protocol == GraphicsProtocol::kCells) {
    const CellPicture picture = renderCellPicture(console);
    for (std::size_t i = 0; i < frame.cells.size(); ++i) {
      frame.cells[i] = FrameCell{picture[i].glyph, picture[i].fg, picture[i].bg, false};
    }
  } else {
    std::fill(frame.cells.begin(), frame.cells.end(), FrameCell{U' ', 7, 0, false});
    frame.pictureProtocol = protocol;
    frame.picture = protocol == GraphicsProtocol::kSixel ? encodeSixel(console.surface())
                                                         : encodeKitty(console.surface());
  }

  frame.cursor.visible = console.cursorVisible();
  frame.cursor.block = console.insertMode();
  frame.cursor.row = std::clamp(console.cursorRow(), 1, frame.rows);
  // Column 81 (past a full row) shows on the last column.
  frame.cursor.column = std::clamp(console.cursorColumn(), 1, frame.columns);
  return frame;
}

}  // namespace quarlent
