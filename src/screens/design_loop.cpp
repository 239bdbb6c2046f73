#include "screens/design_loop.h"

#include "console/text_console.h"
#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "present/results_panel.h"
#include "present/schematic.h"
#include "screens/design_stages.h"
#include "screens/parameter_entry.h"
#include "screens/title_screen.h"

namespace quarlent {

void runDesignPass(DesignSession& session) {
  resetDesignState(session.state);
  enterParameters(session);
  computeComponentValues(session);
  splitEmitterResistance(session);
  drawSchematic(session.console, session.state);
  showResultsPanel(session.console, session.state);
}

void runDesignLoop(TextConsole& console, const TableLocation& tables) {
  // Alive for the whole run; every pass starts by resetting it, so nothing
  // of one design reaches the next.
  DesignState state;
  DesignSession session{console, state, tables};
  for (;;) {
    try {
      runDesignPass(session);
    } catch (const TableFault& fault) {
      console.reportFatalError(fault.what());
    }
  }
}

void runInteractive(TextConsole& console, const TableLocation& tables) {
  startUp(console);
  runDesignLoop(console, tables);
}

}  // namespace quarlent
