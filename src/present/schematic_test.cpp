/*
 * Compares the drawn schematic, pixel by pixel and cell by cell, with a picture rebuilt from
 * absolute coordinates. drawSchematic works with relative turtle moves, whereas ExpectedPicture
 * sets pixels between known end points, so a wrong move length shows up as a mismatch. The Drawn
 * fixture runs the real drawing for one polarity, and the tests read its surface and text cells.
 * Further tests pin single facts of the picture, the effect of polarity and the abort flag. A
 * deliberate change to the drawing has to be made here as well.
 */
#include "present/schematic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_surface.h"
#include "present/present_test_support.h"

namespace quarlent {
namespace {

using testing::cellText;
using testing::realFont;
using testing::Screen;

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kBlue = 1;
constexpr std::uint8_t kWhite = 15;

constexpr int kWidth = GraphicsSurface::kWidth;
constexpr int kHeight = GraphicsSurface::kHeight;

using Pixel = std::pair<int, int>;

// Position in text cells counted from 1; ExpectedPicture::print turns it into pixels.
struct Label {
  int row;
  int column;
  std::string text;
};

// A separate copy of the label list in the drawing code, so moving or renaming a label means
// editing both. Only the two supply texts depend on polarity.
std::vector<Label> labels(bool pnp) {
  const std::string supply = pnp ? "-Vcc" : "+Vcc";
  return {{16, 28, "RES"}, {23, 28, "RE"}, {23, 36, "C1"}, {3, 28, supply}, {3, 11, supply}, {6, 23, "RC"},
          {12, 30, "Q1"},  {13, 40, "R3"}, {13, 50, "R4"}, {8, 32, "C3"},   {8, 43, "C4"},   {8, 53, "C5"},
          {4, 49, "Out"},  {3, 41, "C2"},  {7, 10, "R1"},  {15, 10, "R2"}};
}

// The arrow's pixels, by polarity, written out point by point.
std::set<Pixel> arrowPixels(bool pnp) {
  // Holds only what the arrow step draws. Pixels of the emitter stroke itself, such as (204, 194),
  // belong to circuit() and are left out.
  if (pnp) return {{190, 180}, {191, 180}, {192, 180}, {193, 180}, {194, 180}};
  return {{205, 195}, {205, 194}, {205, 193}, {205, 192}, {205, 191}, {205, 190}, {204, 195}, {203, 195},
          {202, 195}, {201, 195}, {200, 195}, {204, 193}, {204, 192}, {203, 194}, {202, 194}};
}

// ---- The expected picture ---------------------------------------------------

// The schematic rebuilt from absolute geometry: every stroke as a line
// between its two end points, every zigzag from the triangle wave it
// follows, circles from their pixel offsets. It shares nothing with the
// drawing code but the font and Q1's circle.
class ExpectedPicture {
 public:
  // The background has to come first because its fills overwrite whatever is there. Labels come
  // last because they paint whole cells, black pixels included.
  explicit ExpectedPicture(bool pnp) : pixels_(kWidth * kHeight, kBlack) {
    background();
    circuit();
    for (const Pixel& p : arrowPixels(pnp)) set(p.first, p.second);
    rings();
    for (const Label& label : labels(pnp)) print(label);
  }

  std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }

 private:
  void set(int x, int y, std::uint8_t colour = kWhite) { pixels_[static_cast<std::size_t>(y * kWidth + x)] = colour; }

  // Horizontal, vertical or 45 degrees, both ends included.
  void line(int x0, int y0, int x1, int y1) {
    // The signs give a step of -1, 0 or 1 on each axis, and the longer side gives the count. From
    // (204, 140) to (284, 60) that is 80 steps of (+1, -1). Any other slope would miss its end
    // point.
    const int dx = (x1 > x0) - (x1 < x0);
    const int dy = (y1 > y0) - (y1 < y0);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) set(x0 + i * dx, y0 + i * dy);
  }

  // 60 pixels along the lead from (x, y0), up (direction -1) or down (+1):
  // a triangle wave of amplitude 5 that starts on the lead and heads right.
  void zigzag(int x, int y0, int direction) {
    // Starting at phase 5 puts t = 0 on the lead. The swing is +5 at t = 5, 0 at 10, -5 at 15 and
    // 0 again at 20, so after three periods, at t = 60, it ends on the lead.
    for (int t = 0; t <= 60; ++t) {
      const int phase = (t + 5) % 20;
      const int swing = phase < 10 ? phase - 5 : 15 - phase;
      set(x + swing, y0 + direction * t);
    }
  }

  void ground(int x, int y) {
    // The offsets reach equally far to both sides, which gives odd widths of 21, 15 and 9 pixels
    // with x in the middle.
    line(x - 10, y, x + 10, y);
    line(x - 7, y + 5, x + 7, y + 5);
    line(x - 4, y + 10, x + 4, y + 10);
  }

  // Takes the upper end of the left plate; a wire at y + 10 meets the middle of both plates.
  void plates(int x, int y) {
    line(x, y, x, y + 20);
    line(x + 5, y, x + 5, y + 20);
  }

  // Both corners are included, so the callers pass the area just inside an outline, one pixel in
  // from it on each side.
  void fill(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) set(x, y, colour);
    }
  }

  void outline(int x0, int y0, int x1, int y1) {
    line(x0, y0, x1, y0);
    line(x0, y1, x1, y1);
    line(x0, y0, x0, y1);
    line(x1, y0, x1, y1);
  }

  void background() {
    // Blue first covers the panel area too; the black fill then replaces it there. The divider
    // shares its end pixels with the top and bottom edges of the panel box.
    fill(2, 19, 637, 462, kBlue);
    outline(1, 18, 638, 463);
    fill(486, 26, 629, 309, kBlack);
    outline(485, 25, 630, 310);
    line(535, 25, 535, 310);
  }

  void circuit() {
    // The circle comes from the real drawCircle on a surface of its own, so this test checks where
    // Q1 sits, not the shape of the circle. Only white pixels are copied, which keeps the blue
    // around them, and the window leaves 5 pixels of margin around the radius of 20.
    GraphicsSurface body;
    body.reset();
    body.drawCircle(200, 175, 20);
    for (int y = 150; y <= 200; ++y) {
      for (int x = 175; x <= 225; ++x) {
        if (body.pixel(x, y) == kWhite) set(x, y);
      }
    }
    line(190, 165, 190, 185);  // base bar
    // Runs left from 190 by 140 pixels to x = 50, where the feedback return ends as well.
    line(190, 175, 50, 175);   // base lead
    line(100, 175, 100, 145);  // R1
    zigzag(100, 145, -1);
    line(100, 85, 100, 55);
    line(100, 175, 100, 205);  // R2
    zigzag(100, 205, +1);
    line(100, 265, 100, 295);
    ground(100, 295);
    // Traces the moves E15, U30, zigzag, U29: (205, 155), then y = 125, 65 and 36. The ring
    // centred on y = 33 has its lowest pixel at 36, so lead and ring share it.
    line(190, 170, 205, 155);  // collector and RC
    line(205, 155, 205, 125);
    zigzag(205, 125, -1);
    line(205, 65, 205, 36);
    // Starts at x = 204, one pixel left of the lead, and ends at 254, right beside the plate at
    // 255.
    line(204, 140, 254, 140);  // to C3
    line(204, 140, 284, 60);   // to C2
    line(284, 60, 324, 60);
    plates(324, 50);
    line(329, 60, 369, 60);
    plates(255, 130);
    line(260, 140, 340, 140);
    line(300, 140, 300, 170);  // R3
    zigzag(300, 170, +1);
    line(300, 230, 300, 260);
    ground(300, 260);
    plates(340, 130);
    line(345, 140, 425, 140);
    line(385, 140, 385, 170);  // R4
    zigzag(385, 170, +1);
    line(385, 230, 385, 260);
    ground(385, 260);
    plates(425, 130);
    // Each end point follows from the return's moves: 430 + 40 = 470, 140 + 300 = 440, 470 - 420 =
    // 50 and 440 - 265 = 175.
    line(430, 140, 470, 140);  // feedback return
    line(470, 140, 470, 440);
    line(470, 440, 50, 440);
    line(50, 440, 50, 175);
    // The emitter stroke ends at (205, 195); 30 pixels of lead, the 60 of the zigzag and 30 more
    // reach y = 315, where RE's own lead begins.
    line(190, 180, 205, 195);  // emitter and RES
    line(205, 195, 205, 225);
    zigzag(205, 225, +1);
    line(205, 285, 205, 315);
    line(204, 305, 264, 305);  // to C1
    line(264, 305, 264, 355);
    line(255, 355, 275, 355);
    line(255, 360, 275, 360);
    line(265, 360, 265, 415);
    ground(265, 415);
    line(205, 315, 205, 325);  // RE
    zigzag(205, 325, +1);
    line(205, 385, 205, 415);
    ground(205, 415);
  }

  void rings() {
    // Offsets from the centre, which is itself in neither list. What lies beneath therefore stays
    // visible there: blue inside a terminal ring, the white lead under a junction dot.
    static const std::vector<Pixel> kRadius2 = {{0, 2},  {0, -2}, {2, 0},  {-2, 0}, {1, 2},  {-1, 2},
                                                 {1, -2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};
    static const std::vector<Pixel> kRadius3 = {{0, 3},  {0, -3},  {3, 0},  {-3, 0}, {1, 3},  {-1, 3},
                                                 {1, -3}, {-1, -3}, {3, 1},  {3, -1}, {-3, 1}, {-3, -1},
                                                 {2, 2},  {2, -2},  {-2, 2}, {-2, -2}};
    for (Pixel centre : std::vector<Pixel>{{100, 51}, {205, 33}, {372, 60}}) {
      for (Pixel d : kRadius3) set(centre.first + d.first, centre.second + d.second);
    }
    for (Pixel centre : std::vector<Pixel>{{100, 175}, {205, 140}, {205, 305}, {300, 140}, {385, 140}}) {
      for (Pixel d : kRadius2) set(centre.first + d.first, centre.second + d.second);
    }
  }

  void print(const Label& label) {
    for (std::size_t i = 0; i < label.text.size(); ++i) {
      // A cell is 8 pixels wide and 16 high, so "RES" at row 16, column 28 starts at pixel (216,
      // 240). Unset font pixels are written as black, giving each label its black patch.
      const int left = 8 * (label.column - 1 + static_cast<int>(i));
      const int top = 16 * (label.row - 1);
      // The cast keeps character codes above 127 from turning negative where char is signed.
      const auto code = static_cast<std::uint8_t>(label.text[i]);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) set(left + x, top + y, realFont().pixel(code, x, y) ? kWhite : kBlack);
      }
    }
  }

  // Row by row, kWidth entries to a row, as at() and set() index it.
  std::vector<std::uint8_t> pixels_;
};

// ---- Fixtures -----------------------------------------------------------------

struct Drawn {
  // Polarity must be set before the call, since drawSchematic reads it while drawing.
  explicit Drawn(float polarity) {
    screen.state.inputs.polarity = polarity;
    drawSchematic(screen.console, screen.state);
  }
  std::uint8_t at(int x, int y) const { return screen.console.surface().pixel(x, y); }
  Screen screen;
};

struct PolarityCase {
  const char* name;
  float polarity;
  bool pnp;
};

// Only a value equal to 1 selects PNP. The 2 makes sure that the drawing does not treat every
// nonzero value as PNP.
const PolarityCase kPolarities[] = {
    {"NPN (0)", 0.0f, false},
    {"PNP (1)", 1.0f, true},
    {"NPN (any value but 1)", 2.0f, false},
};

// ---- Tests ----------------------------------------------------------------------

TEST(Schematic, MatchesTheDrawingListPixelForPixel) {
  for (const PolarityCase& c : kPolarities) {
    SCOPED_TRACE(c.name);
    const Drawn drawn(c.polarity);
    const ExpectedPicture expected(c.pnp);
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (drawn.at(x, y) == expected.at(x, y)) continue;
        // The count goes on for the whole picture, but only the first 10 pixels are reported, so
        // one shifted stroke does not flood the output.
        if (++mismatches <= 10) {
          // The casts print the colours as numbers; a std::uint8_t would be streamed as a
          // character.
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(drawn.at(x, y)) << ", expected "
                        << int(expected.at(x, y));
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Spells out facts with literal coordinates and without ExpectedPicture, so a mistake made in both
// the drawing and its rebuilt copy can still be caught.
TEST(Schematic, FixedFactsOfThePicture) {
  const Drawn drawn(0.0f);

  {
    SCOPED_TRACE("everything outside the frame is colour 0");
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // The frame spans x 1 to 638 and y 18 to 463. Text row 1 covers y 0 to 15, so the results
        // panel's heading lands above the frame.
        const bool outside = x == 0 || x == 639 || y <= 17 || y >= 464;
        if (outside) {
          ASSERT_EQ(drawn.at(x, y), kBlack) << x << ", " << y;
        }
      }
    }
  }
  {
    SCOPED_TRACE("inside the panel box only the divider is not black");
    for (int y = 26; y <= 309; ++y) {
      // Black up to the box's edges matters because the results panel later prints its rows into
      // this area.
      for (int x = 486; x <= 629; ++x) ASSERT_EQ(drawn.at(x, y), x == 535 ? kWhite : kBlack) << x << ", " << y;
    }
    EXPECT_EQ(drawn.at(535, 25), kWhite);
    EXPECT_EQ(drawn.at(535, 310), kWhite);
  }
  {
    SCOPED_TRACE("the frame's inside is blue next to the frame");
    EXPECT_EQ(drawn.at(1, 18), kWhite);
    EXPECT_EQ(drawn.at(638, 463), kWhite);
    EXPECT_EQ(drawn.at(2, 19), kBlue);
    EXPECT_EQ(drawn.at(637, 462), kBlue);
    // The box's sides lie at x = 485 and 630, so these two pixels are the first ones outside it.
    EXPECT_EQ(drawn.at(484, 100), kBlue);
    EXPECT_EQ(drawn.at(631, 100), kBlue);
  }
  {
    SCOPED_TRACE("base lead and feedback return meet at (50, 175) as a corner, without a dot");
    EXPECT_EQ(drawn.at(50, 175), kWhite);
    EXPECT_EQ(drawn.at(51, 175), kWhite);
    EXPECT_EQ(drawn.at(50, 176), kWhite);
    // Its neighbours must be blue: a base lead one pixel too long would colour (49, 175), and a
    // return one pixel too long (50, 174).
    for (Pixel p : std::vector<Pixel>{{49, 175}, {50, 174}, {49, 174}, {51, 174}, {49, 176}, {51, 176}}) {
      EXPECT_EQ(drawn.at(p.first, p.second), kBlue) << p.first << ", " << p.second;
    }
  }
  {
    SCOPED_TRACE("terminal rings leave their centres blue; junction dots sit on a lead");
    for (Pixel centre : std::vector<Pixel>{{100, 51}, {205, 33}, {372, 60}}) {
      EXPECT_EQ(drawn.at(centre.first, centre.second), kBlue) << centre.first << ", " << centre.second;
    }
    for (Pixel centre : std::vector<Pixel>{{100, 175}, {205, 140}, {205, 305}, {300, 140}, {385, 140}}) {
      EXPECT_EQ(drawn.at(centre.first, centre.second), kWhite) << centre.first << ", " << centre.second;
    }
    // This pixel comes from the ring alone, centre 51 plus radius 3; the lead's last pixel is at y
    // = 55.
    EXPECT_EQ(drawn.at(100, 54), kWhite) << "R1's lead stops just below its ring";
    EXPECT_EQ(drawn.at(205, 36), kWhite) << "the collector lead ends on its ring";
    EXPECT_EQ(drawn.at(205, 37), kWhite);
    EXPECT_EQ(drawn.at(369, 60), kWhite) << "the output lead ends on the ring";
    // The wire runs from 329 to 369, which is the ring's left edge at 372 - 3. One pixel more
    // would enter the ring and turn this one white.
    EXPECT_EQ(drawn.at(370, 60), kBlue);
  }
}

TEST(Schematic, LabelsArePrintedCellsInWhite) {
  for (const PolarityCase& c : kPolarities) {
    SCOPED_TRACE(c.name);
    const Drawn drawn(c.polarity);
    for (const Label& label : labels(c.pnp)) {
      SCOPED_TRACE(label.text);
      const int length = static_cast<int>(label.text.size());
      EXPECT_EQ(cellText(drawn.screen.console, label.row, label.column, length), label.text);
      for (int column = label.column; column < label.column + length; ++column) {
        // Looks at the text cells rather than the pixels, because a label must also be recorded as
        // printed text with its colour.
        const Cell& cell = drawn.screen.console.cell(label.row, column);
        EXPECT_TRUE(cell.printed) << "column " << column;
        EXPECT_EQ(cell.fg, kWhite) << "column " << column;
      }
      // The cell right after the label must be untouched, which catches a text that is longer than
      // expected.
      EXPECT_FALSE(drawn.screen.console.cell(label.row, label.column + length).printed);
    }
  }
}

TEST(Schematic, PolaritiesDifferOnlyInTheArrowAndTheSupplyLabels) {
  const Drawn npn(0.0f);
  const Drawn pnp(1.0f);
  const std::set<Pixel> npnArrow = arrowPixels(false);
  const std::set<Pixel> pnpArrow = arrowPixels(true);
  // The pixel areas of the two supply labels: row 3 covers y 32 to 47, and four characters from
  // column 11 or column 28 cover x 80 to 111 or 216 to 247.
  auto inSupplyLabel = [](int x, int y) {
    const bool row3 = y >= 32 && y <= 47;
    return row3 && ((x >= 80 && x <= 111) || (x >= 216 && x <= 247));
  };
  int arrowDifferences = 0;
  int labelDifferences = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (npn.at(x, y) == pnp.at(x, y)) continue;
      if (inSupplyLabel(x, y)) {
        ++labelDifferences;
      } else if (npnArrow.count({x, y}) || pnpArrow.count({x, y})) {
        // Either arrow may account for a difference, since a pixel that is white for one polarity
        // shows the background or another stroke for the other.
        ++arrowDifferences;
      } else {
        ADD_FAILURE() << "the pictures differ at (" << x << ", " << y << ")";
      }
    }
  }
  // Without these two checks the test would also pass if polarity had no effect at all.
  EXPECT_GT(arrowDifferences, 0);
  EXPECT_GT(labelDifferences, 0) << "\"-Vcc\" and \"+Vcc\" look the same";
}

TEST(Schematic, LeavesGraphicsModeWithWhiteForeground) {
  const Drawn drawn(0.0f);
  EXPECT_EQ(drawn.screen.console.mode(), ScreenMode::kGraphics);
  EXPECT_EQ(drawn.screen.console.foreground(), kWhite);
  // Both the console and the surface report a foreground colour, so both are checked; later
  // printing and drawing start from it.
  EXPECT_EQ(drawn.screen.console.surface().foreground(), kWhite);
}

TEST(Schematic, OnlyTheExactAbortFlagSkipsTheDrawing) {
  struct Case {
    const char* flag;
    bool skipped;
  };
  // The flag counts only on an exact match: lower case or a trailing blank must still lead to a
  // full drawing.
  const Case cases[] = {{"TRUE", true}, {"", false}, {"true", false}, {"TRUE ", false}, {"FALSE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("abort flag \"") + c.flag + "\"");
    Screen screen;
    // Puts recognisable text on a coloured text screen first, so that a stray clear, mode change
    // or print in the skipped case would be noticed.
    screen.console.setColors(15, 1);
    screen.console.clearScreen();
    screen.console.moveCursor(5, 10);
    screen.console.printText("entry screen");
    const std::uint64_t before = screen.console.generation();
    screen.state.abortFlag = c.flag;

    drawSchematic(screen.console, screen.state);

    if (c.skipped) {
      EXPECT_EQ(screen.console.mode(), ScreenMode::kText);
      EXPECT_EQ(screen.console.generation(), before) << "the screen changed";
      EXPECT_EQ(cellText(screen.console, 5, 10, 12), "entry screen");
    } else {
      EXPECT_EQ(screen.console.mode(), ScreenMode::kGraphics);
      // The top left corner of the frame, taken as the sign that the drawing really ran.
      EXPECT_EQ(screen.console.surface().pixel(1, 18), kWhite);
    }
  }
}

}  // namespace
}  // namespace quarlent
