#pragma once
// The 16 screen colours in a terminal's own colour numbers, so that the
// screens look like their palette whatever theme the terminal has.
//
// - Direct colour (red, green, blue in the colour number, as terminfo's
//   "-direct" entries take it): the palette exactly. Only black is not sent
//   as 0, which those entries turn into the theme's ANSI black, but as
//   green 1 of 255.
// - 256 colours: the nearest of the fixed colours 16..255 (the 6 x 6 x 6
//   cube and the grey ramp), which themes do not change; colours 0..15 are
//   the theme's and are never used.
// - 16 colours: the ANSI colours, whose order differs from the screen's
//   (screen 1 blue is ANSI 4, screen 4 red is ANSI 1, and so on).
// - 8 colours: ANSI 0..7; a bright foreground is the dark one in bold.
// - No colours: bold for a bright foreground, reverse video on a coloured
//   background.
#include <array>
#include <cstdint>

#include "graphics/palette.h"

namespace quarlent {

enum class ColorDepth { kNone, k8, k16, k256, kDirect };

// The depth to use on a terminal that reports `colors` colours (ncurses'
// COLORS; 0 or less when it has none; 2^24 for direct colour).
ColorDepth colorDepthFor(int colors);

// Colour `index` 0..255 of the xterm 256-colour palette as red/green/blue.
// Entries 0..15 are the customary defaults; themes change those.
Rgb xterm256Color(int index);

// The fixed xterm colour (16..255) nearest to `rgb` by squared distance in
// red/green/blue; the lower index on a tie.
int nearestXterm256(Rgb rgb);

// The ANSI colour number 0..15 of screen colour 0..15.
int ansiColorFor(int screenColor);

// The direct colour number of screen colour 0..15.
int directColorFor(int screenColor);

struct TerminalColor {
  int fg = -1;  // terminal colour number; -1 with ColorDepth::kNone
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  constexpr bool operator==(const TerminalColor&) const = default;
};

// How a cell with screen colours `fg` (0..15) on `bg` (0..15) is shown.
// With 8 colours a bright background shows as its dark one.
TerminalColor terminalColorFor(int fg, int bg, ColorDepth depth);

}  // namespace quarlent
