#include "app/design_loop.h"

#include "app/parameter_entry.h"
#include "app/title_screen.h"
#include "design/component_values.h"
#include "design/design_state.h"
#include "design/emitter_split.h"
#include "design/standard_value_table.h"
#include "present/results_panel.h"
#include "present/schematic.h"
#include "services/text_console.h"

namespace quarlent {

void runDesignPass(DesignSession& session) {
  resetDesignState(session.state);
  enterParameters(session);
  computeComponentValues(session);
  splitEmitterResistance(session);
  drawSchematic(session);
  showResultsPanel(session);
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
