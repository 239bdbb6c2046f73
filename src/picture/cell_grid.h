#pragma once
// The cell picture's grid: the 640 x 480 surface as 80 x 30 cells of
// 8 x 16 pixels, each the pixels under one character of the text grid.
#include <cstddef>

#include "graphics/graphics_surface.h"

namespace quarlent::cell_grid {

inline constexpr int kWidth = GraphicsSurface::kWidth;
inline constexpr int kHeight = GraphicsSurface::kHeight;
inline constexpr int kColumns = GraphicsSurface::kTextColumns;
inline constexpr int kCellWidth = kWidth / kColumns;                      // 8
inline constexpr int kCellHeight = kHeight / GraphicsSurface::kTextRows;  // 16

inline constexpr bool onSurface(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }
// Where the point (x, y) of the surface is in its row-major pixels.
inline constexpr std::size_t pixelIndex(int x, int y) {
  return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
}
// The cell holding the point (x, y), row-major from 0.
inline constexpr int cellOf(int x, int y) { return (y / kCellHeight) * kColumns + x / kCellWidth; }

}  // namespace quarlent::cell_grid
