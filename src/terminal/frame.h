#pragma once
// One frame for the terminal: what the console shows, already in the
// terminal's terms (Unicode glyphs, palette colours, cursor shape). In the
// text mode it is the 80 x 25 cells; in the graphics mode the 80 x 30 grid,
// either drawn in terminal symbols or blank with the picture's pixels in
// `picture`, to be sent after the cells.
#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace quarlent {

class TextConsole;

struct FrameCell {
  char32_t glyph = U' ';
  std::uint8_t fg = 7;  // palette index 0..15
  std::uint8_t bg = 0;  // palette index 0..15
  bool blink = false;
  constexpr bool operator==(const FrameCell&) const = default;
};

struct FrameCursor {
  bool visible = false;
  bool block = false;  // insert mode: a block; otherwise an underline
  int row = 1;         // from 1
  int column = 1;      // from 1, at most the last column
  constexpr bool operator==(const FrameCursor&) const = default;
};

struct TerminalFrame {
  int columns = 0;
  int rows = 0;
  std::vector<FrameCell> cells;  // row-major
  FrameCursor cursor;
  // kSixel or kKitty: `picture` holds the whole graphics screen in that
  // protocol, to be shown at the grid's top left; the cells are blank.
  GraphicsProtocol pictureProtocol = GraphicsProtocol::kCells;
  std::string picture;

  const FrameCell& at(int row, int column) const { return cells[(row - 1) * columns + (column - 1)]; }
};

// The frame of the console as it is now; `protocol` says how the graphics
// screen reaches this terminal.
TerminalFrame frameOf(const TextConsole& console, GraphicsProtocol protocol);

}  // namespace quarlent
