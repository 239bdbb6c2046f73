#pragma once
// How large the graphics screen is shown in a terminal whose cells have a
// known pixel size: the 640 x 480 picture scaled to the pixels of the
// 80 x 30 grid of cells it stands for.
//
//   cells of 8 x 16 (grid 640 x 480)     as drawn, 1 : 1
//   cells of 20 x 40 (grid 1600 x 1200)  twice, every pixel a 2 x 2 block
//   cells of 9 x 19 (grid 720 x 570)     as drawn: no room for twice
//   cells of 6 x 13 (grid 480 x 390)     reduced to 3/4 (480 x 360)
//   cells of 5 x 8 (grid 400 x 240)      not at all: glyphs of 4 x 8
//
// Where there is room the picture is enlarged by a whole number (at most
// 4), so that each pixel stays a sharp square; where there is less it is
// reduced to fit exactly, down to 5/8 (a glyph of 5 x 10 pixels, the
// smallest whose letters and digits stay readable). Below that it is not
// shown as pixels.
#include <optional>

namespace quarlent {

// A size in pixels; 0 x 0 when the terminal does not tell.
struct PixelSize {
  int width = 0;
  int height = 0;
  constexpr bool known() const { return width > 0 && height > 0; }
  constexpr bool operator==(const PixelSize&) const = default;
};

// The pixel size of one terminal cell.
using CellPixels = PixelSize;

// Screen pixels per picture pixel: numerator / denominator, in lowest
// terms. A whole number (denominator 1) enlarges; a fraction reduces.
struct PictureScale {
  int numerator = 1;
  int denominator = 1;
  // The screen length of `length` picture pixels, rounded down.
  constexpr int of(int length) const { return length * numerator / denominator; }
  constexpr bool enlarges() const { return denominator == 1; }
  constexpr bool operator==(const PictureScale&) const = default;
};

// The smallest reduction still shown as pixels.
inline constexpr PictureScale kSmallestPictureScale{5, 8};

// The scale that fits the whole picture into `columns` x `rows` cells of
// `cell` (the graphics screen's grid is 80 x 30), and into `limit` where
// that is known (the largest image a terminal takes); std::nullopt when
// the cell size is unknown or the picture would have to shrink below
// kSmallestPictureScale.
std::optional<PictureScale> scaleToGrid(CellPixels cell, int columns, int rows, PixelSize limit = {});

}  // namespace quarlent
