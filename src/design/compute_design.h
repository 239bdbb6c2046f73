#pragma once
// A whole design without a screen: the component values, then the emitter
// split, for the batch commands, the simulation and the benchmarks.
#include "design/design_state.h"
#include "design/standard_value_table.h"

namespace quarlent {

// Computes the design of `state.inputs` into `state.values`, exactly as a
// design pass does. Throws TableFault.
void computeDesign(DesignState& state, const TableLocation& tables);

}  // namespace quarlent
