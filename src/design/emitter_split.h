#pragma once
// The split of the 1100 ohm emitter resistance into RES (unbypassed, it sets
// the gain) and RE (bypassed by C1). No screen: the stage that shows the
// "ADJUSTING GAIN" progress line calls this.
#include "design/design_state.h"
#include "design/standard_value_table.h"

namespace quarlent {

// RES so that the collector load over RES + 25 ohm is 29.3, RE the rest,
// both replaced by standard resistors. Does nothing at all when the pass is
// aborted. Throws TableFault.
void splitEmitterResistance(DesignState& state, const TableLocation& tables);

// The split's use of the resistor table: resTarget -> res, then
// reTarget -> re, the two selections independent. Nothing when aborted.
void selectEmitterResistors(DesignState& state, const TableLocation& tables);

}  // namespace quarlent
