#pragma once
// The operating point of Q1 as the simulator finds it, with the small-signal
// parameters of the transistor there: the hybrid-pi model that the loop
// gain is worked out with.
#include <optional>
#include <string>
#include <vector>

#include "simulation/netlist.h"
#include "simulation/simulator_run.h"

namespace quarlent {

// Conductances in siemens, capacitances in farads, at the internal nodes of
// the model (behind its lead resistances).
struct TransistorOperatingPoint {
  double collectorAmps = 0;   // |Ic|
  double collectorEmitterVolts = 0;  // |VCE|
  double gm = 0;              // transconductance
  double gpi = 0;             // base-emitter conductance, 1 / r-pi
  double gmu = 0;             // base-collector conductance
  double gx = 0;              // base lead conductance, 1 / RB
  double go = 0;              // output conductance, 1 / ro
  double cpi = 0;             // base-emitter capacitance, junction and diffusion
  double cmu = 0;             // base-collector capacitance at the internal base
  double cbx = 0;             // base-collector capacitance at the external base
};

struct OperatingPoints {
  std::vector<TransistorOperatingPoint> points;  // one for each circuit, in order
  std::string error;                             // non-empty: none, and why
};

// The operating points of several circuits of one polarity, a few runs of
// the simulator side by side (up to `runsAtOnce`, as many as the number of
// circuits makes worth their starts), each run the first of its circuits'
// netlist, then the values of each further one set in turn. Each point is
// found from the start, whichever run it falls to. Only what sets the bias
// matters (the supply side, the divider, the emitter resistors and the
// transistor's gain); the capacitors block the rest.
OperatingPoints findOperatingPoints(const std::vector<OscillatorCircuit>& circuits, const SimulatorProgram& simulator,
                                    const std::filesystem::path& workDirectory = {}, unsigned runsAtOnce = 1);

// Reads the simulator's report of Q1 after each operating point (the lines
// of its `show` command, one block after each marker line). Exposed for the
// tests; gives nothing for a block that lacks a parameter or holds one
// that no transistor of this circuit can have (a current above 1 A, a
// conductance above 10^6 S, a capacitance above 1 mF, ...).
std::vector<std::optional<TransistorOperatingPoint>> readOperatingPoints(const std::string& log);

}  // namespace quarlent
