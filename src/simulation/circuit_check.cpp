#include "simulation/circuit_check.h"

#include <cmath>

#include "platform/parallel_for.h"
#include "simulation/operating_point.h"
#include "simulation/transistor_models.h"

namespace quarlent {

OscillatorCircuit withCurrentGain(OscillatorCircuit circuit, double currentGain) {
  circuit.currentGainScale = currentGain / transistorModel(circuit.pnp).typicalGain;
  return circuit;
}

double startUpPeriods(double nepersPerPeriod) {
  if (!(nepersPerPeriod > 0)) return INFINITY;
  return std::log(1e6) / nepersPerPeriod;
}

CircuitCheck checkCircuit(const OscillatorCircuit& circuit, const SimulationOptions& options, unsigned threads) {
  CircuitCheck check;
  const TransistorModel& model = transistorModel(circuit.pnp);
  const std::vector<OscillatorCircuit> runs{circuit, withCurrentGain(circuit, model.lowestGain),
                                            withCurrentGain(circuit, model.highestGain)};
  std::vector<SimulationResult> results(runs.size());
  OperatingPoints bias;
  // The operating point runs beside the transients: one more job of the pool.
  parallelFor(runs.size() + 1, threads, [&](std::size_t i) {
    if (i == runs.size()) {
      bias = findOperatingPoints({circuit}, SimulatorProgram{options.program, options.timeLimit});
    } else {
      results[i] = simulateCircuit(runs[i], options);
    }
  });
  check.simulation = results[0];
  check.gainEnds = {{model.lowestGain, results[1]}, {model.highestGain, results[2]}};
  for (const SimulationResult& r : results) {
    if (r.verdict == SimulationVerdict::kFailed && check.error.empty()) check.error = r.error;
  }
  if (!bias.error.empty()) {
    if (check.error.empty()) check.error = bias.error;
    check.startUpPeriods = INFINITY;
    return check;
  }
  check.loop = findLoopCrossing(circuit, bias.points.front(), circuit.frequencyHz);
  check.startUpPeriods = INFINITY;
  if (check.loop) {
    if (const auto natural = naturalFrequency(circuit, bias.points.front(), *check.loop)) {
      check.startUpPeriods = startUpPeriods(natural->nepersPerPeriod);
    }
  }
  return check;
}

}  // namespace quarlent
