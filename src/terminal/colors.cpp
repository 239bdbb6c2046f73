#include "terminal/colors.h"

#include <cassert>

namespace quarlent {
namespace {

// Screen colour order (blue, green, cyan, red, ...) against the ANSI order
// (red, green, yellow, blue, ...): blue and red, cyan and brown swap.
constexpr std::array<int, 16> kScreenToAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The customary values of the first 16 xterm colours.
constexpr std::array<Rgb, 16> kXtermBase = {{
    {0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
    {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
    {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

constexpr int kDirectColors = 1 << 24;
// Direct colour numbers below 8 are the ANSI colours in terminfo's
// "-direct" entries.
constexpr int kDirectBlack = 0x000100;

constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int squaredDistance(Rgb a, Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

ColorDepth colorDepthFor(int colors) {
  if (colors >= kDirectColors) return ColorDepth::kDirect;
  if (colors >= 256) return ColorDepth::k256;
  if (colors >= 16) return ColorDepth::k16;
  if (colors >= 8) return ColorDepth::k8;
  return ColorDepth::kNone;
}

Rgb xterm256Color(int index) {
  assert(index >= 0 && index < 256);
  if (index < 16) return kXtermBase[index];
  if (index < 232) {
    const int cube = index - 16;
    return Rgb{kCubeLevels[cube / 36], kCubeLevels[(cube / 6) % 6], kCubeLevels[cube % 6]};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return Rgb{grey, grey, grey};
}

int nearestXterm256(Rgb rgb) {
  int best = 16;
  int bestDistance = squaredDistance(rgb, xterm256Color(16));
  for (int index = 17; index < 256; ++index) {
    const int distance = squaredDistance(rgb, xterm256Color(index));
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

int directColorFor(int screenColor) {
  assert(screenColor >= 0 && screenColor < 16);
  const Rgb rgb = kPalette[screenColor];
  const int number = rgb.r << 16 | rgb.g << 8 | rgb.b;
  return number < 8 ? kDirectBlack : number;
}

int ansiColorFor(int screenColor) {
  assert(screenColor >= 0 && screenColor < 16);
  return kScreenToAnsi[screenColor];
}

TerminalColor terminalColorFor(int fg, int bg, ColorDepth depth) {
  assert(fg >= 0 && fg < 16 && bg >= 0 && bg < 16);
  switch (depth) {
    case ColorDepth::kDirect:
      return TerminalColor{directColorFor(fg), directColorFor(bg), false, false};
    case ColorDepth::k256: {
      static const auto table = [] {
        std::array<int, 16> t{};
        for (int i = 0; i < 16; ++i) t[i] = nearestXterm256(kPalette[i]);
        return t;
      }();
      return TerminalColor{table[fg], table[bg], false, false};
    }
    case ColorDepth::k16:
      return TerminalColor{ansiColorFor(fg), ansiColorFor(bg), false, false};
    case ColorDepth::k8:
      return TerminalColor{ansiColorFor(fg) & 7, ansiColorFor(bg) & 7, fg >= 8, false};
    case ColorDepth::kNone:
      break;
  }
  return TerminalColor{-1, -1, fg >= 8, bg != 0};
}

}  // namespace quarlent
