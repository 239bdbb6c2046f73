#pragma once
// How the graphics screen reaches a terminal: as pixels (sixel or the kitty
// graphics protocol) where the terminal can show them, otherwise as the
// 80 x 30 text grid with the strokes drawn in terminal symbols.
// The encoders and the cell picture are pure: they only compute bytes or
// cells from the console, and the terminal front end writes what they
// give. Asking the terminal, which does I/O, is in detect.h.
#include <array>
#include <cstdint>
#include <string>

namespace quarlent {

class GraphicsSurface;
class TextConsole;
struct PictureImage;

// kCells and kBlocks show the graphics screen in the terminal's cells
// (renderCellPicture with CellSymbols::kBraille or kBlocks), kSixel and
// kKitty as pixels.
enum class GraphicsProtocol { kCells, kBlocks, kSixel, kKitty };

// The picture as one sixel image (DCS ... ST), ready to be written at the
// cursor. Register n is palette index n; each pixel keeps its index exactly
// (no dithering).
std::string encodeSixel(const PictureImage& image);

// The picture as one kitty graphics transmission (image shown at the
// cursor), in chunks as the protocol requires: a paletted PNG, the cursor
// left where it was and no reply asked for. With `fillGrid` the terminal
// scales it to exactly 80 x 30 cells; otherwise it shows it one pixel for
// one.
std::string encodeKitty(const PictureImage& image, bool fillGrid);

// One terminal cell of the cell-mode picture.
struct PictureCell {
  char32_t glyph = U' ';
  std::uint8_t fg = 15;  // palette index
  std::uint8_t bg = 0;   // palette index
  constexpr bool operator==(const PictureCell&) const = default;
};

using CellPicture = std::array<PictureCell, 80 * 30>;

// The symbols a cell picture may use besides printed text.
enum class CellSymbols {
  kBraille,  // box drawing, braille and a few geometric shapes
  kBlocks,   // only what fonts without braille have (cells.cpp)
};

// The graphics screen as 80 x 30 terminal cells: printed characters as
// themselves in their colours, everything else from the pixels beneath,
// drawn in `symbols` so the circuit is recognisable. Row r, column c
// (1-based) is element (r - 1) * 80 + (c - 1). Meant for the graphics mode;
// the same input always gives the same picture.
CellPicture renderCellPicture(const TextConsole& console, CellSymbols symbols = CellSymbols::kBraille);

}  // namespace quarlent
