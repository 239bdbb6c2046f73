#pragma once
// The computing stages of a design pass as the user sees them: each shows
// its progress line, then runs its part of the design core; with the trim,
// a third one verifies the design by simulation.
#include "screens/design_session.h"

namespace quarlent {

// The "COMPUTING VALUES" progress screen, in the colours the entry screen
// left, then the component values. Does nothing at all (no screen, no
// value, no table) when the pass is aborted. Throws TableFault.
void computeComponentValues(DesignSession& session);

// The "ADJUSTING GAIN" progress screen in bright white on blue, then the
// emitter split. Does nothing at all when the pass is aborted. Throws
// TableFault.
void splitEmitterResistance(DesignSession& session);

// With the trim only (session.trim): the "VERIFYING DESIGN" progress screen
// in bright white on blue, then the trim of the design. A trimmed design
// goes into session.outcome for the results panel. When no trim can be
// made (no simulator, above the ceiling, too heavy a load) the screen says
// so: a beep, two lines in black on light grey and the prompt
// " Press <ENTER> to continue.", whose answer is ignored; the design is then
// marked as not verified. Leaves bright white on blue, as the other stages
// do. Does nothing at all when the pass is aborted or without the trim.
// Throws TableFault.
void verifyDesign(DesignSession& session);

}  // namespace quarlent
