#pragma once
// The small marks of the graphics screen that a cell of 8 x 16 pixels
// cannot show stroke by stroke, found among the pixels so that the cell
// picture gives each one a symbol of its own:
//
//   mark                                   symbol    with kBlocks
//   junction dot (a circle of radius 2)    ●         ◆
//   terminal ring (a circle of radius 3)   ○         o
//   ground (bars of 21, 15, 9 pixels)      ╶╧╴ ▔     ─┴─ ¯   (per cell)
//   emitter arrow (a tip with two barbs    ◢ ◤ ◣ ◥   > <     (the way it points)
//     square to each other and the
//     emitter stroke between them)
//   resistor zigzag (kBlocks only)         > < > <   down the lead's column
//
// A mark is found by its pixels alone, anywhere on the surface, outside
// the cells that hold printed text. Found, its pixels are taken off a
// working copy of the surface, wires through it and leads of a zigzag are
// drawn straight instead, so that the cells around it show the wires alone.
#include <cstdint>
#include <vector>

#include "graphics/graphics_surface.h"
#include "picture/picture.h"

namespace quarlent {

struct MarkSymbol {
  int row = 0;     // text row of the cell, from 1
  int column = 0;  // from 1
  char32_t glyph = U' ';
  std::uint8_t colour = 15;  // the mark's palette index
};

// The marks among `pixels` (the surface's, row-major 640 x 480) in the
// symbols of `symbols`, each cell at most once; `printed` tells for every
// cell (row-major, 80 x 30) whether it holds printed text. Takes them off
// `pixels`.
std::vector<MarkSymbol> takeMarks(std::vector<std::uint8_t>& pixels, const std::vector<bool>& printed,
                                  CellSymbols symbols);

}  // namespace quarlent
