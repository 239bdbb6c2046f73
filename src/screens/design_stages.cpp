#include "screens/design_stages.h"

#include "console/text_console.h"
#include "design/component_values.h"
#include "design/emitter_split.h"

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

}  // namespace quarlent
