/*
 * Checks what the results panel leaves on a screen that already holds the schematic, and how its
 * question reacts to keys. Each test builds a Panel, queues keys on its device, calls
 * showResultsPanel and then inspects cells, cursor, mode or the key queue. Keys have to be queued
 * before the call, because the call itself keeps polling until it gets an answer. Positions are
 * text rows and columns counted from 1, and one byte of an expected string stands for one cell.
 */
#include "present/results_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/key.h"
#include "present/panel_rows.h"
#include "present/present_test_support.h"
#include "present/schematic.h"

namespace quarlent {
namespace {

using testing::cellText;
using testing::exitOf;
using testing::Screen;

// A single byte, so text.size() in expectPrinted still equals the number of columns the text
// takes.
const std::string kOhm = "\xEA";  // code page 437
constexpr std::uint8_t kYellow = 14;
// The padding belongs to the expected output: 20 blanks, 40 characters and 20 blanks fill all 80
// columns, and the blanks must be printed yellow cells too.
const std::string kHeading = "                    VORN - TRANSISTOR PHASE SHIFT OSCILLATOR                    ";

// The schematic drawn, the design in place, the panel's keys queued.
struct Panel : Screen {
  // The change runs before the schematic is drawn, so a changed polarity shows in the picture as
  // well as in the panel. A test that sets the abort flag must do so after construction, or the
  // schematic would be skipped too.
  explicit Panel(const std::function<void(DesignState&)>& change = {}) {
    state = testing::typicalDesign();
    if (change) change(state);
    drawSchematic(console, state);
  }
};

// A printed text on the panel: these cells hold it, in yellow.
void expectPrinted(const TextConsole& console, int row, int column, const std::string& text) {
  // Names the text and place in each failure message, since many calls share the lines below.
  SCOPED_TRACE("\"" + text + "\" at (" + std::to_string(row) + ", " + std::to_string(column) + ")");
  const int length = static_cast<int>(text.size());
  EXPECT_EQ(cellText(console, row, column, length), text);
  // Comparing the characters alone could not tell a printed blank from an untouched cell, so the
  // leading blank of a value such as " 1 uf" is checked through the printed flag.
  for (int c = column; c < column + length; ++c) {
    EXPECT_TRUE(console.cell(row, c).printed) << "column " << c;
    EXPECT_EQ(console.cell(row, c).fg, kYellow) << "column " << c;
  }
}

void expectUnprinted(const TextConsole& console, int row, int fromColumn, int toColumn) {
  // Both end columns are included; a range whose start lies past its end checks nothing.
  for (int c = fromColumn; c <= toColumn; ++c) {
    EXPECT_FALSE(console.cell(row, c).printed) << "(" << row << ", " << c << ") holds '" << console.cell(row, c).ch
                                               << "'";
  }
}

// ---- The panel as printed -------------------------------------------------

TEST(ResultsPanel, PrintsHeadingRowsAndQuestionAtTheirPlaces) {
  Panel panel;
  panel.device.type("y");
  // Rows and columns start at 1, so these zeros survive only if the screen is never presented, and
  // the checks below then fail.
  int askedRow = 0;
  int askedColumn = 0;
  // Overwrites the position at each present, so after the call it holds the cursor as last shown.
  // The question is printed on row 28 and the cursor then waits at the start of row 29.
  panel.device.onPresent = [&](const TextConsole& console) {
    askedRow = console.cursorRow();
    askedColumn = console.cursorColumn();
  };
  showResultsPanel(panel.console, panel.state);
  const TextConsole& console = panel.console;
  EXPECT_EQ(askedRow, 29) << "the question ends its line";
  EXPECT_EQ(askedColumn, 1);

  expectPrinted(console, 1, 1, kHeading);
  struct Line {
    int row;
    const char* label;
    int column;
    std::string value;
  };
  // Values start in column 68 or 69 depending on the row, and some begin with a blank that counts
  // as part of the text.
  const Line lines[] = {
      {3, "R1", 69, " 100 K" + kOhm},  {4, "R2", 69, " 22.1 K" + kOhm}, {5, "R3", 68, " 15.4 K" + kOhm},
      {6, "R4", 68, " 15.4 K" + kOhm}, {7, "RC", 69, "4.87 K" + kOhm},  {8, "RE", 68, " 1 K" + kOhm},
      {9, "RES", 68, " 100 " + kOhm},  {10, "C1", 68, " 4.7 uf"},       {11, "C2", 68, " 1 uf"},
      {12, "C3", 68, " .01 uf"},       {13, "C4", 68, " .01 uf"},       {14, "C5", 68, " .01 uf"},
      {15, "Q1", 69, "2N5089"},        {16, "Vcc", 69, "12 Volts"},     {17, "Vout", 69, "1 Volt"},
      {18, "Freq", 68, " 1 kHz"},      {19, "Load", 69, " 10 K" + kOhm},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.label);
    expectPrinted(console, line.row, 63, line.label);
    expectPrinted(console, line.row, line.column, line.value);
    // The rest of the row must be free of text. R2's value takes 8 cells from column 69, so
    // columns 77 to 80 are checked.
    expectUnprinted(console, line.row, line.column + static_cast<int>(line.value.size()), 80);
  }
  expectPrinted(console, 28, 63, "Do another Y/N ");
  EXPECT_EQ(console.foreground(), kYellow);
  EXPECT_EQ(console.mode(), ScreenMode::kGraphics);
}

// Takes the expectations from panelLines instead of literal texts, so it checks that the panel
// prints those rows at their places, not how the values are formatted.
TEST(ResultsPanel, PrintsWhatThePanelRowsSay) {
  Panel panel([](DesignState& s) {
    s.inputs.polarity = 1;
    s.inputs.transistorPart = "2N5087";
    s.inputs.frequencyHz = 47000;
    s.values.c1 = 0.015f;
  });
  panel.device.type("y");
  showResultsPanel(panel.console, panel.state);
  for (const PanelLine& line : panelLines(panel.state)) {
    SCOPED_TRACE(line.label);
    expectPrinted(panel.console, line.row, 63, line.label);
    expectPrinted(panel.console, line.row, line.valueColumn, line.value());
  }
}

// ---- Texts that meet the end of the row -------------------------------------

TEST(ResultsPanel, TextsThatDoNotFitTheRowStartTheNextOne) {
  // A piece of text expected to start at this cell and to stay on this row.
  struct Printed {
    int row;
    int column;
    std::string text;
  };
  struct Case {
    const char* name;
    std::function<void(DesignState&)> change;
    std::vector<Printed> printed;
    // Cells that stay free of text: row, first and last column.
    std::vector<std::array<int, 3>> unprinted;
  };
  // Traces the room left up to column 80. From column 69 there are 12 cells: " 2.345679E+07 "
  // needs 14 and moves whole to row 20, where the ohm sign follows in column 15, while " .9990001
  // K" plus the sign needs exactly 12 and stays. " .0123457 " ends in column 77, leaving 3 cells
  // for the 6 of "farads". The free range in row 4 stops at column 48 because the schematic's
  // "Out" label begins at 49.
  const Case cases[] = {
      {"a load of 23456789 ohms moves to the start of row 20",
       [](DesignState& s) { s.inputs.loadOhms = 23456789.0f; },
       {{19, 63, "Load"}, {20, 1, " 2.345679E+07 " + kOhm}, {28, 63, "Do another Y/N "}},
       {{19, 69, 80}, {20, 16, 80}, {21, 1, 80}}},
      {"number, unit and ohm sign that end in column 80 stay on the row",
       [](DesignState& s) { s.values.r1 = 999; },
       {{3, 69, " .9990001 K" + kOhm}, {4, 63, "R2"}, {4, 69, " 22.1 K" + kOhm}},
       {{4, 1, 48}}},
      {"a unit that does not fit behind its number starts the next row on its own",
       [](DesignState& s) { s.values.c1 = 0.0123457f; },
       {{10, 68, " .0123457 "}, {11, 1, "farads"}, {11, 63, "C2"}, {11, 68, " 1 uf"}},
       {{10, 78, 80}, {11, 7, 62}}},
      {"a frequency text that fills its row exactly",
       [](DesignState& s) { s.inputs.frequencyHz = 840000; },
       {{18, 68, " 840.0001 kHz"}, {19, 63, "Load"}, {19, 69, " 10 K" + kOhm}},
       {{19, 1, 62}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel(c.change);
    panel.device.type("y");
    showResultsPanel(panel.console, panel.state);
    for (const Printed& p : c.printed) expectPrinted(panel.console, p.row, p.column, p.text);
    for (const auto& [row, from, to] : c.unprinted) expectUnprinted(panel.console, row, from, to);
  }
}

// ---- The question -------------------------------------------------------------

TEST(ResultsPanel, AnswerLoopTakesOnlyYOrN) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::optional<int> exitStatus;  // none: the panel returns
    // Keys still queued afterwards; this shows that the panel reads no further than the deciding
    // key.
    std::size_t keysLeft;
  };
  const Key y = Key::character('y');
  const Key n = Key::character('n');
  // Extended keys carry a scan code, so one whose code equals 'Y' or 'N' must not pass for the
  // letter.
  const std::vector<Key> ignored = {Key::character('a'),  Key::character('1'), Key::character(' '),
                                    Key::character('\r'), Key::character(27),  Key::extended(scancode::kUp),
                                    Key::extended('Y'),   Key::extended('N'),  Key::extended(scancode::kF1),
                                    Key::character('z')};
  // Takes the list by value, so `ignored` stays unchanged and can be used for both the Y and the N
  // case.
  auto then = [](std::vector<Key> keys, Key key) {
    keys.push_back(key);
    return keys;
  };
  const Case cases[] = {
      {"y returns and leaves the next key waiting", {y, n}, std::nullopt, 1},
      {"Y returns", {Key::character('Y')}, std::nullopt, 0},
      {"other keys, extended ones included, are ignored", then(ignored, y), std::nullopt, 0},
      {"n ends the program", {n, y}, 0, 1},
      {"N ends the program", {Key::character('N')}, 0, 0},
      {"n after ignored keys ends the program", then(ignored, n), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel;
    for (const Key& key : c.keys) panel.device.press(key);
    std::vector<Cell> shown;
    // Keeps only the first presented screen, the one with the question, as the reference for the
    // echo check; later presents leave it alone.
    panel.device.onPresent = [&shown](const TextConsole& console) {
      if (!shown.empty()) return;
      for (int row = 1; row <= TextConsole::kGraphicsRows; ++row) {
        for (int column = 1; column <= TextConsole::kColumns; ++column) shown.push_back(console.cell(row, column));
      }
    };

    // An empty result means that the panel returned; otherwise it holds the ProgramExit with its
    // status.
    const std::optional<ProgramExit> exit = exitOf([&] { showResultsPanel(panel.console, panel.state); });

    EXPECT_EQ(panel.device.pendingKeys(), c.keysLeft);
    if (!c.exitStatus) {
      ASSERT_FALSE(exit.has_value()) << "ended with status " << exit->status;
      ASSERT_FALSE(shown.empty()) << "the question was never shown";
      // Walks the cells in the same row-by-row order in which `shown` was filled, so i stays in
      // step.
      std::size_t i = 0;
      for (int row = 1; row <= TextConsole::kGraphicsRows; ++row) {
        for (int column = 1; column <= TextConsole::kColumns; ++column, ++i) {
          ASSERT_EQ(panel.console.cell(row, column), shown[i]) << "a key was echoed at (" << row << ", " << column << ")";
        }
      }
      continue;
    }
    ASSERT_TRUE(exit.has_value()) << "the panel returned";
    EXPECT_EQ(exit->status, *c.exitStatus);
    // N must leave a cleared text screen, so here every row has to read as 80 blanks.
    EXPECT_EQ(panel.console.mode(), ScreenMode::kText);
    for (int row = 1; row <= TextConsole::kTextRows; ++row) {
      EXPECT_EQ(cellText(panel.console, row, 1, 80), std::string(80, ' ')) << "row " << row;
    }
  }
}

TEST(ResultsPanel, KeepsAskingUntilTheInputIsGone) {
  Panel panel;
  panel.device.type("x?\r");
  // With no Y or N in the queue, the wait must end in a ProgramExit with a nonzero status once the
  // keys have run out.
  const std::optional<ProgramExit> exit = exitOf([&] { showResultsPanel(panel.console, panel.state); });
  ASSERT_TRUE(exit.has_value()) << "the panel returned without Y";
  EXPECT_NE(exit->status, 0) << "only N ends the program normally";
  EXPECT_EQ(panel.device.pendingKeys(), 0u);
}

TEST(ResultsPanel, AbortFlagPrintsNothingAndReadsNoKey) {
  Panel panel;
  panel.state.abortFlag = "TRUE";
  // An "n" that was read by mistake would end the program, so this key makes a wrong read visible.
  panel.device.type("n");
  const std::uint64_t before = panel.console.generation();
  const int readsBefore = panel.device.reads();

  showResultsPanel(panel.console, panel.state);

  EXPECT_EQ(panel.console.generation(), before);
  EXPECT_EQ(panel.device.reads(), readsBefore);
  EXPECT_EQ(panel.device.pendingKeys(), 1u);
  // Still the white that drawSchematic set; the panel's own yellow would show here if it had
  // started printing.
  EXPECT_EQ(panel.console.foreground(), 15);
}

}  // namespace
}  // namespace quarlent
