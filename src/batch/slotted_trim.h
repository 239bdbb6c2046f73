#pragma once
// The options of a batch command's trim, whose simulators share `slots`
// with whatever runs beside it (its own simulation check, the other
// points' trims), so that together they run no more at once than the
// slots.
#include "simulation/simulation.h"
#include "trim/trim_options.h"

namespace quarlent {

// `requested` with its simulators taking `slots`; each trim on `threads`
// threads. Its `simulation` is what runs beside the trim takes.
inline TrimOptions slottedTrimOptions(const SimulationOptions& requested, RunSlots& slots, unsigned threads) {
  TrimOptions options;
  options.simulation = requested;
  options.simulation.slots = &slots;
  options.threads = threads;
  return options;
}

}  // namespace quarlent
