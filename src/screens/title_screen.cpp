#include "screens/title_screen.h"

#include <cstdint>
#include <string>

#include "console/text_console.h"

namespace quarlent {

namespace {

// ---- Texts (each exactly as wide as the area it fills) --------------------

constexpr const char* kTitleBand =
    "                         TALMERIC                                               ";
constexpr const char* kNameLine = "    TRANSISTOR PHASE SHIFT OSCILLATOR    ";
constexpr const char* kRangeLine = "   DESIGN CALCULATOR  0.1 Hz TO 10 MHz   ";
constexpr const char* kDescription[] = {
    "       This program computes the values  ",
    " of the components required to build a   ",
    " phase shift oscillator with a transistor",
    " as the active device.  This design      ",
    " produces a circuit with a fixed output  ",
    " of 1 volt(rms), uses a single 12 volt   ",
    " supply rail, and can be designed for up ",
    " to 10 mhz. Due to the sensitivity of    ",
    " the phase shift network all resistors   ",
    " are 1% tolorence.                       ",
};
constexpr const char* kContinuePrompt =
    "                            Press <ENTER> to continue.                          ";

// ---- Box drawing (code page 437 double lines) -----------------------------

constexpr std::uint8_t kTopLeft = 201;
constexpr std::uint8_t kTopRight = 187;
constexpr std::uint8_t kSide = 186;
constexpr std::uint8_t kBottomLeft = 200;
constexpr std::uint8_t kBottomRight = 188;
constexpr std::uint8_t kEdge = 205;

constexpr int kBoxLeft = 20;
constexpr int kBoxRight = 62;
constexpr int kBoxInside = kBoxRight - kBoxLeft - 1;  // 41 columns

void printAt(TextConsole& console, int row, int column, const std::string& text) {
  console.moveCursor(row, column);
  console.printText(text);
}

std::string edge() { return TextConsole::repeatChar(kBoxInside, kEdge); }
std::string one(std::uint8_t code) { return TextConsole::repeatChar(1, code); }

void drawSides(TextConsole& console, int firstRow, int lastRow) {
  for (int row = firstRow; row <= lastRow; ++row) {
    printAt(console, row, kBoxLeft, one(kSide));
    printAt(console, row, kBoxRight, one(kSide));
  }
}

// The shadow lies one row below and two columns right of its box: a
// two-column strip beside the box below its top edge, and a strip under
// its bottom edge.
void drawShadow(TextConsole& console, int top, int bottom) {
  for (int row = top + 1; row <= bottom; ++row) printAt(console, row, kBoxRight + 1, std::string(2, ' '));
  printAt(console, bottom + 1, kBoxLeft + 2, std::string(kBoxInside + 2, ' '));
}

}  // namespace

void showTitleScreen(TextConsole& console) {
  console.setColors(15, 1);
  printAt(console, 2, 1, kTitleBand);
  printAt(console, 6, 21, kNameLine);
  printAt(console, 7, 21, kRangeLine);

  console.setColors(14, 9);
  printAt(console, 5, kBoxLeft + 1, edge());
  printAt(console, 5, kBoxLeft, one(kTopLeft));
  printAt(console, 5, kBoxRight, one(kTopRight));
  drawSides(console, 6, 7);
  printAt(console, 8, kBoxLeft + 1, edge());
  printAt(console, 8, kBoxLeft, one(kBottomLeft));
  printAt(console, 8, kBoxRight, one(kBottomRight));

  printAt(console, 11, kBoxLeft + 1, edge());
  printAt(console, 11, kBoxLeft, one(kTopLeft));
  printAt(console, 11, kBoxRight, one(kTopRight));
  drawSides(console, 12, 21);
  printAt(console, 22, kBoxLeft, one(kBottomLeft));
  printAt(console, 22, kBoxRight, one(kBottomRight));
  printAt(console, 22, kBoxLeft + 1, edge());

  console.setColors(0, 0);
  drawShadow(console, 5, 8);
  drawShadow(console, 11, 22);

  console.setColors(15, 1);
  int row = 12;
  for (const char* line : kDescription) printAt(console, row++, 21, line);

  // The line end on the last row scrolls rows 1 to 24 up by one: everything
  // above ends one row higher and row 24 becomes a white-on-blue band.
  printAt(console, 25, 1, kContinuePrompt);

  console.moveCursor(25, 55);
  console.readLine("");
}

void startUp(TextConsole& console) {
  console.clearScreen();
  console.setColors(1, 3);
  console.clearScreen();
  showTitleScreen(console);
}

}  // namespace quarlent
