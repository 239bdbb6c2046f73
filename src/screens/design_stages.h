#pragma once
// The two computing stages of a design pass as the user sees them: each
// shows its progress line, then runs its part of the design core.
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

}  // namespace quarlent
