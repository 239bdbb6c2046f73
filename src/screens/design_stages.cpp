#include "screens/design_stages.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console/text_console.h"
#include "design/component_values.h"
#include "design/emitter_split.h"
#include "simulation/netlist.h"

namespace quarlent {

namespace {

// The one-line progress screen of a computing stage, at row 12, column 32,
// in the current colours, shown at once: nothing waits for a key while the
// stage works.
void showProgress(TextConsole& console, const char* text) {
  console.clearScreen();
  console.moveCursor(12, 32);
  console.printText(text);
  console.present();
}

// The two lines of a trim that cannot be made, 44 columns each like the
// entry screen's messages, and the prompt that waits for Enter.
constexpr int kMessageRow = 14;
constexpr int kMessageColumn = 18;
constexpr int kMessageWidth = 44;
constexpr const char* kContinue = " Press <ENTER> to continue.";

std::string padded(std::string text) {
  text.resize(kMessageWidth, ' ');
  return text;
}

struct Message {
  std::string first, second;
};

Message messageFor(const TrimResult& trim, const DesignInputs& in) {
  switch (trim.verdict) {
    case TrimVerdict::kAboveCeiling: {
      char ceiling[16];
      std::snprintf(ceiling, sizeof ceiling, "%.2g", trimCeilingHz(in.polarity == 1) / 1e6);
      std::string second = " ";
      second.append(ceiling).append(" mhz with the ").append(in.transistorPart).append(": not verified.");
      return {" No design of this circuit oscillates above", second};
    }
    case TrimVerdict::kLoadTooHeavy:
      return {" The load is too heavy for this circuit at", " this frequency: the design is not verified."};
    case TrimVerdict::kFailed:
    case TrimVerdict::kTrimmed: break;
  }
  return {" The simulator (ngspice) could not be run:", " the design is not verified."};
}

}  // namespace

void computeComponentValues(DesignSession& session) {
  if (session.state.aborted()) return;
  // No colour of its own: the entry screen leaves bright white on blue.
  showProgress(session.console, "COMPUTING VALUES");
  computeComponentValues(session.state, session.tables);
}

void splitEmitterResistance(DesignSession& session) {
  if (session.state.aborted()) return;
  session.console.setColors(15, 1);
  showProgress(session.console, "ADJUSTING GAIN");
  splitEmitterResistance(session.state, session.tables);
}

void verifyDesign(DesignSession& session) {
  if (session.state.aborted() || session.trim == nullptr) return;
  TextConsole& console = session.console;
  console.setColors(15, 1);
  showProgress(console, "VERIFYING DESIGN");
  // The trim takes a second or so: the progress line is shown now.
  console.present();

  TrimSettings& trim = *session.trim;
  if (!trim.stock) trim.stock = readStockValues(session.tables);
  const OscillatorCircuit circuit = oscillatorCircuit(session.state);
  const TrimResult result = trimDesign(circuit.frequencyHz, circuit.loadOhms, circuit.pnp, *trim.stock, trim.options);
  if (result.verdict == TrimVerdict::kTrimmed) {
    session.outcome.trimmed = trimmedValues(result);
    return;
  }
  const Message message = messageFor(result, session.state.inputs);
  console.beep();
  console.setColors(0, 7);
  console.moveCursor(kMessageRow, kMessageColumn);
  console.printText(padded(message.first));
  console.moveCursor(kMessageRow + 1, kMessageColumn);
  console.printText(padded(message.second));
  console.moveCursor(kMessageRow + 2, kMessageColumn);
  console.readLine(kContinue);
  console.setColors(15, 1);
  session.outcome.notVerified = true;
}

}  // namespace quarlent
