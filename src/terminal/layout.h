#pragma once
// Where the screen's grid goes in the terminal, how the graphics screen's
// picture is laid over it, and the notice shown instead of it when the
// terminal is too small to hold it.
//
// The grid sits at the terminal's top left; a larger terminal stays blank
// to the right of it and below it. A terminal with fewer columns or rows
// than the grid shows, centred, e.g.
//   "QUARLENT needs a terminal of at least 80 x 25 characters; this one is
//    60 x 20. Enlarge it to continue."
// word-wrapped to its width, until it is enlarged.
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/scale.h"

namespace quarlent {

struct GridPlacement {
  bool fits = false;  // false: show the size notice instead
  int top = 0;        // terminal row of the grid's first row, from 0
  int left = 0;       // terminal column of the grid's first column, from 0
  constexpr bool operator==(const GridPlacement&) const = default;
};

GridPlacement placeGrid(int gridColumns, int gridRows, int terminalColumns, int terminalRows);

// How the graphics screen is shown over its 80 x 30 grid.
struct PicturePlacement {
  // kCells or kBlocks: the grid in terminal symbols, no pixels.
  GraphicsProtocol protocol = GraphicsProtocol::kCells;
  PictureScale scale;  // of the picture's pixels
  // The grid's rows, from the top, that the picture covers; the rows below
  // show as symbols. 0: no pixels at all.
  int pixelRows = 30;
  // Kitty only: the terminal stretches the picture over the grid's cells.
  bool fillGrid = true;
  constexpr bool operator==(const PicturePlacement&) const = default;
};

// The placement for a terminal that takes `protocol`, has cells of `cell`
// pixels (unknown: 0 x 0) and `terminalRows` rows, the grid at its top,
// and takes sixel images up to `sixelLimit` (unknown: 0 x 0):
//  - the scale of scale.h, for sixel no larger than the limit; where that
//    finds the cells too small to read the picture, no pixel rows: the
//    whole grid in symbols;
//  - with the cell size unknown, the picture as drawn: for kitty stretched
//    over the grid by the terminal, for sixel one pixel for one;
//  - a sixel picture never reaches the terminal's last row: a terminal
//    moves the cursor below an image, and below the last row means
//    scrolling the picture up. Where the grid's last row is the terminal's
//    and the picture would reach into it, the picture covers the rows above
//    it and that row shows as symbols (on the results screen it is blank,
//    outside the frame). Kitty keeps the cursor where it was (C=1).
PicturePlacement placePicture(GraphicsProtocol protocol, CellPixels cell, int terminalRows, PixelSize sixelLimit = {});

// The notice for a grid of `needColumns` x `needRows` on a terminal of
// `haveColumns` x `haveRows`, word by word; a size ("80 x 25") is one word,
// so that it is never broken across lines.
std::vector<std::string> sizeNoticeWords(int needColumns, int needRows, int haveColumns, int haveRows);

// The words joined by blanks.
std::string joinWords(const std::vector<std::string>& words);

struct NoticeLine {
  int row = 0;     // from 0
  int column = 0;  // from 0
  std::string text;
  bool operator==(const NoticeLine&) const = default;
};

// The words (ASCII) set in lines no wider than the terminal, a blank
// between two words on a line (a word longer than a line is cut), each
// line centred, the block centred from top to bottom; lines that do not
// fit below are left out.
std::vector<NoticeLine> layoutNotice(const std::vector<std::string>& words, int terminalColumns,
                                     int terminalRows);

}  // namespace quarlent
