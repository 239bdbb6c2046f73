#pragma once
// A graphics screen like the one the program shows at its results: a blue
// field in a white frame, a black panel box with a divider, a transistor
// with leads, resistor zigzags, capacitor plates, ground marks, terminal
// rings, labels printed on the field and a column of values in the panel.
// The pictures of the terminal tests are made from it.
#include <memory>

#include "console/headless_device.h"
#include "console/text_console.h"

namespace quarlent::test {

// A font whose glyphs are busy and differ from code to code, so that
// printed cells have many pixels of both colours.
Font8x16 patternFont();

// A console already in the graphics mode.
struct GraphicsConsole {
  HeadlessDevice device;
  TextConsole console{device, patternFont()};
  GraphicsConsole() { console.setScreenMode(ScreenMode::kGraphics); }
};

// Draws the results-like screen on `console` (in the graphics mode), with
// an NPN transistor or a PNP one.
void drawResultsScene(TextConsole& console, bool pnp = false);

// The transistor's emitter: its lead from the base bar at (190, 180) down to
// (205, 225), and the arrow, at the lead's outer end pointing out (NPN) or
// at its inner end pointing in (PNP), as the schematic draws them.
void drawEmitter(TextConsole& console, bool pnp);

// Every pixel a colour 0..15 drawn at random from `seed`: the worst case for
// any run-length or deflate coding, and every colour next to every other.
void fillWithNoise(GraphicsSurface& surface, unsigned seed);

// The results-like screen as a surface of its own.
GraphicsSurface resultsSurface();

// A surface of noise from `seed`.
GraphicsSurface noiseSurface(unsigned seed);

}  // namespace quarlent::test
