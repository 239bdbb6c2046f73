#pragma once
// Step 4 of the trim: a solved circuit in stock values. RES and RE go to
// the nearest resistors of the series; R3 and R4 are each tried among
// their neighbours there, and the pair whose loop is expected to run
// nearest the target wins.
#include <optional>

#include "simulation/netlist.h"
#include "trim/loop_gain.h"
#include "trim/operating_point.h"
#include "trim/stock_values.h"

namespace quarlent {

// A circuit of stock values with its small-signal crossing.
struct StockCircuit {
  OscillatorCircuit circuit;
  LoopCrossing crossing;
};

// `solved` in stock values for `targetHz`, the large signal of a loop gain
// of about `margin` expected to pull by `pullPerExcessGain`; nothing when
// no pair of neighbours leaves the loop kLeastLoopGain. The pairs' loops
// are worked out on up to `threads` threads (0: one for each core).
std::optional<StockCircuit> roundToStock(const OscillatorCircuit& solved, const TransistorOperatingPoint& q,
                                         double targetHz, double pullPerExcessGain, double margin,
                                         const StockValues& stock, unsigned threads = 1);

}  // namespace quarlent
