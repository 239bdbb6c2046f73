#pragma once
// The tolerance spread: the designed circuit simulated many times, each
// time with every part moved by its own deviation within its tolerance.
//
// Every resistor (RC, R1 to R4, RES and RE) is taken within 1 %, every
// capacitor within the stock tolerance of its table record. Each deviation
// is drawn uniformly between minus and plus the tolerance: a part's value
// is anywhere in its band, with no preference for the middle. The load is
// not a part of the oscillator and keeps its value.
//
// Run i of an analysis with seed S draws from its own generator, seeded
// from S and i alone, so a run's circuit does not depend on how many
// threads there are or in what order the runs finish.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "simulation/netlist.h"
#include "simulation/simulation.h"

namespace quarlent {

inline constexpr double kResistorTolerance = 0.01;

struct PartTolerances {
  double resistor = kResistorTolerance;
  double c1 = 0, c2 = 0, cPhase = 0;  // fractions: 0.05 is 5 %
};

// The stock tolerances of the design's C1, C2 and phase capacitor, from the
// capacitor table. Throws TableFault.
PartTolerances stockTolerances(const DesignState& state, const TableLocation& tables);

// The circuit of run `run` of an analysis seeded with `seed`.
OscillatorCircuit drawCircuit(const OscillatorCircuit& nominal, const PartTolerances& tolerances, std::uint64_t seed,
                              std::uint64_t run);

struct FrequencySpread {
  double meanHz = 0;
  double standardDeviationHz = 0;  // sample standard deviation (n - 1); 0 for one run
  double percentile5Hz = 0;        // linear between the sorted values
  double percentile95Hz = 0;
};

struct ToleranceSummary {
  int runs = 0;
  int failedToOscillate = 0;   // decayed or did not settle
  int simulationFailures = 0;  // the simulator itself failed
  std::optional<FrequencySpread> frequency;  // over the runs that oscillated
  std::vector<SimulationResult> results;     // in run order
};

ToleranceSummary summariseRuns(std::vector<SimulationResult> results);

// What one simulator takes, with room: a transient of this circuit peaks
// at about 13 MB.
inline constexpr std::uint64_t kMemoryPerSimulation = 16ull << 20;

struct SimulationJobs {
  unsigned jobs = 1;
  std::string lowered;  // why a request was lowered, for a notice; empty when it stands
};

// How many simulations to run at once: the request (0: one for each
// core), but never more than the cores, nor more than `availableBytes`
// hold at kMemoryPerSimulation each (none: not known); at least one. Only
// a request made is told of when it is lowered.
SimulationJobs simulationJobs(unsigned requested, unsigned cores, std::optional<std::uint64_t> availableBytes);

// The same with this machine's cores and available memory.
SimulationJobs simulationJobs(unsigned requested);

// `threads` 0: one for each core; never more than simulationJobs allows.
// Each run uses its own work directory.
ToleranceSummary runToleranceAnalysis(const OscillatorCircuit& nominal, const PartTolerances& tolerances, int runs,
                                      std::uint64_t seed, const SimulationOptions& options, unsigned threads = 0);

}  // namespace quarlent
