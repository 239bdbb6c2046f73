#include "trim/bias.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/parallel_for.h"
#include "simulation/simulation.h"
#include "simulation/transistor_models.h"
#include "trim/circuit_values.h"

namespace quarlent {

namespace {

constexpr double kCollectorSteps[] = {2000, 1400, 1000, 700, 500, 360, 260, 180};
constexpr double kDividerRatios[] = {1.5, 0.75, 0.4};
// Extra current, tried from this collector resistor down when no level
// reaches the target margin.
constexpr double kExtraCurrent = 1.6;
constexpr double kExtraCurrentFrom = 500;
constexpr double kSupplyVolts = 12;
// The divider's open-circuit voltage at the base. The current follows the
// rail by (this) / (this - VBE): 1.85 V made 1.54 and the output swing from
// 0.65 to 1.28 V between a 10.8 V and a 13.2 V rail; 2.5 V makes 1.35 and
// 0.75 to 1.20 V (1 kHz into 1 kohm), and leaves the collector its swing.
// Higher still narrowed the range little more and cost loop gain near the
// ceiling.
constexpr double kDividerVolts = 2.5;
constexpr double kBaseEmitterVolts = 0.65;  // for the first guess of the emitter total
// The collector's rest voltage stays at least this far above the emitter's,
// so that a swing of a few volts neither saturates nor cuts off.
constexpr double kLeastCollectorEmitterVolts = 4;
// The output's rms is about this times Ic times the collector's load over
// the square root of two (measured over the range at the margin of 1.3:
// 0.89 gave a first round 1.07 to 1.15 V from 0.1 Hz to 100 kHz, and so
// often a second round for the current).
constexpr double kAmplitudeFactor = 0.95;
// The collector's load is about this fraction of RC || load; the network
// takes the rest (for the first guess of the current).
constexpr double kNetworkShare = 0.88;
// A current correction moves the amplitude more than in proportion (the
// margin stays, the collector swing grows): it takes this power of the
// measured ratio.
constexpr double kCurrentCorrectionPower = 0.6;

}  // namespace

std::vector<std::vector<Level>> levelGroups() {
  std::vector<std::vector<Level>> groups;
  for (double rc : kCollectorSteps) {
    groups.emplace_back();
    for (double ratio : kDividerRatios) groups.back().push_back({rc, ratio, 1});
  }
  groups.emplace_back();
  for (double rc : kCollectorSteps) {
    for (double ratio : kDividerRatios) {
      if (rc <= kExtraCurrentFrom) groups.back().push_back({rc, ratio, kExtraCurrent});
    }
  }
  return groups;
}

OscillatorCircuit biasCircuit(const TrimTarget& target, const Level& level, const StockValues& stock) {
  const double divider = level.collectorOhms * level.dividerRatio;
  OscillatorCircuit c;
  c.pnp = target.pnp;
  c.fastTransistor = target.fastTransistor;
  c.trimmed = true;
  c.frequencyHz = target.frequencyHz;
  c.loadOhms = target.loadOhms;
  c.rc = stock.nearestResistor(level.collectorOhms);
  c.r1 = stock.nearestResistor(divider * kSupplyVolts / kDividerVolts);
  c.r2 = stock.nearestResistor(1 / (1 / divider - 1 / c.r1));
  const double emitterVolts = kSupplyVolts * c.r2 / (c.r1 + c.r2) - kBaseEmitterVolts;
  double amps = level.currentFactor * std::numbers::sqrt2 * kTargetAmplitudeVrms /
                (kAmplitudeFactor * kNetworkShare * parallel(c.rc, target.loadOhms));
  amps = std::min(amps, (kSupplyVolts - emitterVolts - kLeastCollectorEmitterVolts) / c.rc);
  c.res = stock.resistors.front();
  c.re = stock.nearestResistor(std::max(emitterVolts / amps - c.res, c.res));
  // C2's reactance a tenth of the load: the output moves the phase little.
  c.c2 = stock.capacitorAtLeast(capacitorFor(0.1 * target.loadOhms, target.frequencyHz));
  c.c1 = c.c3 = c.c4 = c.c5 = stock.capacitors.front().farads;
  c.r3 = c.r4 = c.rc;
  return c;
}

BiasPoints findBias(const std::vector<OscillatorCircuit>& circuits, const TrimOptions& options) {
  const TransistorModel& model = transistorModel(circuits.front());
  std::vector<OscillatorCircuit> runs;
  for (const OscillatorCircuit& circuit : circuits) {
    for (double gain : {model.typicalGain, model.lowestGain, model.highestGain}) {
      runs.push_back(circuit);
      runs.back().currentGainScale = gain / model.typicalGain;
    }
  }
  const OperatingPoints found =
      findOperatingPoints(runs, SimulatorProgram{options.simulation.program, options.simulation.timeLimit, options.simulation.slots},
                          {}, poolSize(options.threads));
  BiasPoints bias;
  if (!found.error.empty()) {
    bias.error = found.error;
    return bias;
  }
  for (std::size_t i = 0; i < circuits.size(); ++i) {
    bias.points.push_back({circuits[i], found.points[3 * i], found.points[3 * i + 1], found.points[3 * i + 2]});
  }
  return bias;
}

BiasPoints correctedBias(const BiasPoint& bias, double amplitudeError, const StockValues& stock,
                         const TrimOptions& options) {
  OscillatorCircuit next = bias.circuit;
  const double total = (next.res + next.re) * std::pow(1 + amplitudeError, kCurrentCorrectionPower);
  next.re = stock.nearestResistor(std::max(total - next.res, next.res));
  return findBias({next}, options);
}

}  // namespace quarlent
