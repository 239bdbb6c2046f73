#include "present/results_panel.h"

#include <string>
#include <string_view>

#include "console/text_console.h"
#include "design/design_state.h"
#include "present/number_printing.h"
#include "present/panel_rows.h"

namespace quarlent {

namespace {

constexpr int kYellow = 14;

// The same heading stands on the entry screen.
constexpr std::string_view kHeading =
    "                    VORN - TRANSISTOR PHASE SHIFT OSCILLATOR                    ";
constexpr std::string_view kQuestion = "Do another Y/N ";
constexpr int kQuestionRow = 28;

// Each piece goes out on its own, so that the console's rule for a text
// that does not fit the row applies to the number (with its blank) and to
// the unit separately, as they are written.
void printLine(TextConsole& console, const PanelLine& line) {
  console.moveCursor(line.row, kPanelLabelColumn);
  console.printText(line.label);
  console.moveCursor(line.row, line.valueColumn);
  if (line.number) printNumber(console, *line.number);
  console.printText(line.text, false);
  if (line.withOhmSign) console.printText(ohmSign(), false);
  console.printText("");
}

// The first character of a key, letters a to z taken as upper case; an
// extended key gives character 0, an empty poll no character at all.
char answerOf(const std::string& key) {
  if (key.empty()) return '\0';
  char c = key.front();
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void showResultsPanel(TextConsole& console, const DesignState& state, const PanelOptions& options) {
  if (state.aborted()) return;

  console.setForeground(kYellow);
  console.moveCursor(1, 1);
  console.printText(kHeading);
  for (const PanelLine& line : panelLines(state, options)) printLine(console, line);
  console.moveCursor(kQuestionRow, kPanelLabelColumn);
  console.printText(kQuestion);

  // pollKey waits a little when no key is there, so this loop sleeps
  // rather than spins.
  for (;;) {
    const char answer = answerOf(console.pollKey());
    if (answer == 'Y') return;
    if (answer == 'N') {
      console.clearScreen();
      console.endProgram();
    }
  }
}

}  // namespace quarlent
