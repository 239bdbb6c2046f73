#pragma once
// Step 1 of the trim: the family of bias points. A level is a collector
// resistor, a divider resistance R1 || R2 as a multiple of it, and the
// current: the current for 1 V at the output, or more than that where the
// transistor needs it for gain (its fT rises with the current). The first
// level, 2 kohm against 3 kohm, keeps the divider far below the base's own
// input resistance and the network's impedance near both; it serves up to
// some 100 kHz. The lower levels serve the top of the range, where the
// transistor's capacitances call for low impedances everywhere. Levels are
// tried highest impedance first, one collector resistor (its divider ratios
// and currents) at a time.
#include <optional>
#include <string>
#include <vector>

#include "simulation/netlist.h"
#include "trim/operating_point.h"
#include "trim/stock_values.h"
#include "trim/trim_options.h"

namespace quarlent {

struct Level {
  double collectorOhms;
  double dividerRatio;
  double currentFactor;
};

// The levels in the order they are tried, one group for each collector
// resistor, highest first; the levels with extra current after all of
// them, as the last group.
std::vector<std::vector<Level>> levelGroups();

struct BiasPoint {
  OscillatorCircuit circuit;  // RC, R1, R2, the emitter total (RES the least resistor), C2
  TransistorOperatingPoint q1;
  // The same bias with a transistor at each end of the current-gain spread.
  TransistorOperatingPoint lowGain, highGain;
  // The level's current as a multiple of the current for 1 V out (more
  // than 1 with extra current for gain).
  double currentFactor = 1;
};

// What a trim is for: one frequency into one load with one transistor.
struct TrimTarget {
  double frequencyHz = 0;
  double loadOhms = 0;
  bool pnp = false;
  bool fastTransistor = false;  // Q1 the faster part of its polarity (transistor_models.h)
};

// The bias circuit of a level, its current chosen for 1 V rms out.
OscillatorCircuit biasCircuit(const TrimTarget& target, const Level& level, const StockValues& stock);

// The operating points of bias circuits, each with the typical transistor
// and one at each end of the spread, in one simulator run: the points in
// the circuits' order, or what the simulator said when it failed.
struct BiasPoints {
  std::vector<BiasPoint> points;
  std::string error;  // non-empty: none, and why
};
BiasPoints findBias(const std::vector<OscillatorCircuit>& circuits, const TrimOptions& options);

// The emitter total of `bias` scaled for an amplitude that is
// `amplitudeError` off (RE takes the change), with its new operating
// points; the error of the simulator when it fails.
BiasPoints correctedBias(const BiasPoint& bias, double amplitudeError, const StockValues& stock,
                         const TrimOptions& options);

}  // namespace quarlent
