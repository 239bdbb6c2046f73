#pragma once
// The results panel: the last stage of a design pass. It prints the heading
// and the component values into the panel box of the schematic, asks
// "Do another Y/N " and waits for the answer.
#include "present/panel_rows.h"

namespace quarlent {

class TextConsole;
struct DesignState;

// Returns at once, printing nothing and reading no key, when the abort flag
// holds "TRUE". Otherwise prints onto the graphics screen that the
// schematic left and polls the keyboard until "Y" or "N" (either case):
// "Y" returns; "N" clears the screen and ends the program (ProgramExit,
// status 0). Every other key is ignored. `options` put a trimmed design's
// values in place of the design's, or mark the design as not verified.
void showResultsPanel(TextConsole& console, const DesignState& state, const PanelOptions& options = {});

}  // namespace quarlent
