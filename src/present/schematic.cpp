#include "present/schematic.h"

#include <initializer_list>
#include <string_view>

#include "console/text_console.h"
#include "design/design_state.h"

namespace quarlent {

namespace {

constexpr int kWhite = 15;
constexpr int kBlue = 1;
constexpr int kBlack = 0;

// A resistor drawn as a zigzag of 60 pixels along its lead, swinging 5
// pixels to the right of the lead first and ending back on it.
constexpr std::string_view kRisingZigzag[] = {"E5", "H10", "E10", "H10", "E10", "H10", "E5"};
constexpr std::string_view kFallingZigzag[] = {"F5", "G10", "F10", "G10", "F10", "G10", "F5"};

// The drawing vocabulary of the schematic, all in the foreground colour.
// Every stroke is a run: a point that sets the pen, then turtle strings that
// continue from wherever the previous one ended.
class Draftsman {
 public:
  explicit Draftsman(TextConsole& console) : console_(console) {}

  void run(int x, int y, std::initializer_list<std::string_view> moves) {
    console_.plotPoint(x, y);
    then(moves);
  }
  void then(std::initializer_list<std::string_view> moves) {
    for (std::string_view move : moves) console_.drawTurtle(move);
  }
  void risingZigzag() {
    for (std::string_view move : kRisingZigzag) console_.drawTurtle(move);
  }
  void fallingZigzag() {
    for (std::string_view move : kFallingZigzag) console_.drawTurtle(move);
  }
  // Three bars, 21, 15 and 9 pixels wide, centred below (x, y).
  void groundMark(int x, int y) {
    run(x - 10, y, {"R20"});
    run(x - 7, y + 5, {"R14"});
    run(x - 4, y + 10, {"R8"});
  }
  // A capacitor in a horizontal wire: two plates 21 pixels tall, 5 apart,
  // the wire meeting them at y + 10.
  void platePair(int x, int y) {
    run(x, y, {"D20"});
    run(x + 5, y, {"D20"});
  }
  void terminalRing(int x, int y) { console_.drawCircle(x, y, 3); }
  void junctionDot(int x, int y) { console_.drawCircle(x, y, 2); }
  void label(int row, int column, std::string_view text) {
    console_.moveCursor(row, column);
    console_.printText(text);
  }

 private:
  TextConsole& console_;
};

void drawBackground(TextConsole& console, Draftsman& pen) {
  console.drawBox(1, 18, 638, 463);
  console.floodFill(2, 19, kBlue, kWhite);
  console.drawBox(485, 25, 630, 310);
  console.floodFill(486, 26, kBlack, kWhite);
  pen.run(535, 25, {"D285"});  // the panel's divider, edge to edge
}

void drawCircuit(TextConsole& console, Draftsman& pen) {
  console.drawCircle(200, 175, 20);  // body of Q1
  pen.run(190, 165, {"D20"});        // base bar
  pen.run(190, 175, {"L140"});       // base lead, on to the left feedback corner

  pen.run(100, 175, {"U30"});  // R1, up to its supply terminal
  pen.risingZigzag();
  pen.then({"U30"});
  pen.run(100, 175, {"D30"});  // R2, down to ground
  pen.fallingZigzag();
  pen.then({"D30"});
  pen.groundMark(100, 295);

  // Collector lead and RC. It ends one pixel short of R1's height, on the
  // bottom pixel of its terminal ring.
  pen.run(190, 170, {"E15", "U30"});
  pen.risingZigzag();
  pen.then({"U29"});

  pen.run(204, 140, {"R50"});         // collector to C3
  pen.run(204, 140, {"E80", "R40"});  // collector to C2
  pen.platePair(324, 50);             // C2
  pen.run(329, 60, {"R40"});          // to the output terminal

  pen.platePair(255, 130);  // C3
  pen.run(260, 140, {"R80"});
  pen.run(300, 140, {"D30"});  // R3
  pen.fallingZigzag();
  pen.then({"D30"});
  pen.groundMark(300, 260);

  pen.platePair(340, 130);  // C4
  pen.run(345, 140, {"R80"});
  pen.run(385, 140, {"D30"});  // R4
  pen.fallingZigzag();
  pen.then({"D30"});
  pen.groundMark(385, 260);

  pen.platePair(425, 130);  // C5
  // The feedback return: right, down, along the bottom and up the left side
  // to the end of the base lead, meeting it as a corner.
  pen.run(430, 140, {"R40", "D300", "L420", "U265"});

  pen.run(190, 180, {"F15", "D30"});  // emitter lead and RES
  pen.fallingZigzag();
  pen.then({"D30"});
  pen.run(204, 305, {"R60", "D50"});  // to C1
  pen.run(255, 355, {"R20"});         // C1, upper plate
  pen.run(255, 360, {"R20"});         // C1, lower plate
  pen.run(265, 360, {"D55"});
  pen.groundMark(265, 415);
  pen.run(205, 315, {"D10"});  // RE
  pen.fallingZigzag();
  pen.then({"D30"});
  pen.groundMark(205, 415);
}

void drawEmitterArrow(TextConsole& console, Draftsman& pen, bool pnp) {
  if (pnp) {
    // A barb at the inner end of the emitter stroke: with the base bar it
    // makes an arrowhead pointing into the transistor.
    pen.run(190, 180, {"R4"});
    return;
  }
  // An arrowhead at the outer end of the emitter stroke, pointing out.
  pen.run(205, 195, {"U5"});
  pen.run(205, 195, {"L5"});
  console.plotPoint(204, 193);
  console.plotPoint(204, 192);
  console.plotPoint(203, 194);
  console.plotPoint(202, 194);
}

void drawRingsAndDots(Draftsman& pen) {
  pen.terminalRing(100, 51);  // supply, above R1
  pen.junctionDot(100, 175);  // R1, R2 and the base lead
  pen.terminalRing(205, 33);  // supply, above RC
  pen.junctionDot(205, 140);  // collector
  pen.terminalRing(372, 60);  // output
  pen.junctionDot(205, 305);  // RES, RE and C1
  pen.junctionDot(300, 140);  // R3
  pen.junctionDot(385, 140);  // R4
}

// No label cell touches a stroke, so each shows as white text on a black
// patch of the blue field.
void drawLabels(Draftsman& pen, bool pnp) {
  const std::string_view supply = pnp ? "-Vcc" : "+Vcc";
  pen.label(16, 28, "RES");
  pen.label(23, 28, "RE");
  pen.label(23, 36, "C1");
  pen.label(3, 28, supply);
  pen.label(3, 11, supply);
  pen.label(6, 23, "RC");
  pen.label(12, 30, "Q1");
  pen.label(13, 40, "R3");
  pen.label(13, 50, "R4");
  pen.label(8, 32, "C3");
  pen.label(8, 43, "C4");
  pen.label(8, 53, "C5");
  pen.label(4, 49, "Out");
  pen.label(3, 41, "C2");
  pen.label(7, 10, "R1");
  pen.label(15, 10, "R2");
}

}  // namespace

void drawSchematic(TextConsole& console, const DesignState& state) {
  if (state.aborted()) return;
  const bool pnp = state.inputs.polarity == 1;

  console.setScreenMode(ScreenMode::kGraphics);
  console.setForeground(kWhite);
  Draftsman pen(console);
  drawBackground(console, pen);
  drawCircuit(console, pen);
  drawEmitterArrow(console, pen, pnp);
  drawRingsAndDots(pen);
  drawLabels(pen, pnp);
}

}  // namespace quarlent
