#include "picture/scale.h"

#include <algorithm>
#include <numeric>

#include "graphics/graphics_surface.h"

namespace quarlent {
namespace {

// Four times is 2560 x 1920 pixels, more than a 4K screen shows of an
// 80 x 30 grid; a larger factor would only cost memory and time.
constexpr long long kLargestEnlargement = 4;

}  // namespace

std::optional<PictureScale> scaleToGrid(CellPixels cell, int columns, int rows, PixelSize limit) {
  if (!cell.known() || columns <= 0 || rows <= 0) return std::nullopt;
  // In 64 bits: a terminal may report any size.
  long long width = static_cast<long long>(cell.width) * columns;
  long long height = static_cast<long long>(cell.height) * rows;
  if (limit.known()) {
    width = std::min<long long>(width, limit.width);
    height = std::min<long long>(height, limit.height);
  }
  constexpr long long kWidth = GraphicsSurface::kWidth;
  constexpr long long kHeight = GraphicsSurface::kHeight;
  const long long whole = std::min(width / kWidth, height / kHeight);
  if (whole >= 1) return PictureScale{static_cast<int>(std::min<long long>(whole, kLargestEnlargement)), 1};
  // The tighter of the two sides sets the reduction: width / 640 when
  // width / 640 <= height / 480.
  long long numerator = width;
  long long denominator = kWidth;
  if (width * kHeight > height * kWidth) {
    numerator = height;
    denominator = kHeight;
  }
  if (numerator * kSmallestPictureScale.denominator < denominator * kSmallestPictureScale.numerator) {
    return std::nullopt;
  }
  const long long divisor = std::gcd(numerator, denominator);
  return PictureScale{static_cast<int>(numerator / divisor), static_cast<int>(denominator / divisor)};
}

}  // namespace quarlent
