#pragma once
// The schematic of the RC phase-shift oscillator on the 640 x 480 graphics
// screen: the white frame around the blue field, the empty black value
// panel on the right (the results panel prints into it), the circuit and
// its labels. The picture is fixed; only the transistor polarity changes
// it (the emitter arrow and the supply label).
namespace quarlent {

class TextConsole;
struct DesignState;

// A design stage. Returns at once, drawing nothing and leaving the display
// mode as it is, when the abort flag holds "TRUE". Otherwise it enters the
// graphics mode (which starts from a cleared surface) and draws the whole
// picture; on return the foreground colour is 15 and the panel box is
// black inside except for its divider.
void drawSchematic(TextConsole& console, const DesignState& state);

}  // namespace quarlent
