#pragma once
// One frame for the terminal: what the console shows, already in the
// terminal's terms (Unicode glyphs, palette colours, cursor shape). In the
// text mode it is the 80 x 25 cells; in the graphics mode the 80 x 30 grid,
// either drawn in terminal symbols or blank with the picture's pixels in
// `picture`, to be sent after the cells.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_surface.h"
#include "picture/picture.h"
#include "terminal/layout.h"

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
  // The graphics mode as pixels (placement.protocol kSixel or kKitty):
  // `picture` holds the picture in that protocol, to be shown at the grid's
  // top left over blank cells; the rows it leaves show their symbols.
  PicturePlacement placement;
  std::string picture;
  // What a pixel picture is made from, so that it can be laid out anew
  // when the terminal changes: the surface and the grid in symbols.
  std::shared_ptr<const GraphicsSurface> surface;
  std::vector<FrameCell> symbols;

  const FrameCell& at(int row, int column) const { return cells[(row - 1) * columns + (column - 1)]; }
};

// The frame of the console as it is now; in the graphics mode `placement`
// says how it reaches this terminal.
TerminalFrame frameOf(const TextConsole& console, const PicturePlacement& placement);

// The same with the picture as drawn (PicturePlacement's defaults).
TerminalFrame frameOf(const TextConsole& console, GraphicsProtocol protocol);

// Lays the frame's picture out anew as `placement` says; a frame without
// pixels (the text mode, symbols) stays as it is.
void layOutPicture(TerminalFrame& frame, const PicturePlacement& placement);

}  // namespace quarlent
