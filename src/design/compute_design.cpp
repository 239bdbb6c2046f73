#include "design/compute_design.h"

#include "design/component_values.h"
#include "design/emitter_split.h"

namespace quarlent {

void computeDesign(DesignState& state, const TableLocation& tables) {
  computeComponentValues(state, tables);
  splitEmitterResistance(state, tables);
}

}  // namespace quarlent
