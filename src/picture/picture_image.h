#pragma once
// The graphics screen as a terminal is to show it: the surface's pixels at
// the scale of scale.h, as palette indexes.
//
// Enlarged by a whole number, every pixel becomes a square block of its own
// index and the palette is the 16 screen colours. Reduced, each pixel of
// the image covers a little more than one of the surface: it takes the
// colour that covers most of it, blended in eighths with the one that
// covers most of the rest. So a one-pixel line or a glyph's stroke never
// falls between two pixels and vanishes; it shows fainter instead. An area
// of one colour keeps that colour exactly (palette entries 0 to 15 are the
// screen colours); the blends follow as entries 16 and up, at most 256 in
// all, and a blend that finds the palette full is shown as its main colour.
#include <cstdint>
#include <vector>

#include "graphics/palette.h"
#include "picture/scale.h"

namespace quarlent {

class GraphicsSurface;

struct PictureImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indexes, row-major
  std::vector<Rgb> palette;          // 16 to 256 entries

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The top `textRows` text rows of `surface` (all 30: the whole picture) at
// `scale`: scale.of(640) x scale.of(16 * textRows) pixels.
PictureImage scalePicture(const GraphicsSurface& surface, PictureScale scale, int textRows);

// The whole picture as drawn, one pixel for one.
PictureImage pictureAsDrawn(const GraphicsSurface& surface);

}  // namespace quarlent
