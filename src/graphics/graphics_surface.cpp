#include "graphics/graphics_surface.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "graphics/font.h"

namespace quarlent {
namespace {

using Wide = std::int64_t;

constexpr Wide kMinCoordinate = std::numeric_limits<std::int16_t>::min();
constexpr Wide kMaxCoordinate = std::numeric_limits<std::int16_t>::max();

// The pen holds signed 16-bit coordinates. A point beyond that range (a long
// turtle move near the edge of the range) leaves the pen at the nearest
// coordinate it can hold.
std::int16_t toCoordinate(Wide v) {
  return static_cast<std::int16_t>(std::clamp(v, kMinCoordinate, kMaxCoordinate));
}

Point toPoint(Wide x, Wide y) { return Point{toCoordinate(x), toCoordinate(y)}; }

int sign(Wide v) { return (v > 0) - (v < 0); }

// For each glyph row (bit 7 the leftmost pixel), its 8 pixels as the bytes
// of a little-endian word, 0xFF where the glyph is set.
constexpr std::array<std::uint64_t, 256> kGlyphRowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned x = 0; x < 8; ++x) {
      if ((bits >> (7 - x)) & 1) masks[bits] |= std::uint64_t{0xFF} << (8 * x);
    }
  }
  return masks;
}();

// The steps i (0 <= i <= n) at which start + i * step lies in 0 .. size - 1,
// as the inclusive range [first, last]; empty when first > last.
std::pair<Wide, Wide> visibleSteps(Wide start, int step, Wide n, Wide size) {
  if (step == 0) return (start >= 0 && start < size) ? std::pair<Wide, Wide>{0, n} : std::pair<Wide, Wide>{1, 0};
  Wide first, last;
  if (step > 0) {
    first = -start;
    last = size - 1 - start;
  } else {
    first = start - (size - 1);
    last = start;
  }
  return {std::max<Wide>(first, 0), std::min(last, n)};
}

}  // namespace

GraphicsSurface::GraphicsSurface() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0) {}

void GraphicsSurface::reset() {
  clear();
  foreground_ = 15;
  pen_ = Point{320, 240};
}

void GraphicsSurface::clear() { std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0}); }

std::uint8_t GraphicsSurface::pixel(int x, int y) const {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return pixels_[static_cast<std::size_t>(y) * kWidth + x];
}

// Only the low four bits of a colour are kept, so that every pixel stays a
// palette index 0..15 even if a caller forgets its range check.
void GraphicsSurface::setForeground(int colour) {
  assert(colour >= 0 && colour <= 15);
  foreground_ = colour & 0x0F;
}

void GraphicsSurface::set(int x, int y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pixels_[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(foreground_);
}

// A horizontal, vertical or 45-degree line, both ends included: the pixels
// (x0 + i*sx, y0 + i*sy) for i = 0 .. n. Box edges and turtle moves are the
// only lines there are, so no other slope is ever asked for. Only the steps
// that land on the surface are visited: a line of any length costs at most
// its visible part.
void GraphicsSurface::line(int x0, int y0, int x1, int y1) {
  const Wide dx = Wide{x1} - x0;
  const Wide dy = Wide{y1} - y0;
  assert(dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy));
  const Wide n = std::max(std::llabs(dx), std::llabs(dy));
  const int sx = sign(dx);
  const int sy = sign(dy);
  auto [fx, lx] = visibleSteps(x0, sx, n, kWidth);
  auto [fy, ly] = visibleSteps(y0, sy, n, kHeight);
  const Wide first = std::max(fx, fy);
  const Wide last = std::min(lx, ly);
  for (Wide i = first; i <= last; ++i) set(static_cast<int>(x0 + i * sx), static_cast<int>(y0 + i * sy));
}

void GraphicsSurface::plotPoint(int x, int y) {
  set(x, y);
  pen_ = toPoint(x, y);
}

void GraphicsSurface::drawBox(int x1, int y1, int x2, int y2) {
  line(x1, y2, x2, y2);
  line(x1, y1, x2, y1);
  line(x2, y1, x2, y2);
  line(x1, y1, x1, y2);
  pen_ = toPoint(x2, y2);
}

// The region is the 4-connected set of pixels around the seed that do not
// hold the border colour, bounded by the edges of the surface. Pixels that
// already hold the paint colour belong to it like any other, so the fill
// also crosses them. Spans are filled row by row from an explicit stack.
//
// A span is always a whole run of a row between border pixels (or the
// edges), so a run is visited entirely or not at all and one bit of it
// tells which. The runs are found with memchr and memrchr, which look at
// many pixels at a time: the fill costs little more than painting.
void GraphicsSurface::floodFill(int x, int y, int paint, int border) {
  pen_ = toPoint(x, y);
  const auto paintIndex = static_cast<std::uint8_t>(paint & 0x0F);
  const auto borderIndex = static_cast<std::uint8_t>(border & 0x0F);
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  if (pixel(x, y) == borderIndex) return;

  constexpr int kWords = (kWidth + 63) / 64;
  std::vector<std::uint64_t> visited(static_cast<std::size_t>(kWords) * kHeight, 0);
  auto isVisited = [&](int px, int py) {
    return ((visited[static_cast<std::size_t>(py) * kWords + px / 64] >> (px % 64)) & 1) != 0;
  };
  // The words of row `py` that hold left .. right, and the bits of that
  // span in the first and the last of them; the words between are whole.
  struct SpanWords {
    std::uint64_t* words;
    int first, last;
    std::uint64_t head, tail;
  };
  auto spanWords = [&](int py, int left, int right) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    SpanWords span{visited.data() + static_cast<std::size_t>(py) * kWords, left / 64, right / 64,
                   kAll << (left % 64), kAll >> (63 - right % 64)};
    if (span.first == span.last) span.head = span.tail = span.head & span.tail;
    return span;
  };
  auto markVisited = [&](int py, int left, int right) {
    const SpanWords span = spanWords(py, left, right);
    span.words[span.first] |= span.head;
    for (int word = span.first + 1; word < span.last; ++word) span.words[word] = ~std::uint64_t{0};
    span.words[span.last] |= span.tail;
  };
  auto allVisited = [&](int py, int left, int right) {
    const SpanWords span = spanWords(py, left, right);
    if ((span.words[span.first] & span.head) != span.head) return false;
    for (int word = span.first + 1; word < span.last; ++word) {
      if (span.words[word] != ~std::uint64_t{0}) return false;
    }
    return (span.words[span.last] & span.tail) == span.tail;
  };
  // The first border pixel of `row` in from .. to - 1; `to` when there is none.
  auto nextBorder = [&](const std::uint8_t* row, int from, int to) {
    if (from >= to) return to;
    const void* hit = std::memchr(row + from, borderIndex, static_cast<std::size_t>(to - from));
    return hit != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(hit) - row) : to;
  };
  // The last border pixel of `row` before `to`; -1 when there is none.
  auto previousBorder = [&](const std::uint8_t* row, int to) {
    const void* hit = ::memrchr(row, borderIndex, static_cast<std::size_t>(to));
    return hit != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(hit) - row) : -1;
  };

  std::uint8_t* const base = pixels_.data();
  // A seed is an open pixel and how far its row is known to be open from
  // it. Where the paint is not the border, painting makes no border pixel,
  // so what was open stays open until its span is painted, and the span's
  // end need not be looked for there again.
  struct Seed {
    int x, y, openTo;
  };
  const bool paintMakesBorder = paintIndex == borderIndex;
  std::vector<Seed> seeds{{x, y, x}};
  while (!seeds.empty()) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    const int sx = seed.x;
    const int sy = seed.y;
    // A seed is an open pixel when it is pushed; only a visit paints, so an
    // unvisited seed is still open (even when paint and border agree).
    if (isVisited(sx, sy)) continue;
    std::uint8_t* row = base + static_cast<std::size_t>(sy) * kWidth;
    const int left = previousBorder(row, sx) + 1;
    const int right = nextBorder(row, (paintMakesBorder ? sx : seed.openTo) + 1, kWidth) - 1;
    markVisited(sy, left, right);
    std::memset(row + left, paintIndex, static_cast<std::size_t>(right - left + 1));
    // One seed per run of open pixels in the rows above and below the span.
    for (int ny : {sy - 1, sy + 1}) {
      // A row already visited all along the span has no run left to seed.
      if (ny < 0 || ny >= kHeight || allVisited(ny, left, right)) continue;
      const std::uint8_t* next = base + static_cast<std::size_t>(ny) * kWidth;
      for (int px = left; px <= right;) {
        if (next[px] == borderIndex) {
          ++px;
          continue;
        }
        const int end = nextBorder(next, px + 1, right + 1);
        if (!isVisited(px, ny)) seeds.push_back(Seed{px, ny, end - 1});
        px = end + 1;
      }
    }
  }
}

// The midpoint method in integers: one octant is walked from (0, radius)
// and mirrored into the other seven. Radius 0 sets the centre alone.
bool GraphicsSurface::drawCircle(int x, int y, int radius) {
  if (radius < 0) return false;
  pen_ = toPoint(x, y);
  const Wide cx = x;
  const Wide cy = y;
  Wide a = 0;
  Wide b = radius;
  Wide d = 1 - b;
  auto put = [&](Wide px, Wide py) {
    if (px >= 0 && px < kWidth && py >= 0 && py < kHeight) set(static_cast<int>(px), static_cast<int>(py));
  };
  for (;;) {
    put(cx + a, cy + b);
    put(cx - a, cy + b);
    put(cx + a, cy - b);
    put(cx - a, cy - b);
    put(cx + b, cy + a);
    put(cx - b, cy + a);
    put(cx + b, cy - a);
    put(cx - b, cy - a);
    if (a >= b) break;
    if (d >= 0) {
      d += 2 - 2 * b;
      --b;
    }
    d += 2 * a + 3;
    ++a;
  }
  return true;
}

// Turtle strings, as read here:
//
//   turtle-string := move*
//   move          := direction digit*
//   direction     := "U" | "D" | "L" | "R" | "E" | "F" | "G" | "H"
//   digit         := "0" .. "9"
//
// Upper-case letters only, and no blanks or separators: any other character
// where a move begins (a lower-case letter, a blank, a sign) ends the
// reading with false. A move without digits goes 1 pixel; "U0" sets the
// pen's own pixel. The empty string is no moves at all and is accepted.
// Distances saturate at 65535, which already carries the pen from one end
// of its coordinate range to the other.
bool GraphicsSurface::drawTurtle(std::string_view moves) {
  constexpr Wide kMaxDistance = 65535;
  std::size_t at = 0;
  while (at < moves.size()) {
    int ux = 0;
    int uy = 0;
    switch (moves[at]) {
      case 'U': uy = -1; break;
      case 'D': uy = 1; break;
      case 'L': ux = -1; break;
      case 'R': ux = 1; break;
      case 'E': ux = 1; uy = -1; break;
      case 'F': ux = 1; uy = 1; break;
      case 'G': ux = -1; uy = 1; break;
      case 'H': ux = -1; uy = -1; break;
      default: return false;
    }
    ++at;
    Wide n = 1;
    if (at < moves.size() && moves[at] >= '0' && moves[at] <= '9') {
      n = 0;
      for (; at < moves.size() && moves[at] >= '0' && moves[at] <= '9'; ++at) {
        n = std::min(kMaxDistance, n * 10 + (moves[at] - '0'));
      }
    }
    // The stroke runs to its true end, which an int always holds (the pen
    // is 16-bit, the distance at most 65535); only the pen is held to its
    // range afterwards.
    const Wide ex = pen_.x + ux * n;
    const Wide ey = pen_.y + uy * n;
    line(pen_.x, pen_.y, static_cast<int>(ex), static_cast<int>(ey));
    const Point end = toPoint(ex, ey);
    pen_ = end;
  }
  return true;
}

// The cell covers x = 8(column - 1) .. 8 column - 1, y = 16(row - 1) .. 16 row - 1.
void GraphicsSurface::drawCharacter(int row, int column, std::uint8_t code, const Font8x16& font) {
  const Wide left = (Wide{column} - 1) * Font8x16::kWidth;
  const Wide top = (Wide{row} - 1) * Font8x16::kHeight;
  if constexpr (std::endian::native == std::endian::little) {
    if (row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns) {
      // A cell on the surface: each glyph row is its 8 pixels at once, the
      // set bits in the foreground colour and the others 0.
      const std::uint64_t colour = std::uint64_t{0x0101010101010101} * static_cast<std::uint8_t>(foreground_);
      std::uint8_t* line = pixels_.data() + static_cast<std::size_t>(top) * kWidth + static_cast<std::size_t>(left);
      for (int gy = 0; gy < Font8x16::kHeight; ++gy, line += kWidth) {
        const std::uint64_t eight = kGlyphRowMasks[font.row(code, gy)] & colour;
        std::memcpy(line, &eight, sizeof eight);
      }
      return;
    }
  }
  for (int gy = 0; gy < Font8x16::kHeight; ++gy) {
    const Wide py = top + gy;
    if (py < 0 || py >= kHeight) continue;
    for (int gx = 0; gx < Font8x16::kWidth; ++gx) {
      const Wide px = left + gx;
      if (px < 0 || px >= kWidth) continue;
      pixels_[static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)] =
          font.pixel(code, gx, gy) ? static_cast<std::uint8_t>(foreground_) : std::uint8_t{0};
    }
  }
}

// Rows outside 1 .. 30 are left out of the band; an empty band does nothing.
void GraphicsSurface::scrollTextRows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kTextRows);
  if (top > bottom) return;
  constexpr std::size_t kBand = static_cast<std::size_t>(Font8x16::kHeight) * kWidth;
  auto bandStart = [&](int row) { return pixels_.begin() + static_cast<std::ptrdiff_t>((row - 1) * kBand); };
  std::copy(bandStart(top + 1), bandStart(bottom + 1), bandStart(top));
  std::fill(bandStart(bottom), bandStart(bottom + 1), std::uint8_t{0});
}

}  // namespace quarlent
