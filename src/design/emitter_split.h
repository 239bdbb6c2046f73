#pragma once
// The split of the 1100 ohm emitter resistance into RES (unbypassed, it sets
// the gain) and RE (bypassed by C1).
#include "design/design_session.h"

namespace quarlent {

// Behind the "ADJUSTING GAIN" progress screen: RES so that the collector
// load over RES + 25 ohm is 29.3, RE the rest, both replaced by standard
// resistors. Does nothing at all when the pass is aborted. Throws TableFault.
void splitEmitterResistance(DesignSession& session);

// The split's use of the resistor table: resTarget -> res, then
// reTarget -> re, the two selections independent. Nothing when aborted.
void selectEmitterResistors(DesignSession& session);

}  // namespace quarlent
