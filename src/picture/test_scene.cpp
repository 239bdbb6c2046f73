#include "picture/test_scene.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>

namespace quarlent::test {

Font8x16 patternFont() {
  std::array<std::uint8_t, Font8x16::kFileSize> bytes{};
  for (int code = 0; code < 256; ++code) {
    // Blank top and bottom rows as in a real font, a pattern in between.
    for (int y = 2; y < 14; ++y) {
      bytes[code * Font8x16::kHeight + y] = static_cast<std::uint8_t>((code * 7 + y * 29) ^ (code >> 1));
    }
  }
  return Font8x16::fromBytes(bytes);
}

namespace {

void run(TextConsole& console, int x, int y, std::initializer_list<const char*> moves) {
  console.plotPoint(x, y);
  for (const char* move : moves) console.drawTurtle(move);
}

void risingZigzag(TextConsole& console) {
  for (const char* move : {"E5", "H10", "E10", "H10", "E10", "H10", "E5"}) console.drawTurtle(move);
}

void fallingZigzag(TextConsole& console) {
  for (const char* move : {"F5", "G10", "F10", "G10", "F10", "G10", "F5"}) console.drawTurtle(move);
}

void groundMark(TextConsole& console, int x, int y) {
  run(console, x - 10, y, {"R20"});
  run(console, x - 7, y + 5, {"R14"});
  run(console, x - 4, y + 10, {"R8"});
}

void platePair(TextConsole& console, int x, int y) {
  run(console, x, y, {"D20"});
  run(console, x + 5, y, {"D20"});
}

void label(TextConsole& console, int row, int column, const std::string& text, bool lineEnd = true) {
  console.moveCursor(row, column);
  console.printText(text, lineEnd);
}

}  // namespace

void drawEmitter(TextConsole& console, bool pnp) {
  run(console, 190, 180, {"F15", "D30"});
  if (pnp) {
    run(console, 190, 180, {"R4"});
    return;
  }
  run(console, 205, 195, {"U5"});
  run(console, 205, 195, {"L5"});
  for (const auto& [x, y] : {std::pair{204, 193}, std::pair{204, 192}, std::pair{203, 194}, std::pair{202, 194}}) {
    console.plotPoint(x, y);
  }
}

void drawResultsScene(TextConsole& console, bool pnp) {
  console.setForeground(15);
  console.drawBox(1, 18, 638, 463);
  console.floodFill(2, 19, 1, 15);
  console.drawBox(485, 25, 630, 310);
  console.floodFill(486, 26, 0, 15);
  run(console, 535, 25, {"D285"});

  console.drawCircle(200, 175, 20);
  run(console, 190, 165, {"D20"});
  drawEmitter(console, pnp);
  run(console, 190, 175, {"L140"});
  console.plotPoint(100, 175);
  console.drawTurtle("U30");
  risingZigzag(console);
  console.drawTurtle("U30");
  console.plotPoint(100, 175);
  console.drawTurtle("D30");
  fallingZigzag(console);
  console.drawTurtle("D30");
  groundMark(console, 100, 295);
  run(console, 204, 140, {"R50"});
  run(console, 204, 140, {"E80", "R40"});
  platePair(console, 324, 50);
  platePair(console, 255, 130);
  run(console, 260, 140, {"R80"});
  console.plotPoint(300, 140);
  console.drawTurtle("D30");
  fallingZigzag(console);
  console.drawTurtle("D30");
  groundMark(console, 300, 260);
  run(console, 430, 140, {"R40", "D300", "L420", "U265"});
  console.drawCircle(100, 51, 3);
  console.drawCircle(100, 175, 2);
  console.drawCircle(300, 140, 2);

  label(console, 3, 11, "+Vcc");
  label(console, 7, 10, "R1");
  label(console, 15, 10, "R2");
  label(console, 12, 30, "Q1");
  label(console, 8, 32, "C3");
  label(console, 13, 40, "R3");
  static const std::array<const char*, 17> kPanelLabels = {
      "Freq", "Load", "R1", "R2", "R3", "R4", "RC", "RES", "RE",
      "C1", "C2", "C3", "C4", "C5", "Vcc", "Out", "Q1"};
  for (std::size_t i = 0; i < kPanelLabels.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    label(console, row, 63, kPanelLabels[i]);
    label(console, row, 69, " 12.3 K");
  }
  // Without a line end: on row 29 that would scroll the picture.
  label(console, 29, 3, "Do another Y/N ", false);
}

void fillWithNoise(GraphicsSurface& surface, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> colour(0, 15);
  for (int y = 0; y < GraphicsSurface::kHeight; ++y) {
    for (int x = 0; x < GraphicsSurface::kWidth; ++x) {
      surface.setForeground(colour(random));
      surface.plotPoint(x, y);
    }
  }
}

GraphicsSurface resultsSurface() {
  GraphicsConsole g;
  drawResultsScene(g.console);
  return g.console.surface();
}

GraphicsSurface noiseSurface(unsigned seed) {
  GraphicsSurface surface;
  fillWithNoise(surface, seed);
  return surface;
}

}  // namespace quarlent::test
