#include "terminal/colors.h"

#include <gtest/gtest.h>

#include <string>

namespace quarlent {
namespace {

int squared(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

struct ScreenColorCase {
  const char* name;
  int screen;
  int xterm256;    // nearest fixed colour
  int ansi16;      // 16-colour terminals
  int ansi8;       // 8-colour terminals
  bool bold8;      // bright foreground through bold
};

// The xterm indexes worked out from the cube levels 0, 95, 135, 175, 215,
// 255 and the grey ramp 8, 18, ..., 238.
constexpr ScreenColorCase kScreenColors[] = {
    {"black", 0, 16, 0, 0, false},           {"blue", 1, 19, 4, 4, false},
    {"green", 2, 34, 2, 2, false},           {"cyan", 3, 37, 6, 6, false},
    {"red", 4, 124, 1, 1, false},            {"magenta", 5, 127, 5, 5, false},
    {"brown", 6, 130, 3, 3, false},          {"light grey", 7, 248, 7, 7, false},
    {"dark grey", 8, 240, 8, 0, true},       {"light blue", 9, 63, 12, 4, true},
    {"light green", 10, 83, 10, 2, true},    {"light cyan", 11, 87, 14, 6, true},
    {"light red", 12, 203, 9, 1, true},      {"light magenta", 13, 207, 13, 5, true},
    {"yellow", 14, 227, 11, 3, true},        {"bright white", 15, 231, 15, 7, true},
};

TEST(TerminalColors, EachScreenColourAtEveryDepth) {
  for (const ScreenColorCase& c : kScreenColors) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearestXterm256(kPalette[c.screen]), c.xterm256);
    EXPECT_EQ(terminalColorFor(c.screen, 0, ColorDepth::k256), (TerminalColor{c.xterm256, 16, false, false}));
    EXPECT_EQ(terminalColorFor(c.screen, 0, ColorDepth::k16), (TerminalColor{c.ansi16, 0, false, false}));
    EXPECT_EQ(terminalColorFor(c.screen, 0, ColorDepth::k8), (TerminalColor{c.ansi8, 0, c.bold8, false}));
    // As a background too; with 8 colours a bright one shows dark.
    EXPECT_EQ(terminalColorFor(7, c.screen, ColorDepth::k256).bg, c.xterm256);
    EXPECT_EQ(terminalColorFor(7, c.screen, ColorDepth::k16).bg, c.ansi16);
    EXPECT_EQ(terminalColorFor(7, c.screen, ColorDepth::k8).bg, c.ansi8);
    EXPECT_FALSE(terminalColorFor(7, c.screen, ColorDepth::k8).bold);
  }
}

TEST(TerminalColors, DirectColourIsThePaletteExactly) {
  for (int screen = 0; screen < 16; ++screen) {
    SCOPED_TRACE("screen colour " + std::to_string(screen));
    const TerminalColor colour = terminalColorFor(screen, 7, ColorDepth::kDirect);
    const Rgb sent{static_cast<std::uint8_t>(colour.fg >> 16), static_cast<std::uint8_t>(colour.fg >> 8),
                   static_cast<std::uint8_t>(colour.fg)};
    ASSERT_GE(colour.fg, 8) << "numbers below 8 are the theme's ANSI colours";
    if (screen == 0) {
      EXPECT_LE(squared(sent, kPalette[0]), 1) << "black, a step of green away from 0";
    } else {
      EXPECT_EQ(squared(sent, kPalette[screen]), 0);
    }
    EXPECT_EQ(colour.bg, 0xAAAAAA);
    EXPECT_FALSE(colour.bold || colour.reverse);
  }
}

TEST(TerminalColors, FixedColourLooksLikeItsScreenColourAndNoOther) {
  for (int screen = 0; screen < 16; ++screen) {
    SCOPED_TRACE("screen colour " + std::to_string(screen));
    const int chosen = terminalColorFor(screen, 0, ColorDepth::k256).fg;
    ASSERT_GE(chosen, 16) << "colours 0..15 follow the user's theme";
    const Rgb shown = xterm256Color(chosen);
    for (int other = 0; other < 16; ++other) {
      if (other != screen) {
        EXPECT_LT(squared(shown, kPalette[screen]), squared(shown, kPalette[other])) << other;
      }
    }
    // Nothing among the fixed colours is nearer.
    for (int index = 16; index < 256; ++index) {
      EXPECT_GE(squared(xterm256Color(index), kPalette[screen]), squared(shown, kPalette[screen])) << index;
    }
  }
}

TEST(TerminalColors, XtermPaletteEntries) {
  struct Case {
    int index;
    Rgb rgb;
  };
  const Case cases[] = {{16, {0, 0, 0}},      {19, {0, 0, 175}},     {130, {175, 95, 0}},
                        {196, {255, 0, 0}},   {231, {255, 255, 255}}, {232, {8, 8, 8}},
                        {248, {168, 168, 168}}, {255, {238, 238, 238}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Rgb got = xterm256Color(c.index);
    EXPECT_EQ(got.r, c.rgb.r);
    EXPECT_EQ(got.g, c.rgb.g);
    EXPECT_EQ(got.b, c.rgb.b);
  }
}

TEST(TerminalColors, WithoutColoursBoldAndReverse) {
  EXPECT_EQ(terminalColorFor(7, 0, ColorDepth::kNone), (TerminalColor{-1, -1, false, false}));
  EXPECT_EQ(terminalColorFor(15, 1, ColorDepth::kNone), (TerminalColor{-1, -1, true, true}));
  EXPECT_EQ(terminalColorFor(1, 3, ColorDepth::kNone), (TerminalColor{-1, -1, false, true}));
}

TEST(TerminalColors, DepthFromTheTerminalsColourCount) {
  struct Case {
    int colors;
    ColorDepth depth;
  };
  const Case cases[] = {{-1, ColorDepth::kNone}, {0, ColorDepth::kNone}, {2, ColorDepth::kNone},
                        {8, ColorDepth::k8},     {16, ColorDepth::k16},  {88, ColorDepth::k16},
                        {256, ColorDepth::k256}, {(1 << 24) - 1, ColorDepth::k256},
                        {1 << 24, ColorDepth::kDirect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    EXPECT_EQ(colorDepthFor(c.colors), c.depth);
  }
}

}  // namespace
}  // namespace quarlent
