#include "simulation/board_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/parallel_for.h"
#include "simulation/transistor_models.h"

namespace quarlent {

std::vector<BoardCorner> boardCorners(const OscillatorCircuit& circuit) {
  const TransistorModel& model = transistorModel(circuit);
  const double typical = model.typicalGain, low = model.lowestGain, high = model.highestGain;
  return {
      {typical, kRoomTemperatureC, kNominalSupplyVolts},
      {low, kRoomTemperatureC, kNominalSupplyVolts},
      {high, kRoomTemperatureC, kNominalSupplyVolts},
      {typical, kColdC, kNominalSupplyVolts},
      {typical, kHotC, kNominalSupplyVolts},
      {typical, kRoomTemperatureC, kLowRailVolts},
      {typical, kRoomTemperatureC, kHighRailVolts},
      {low, kColdC, kLowRailVolts},
      {low, kHotC, kLowRailVolts},
      {high, kColdC, kHighRailVolts},
  };
}

OscillatorCircuit atCorner(OscillatorCircuit circuit, const BoardCorner& corner) {
  circuit.currentGainScale = corner.currentGain / transistorModel(circuit).typicalGain;
  circuit.temperatureC = corner.temperatureC;
  circuit.supplyVolts = corner.supplyVolts;
  return circuit;
}

std::string cornerText(const BoardCorner& corner) {
  char text[80];
  std::snprintf(text, sizeof text, "hFE %.4g, %.3g \u00b0C, %.3g V", corner.currentGain, corner.temperatureC,
                corner.supplyVolts);
  return text;
}

bool holdsAt(const SimulationResult& simulation, double targetHz) {
  return simulation.oscillates() && simulation.frequencyHz &&
         std::fabs(*simulation.frequencyHz / targetHz - 1) <= kCornerAim;
}

std::vector<CornerCheck> checkCorners(const OscillatorCircuit& circuit, const std::vector<BoardCorner>& corners,
                                      double targetHz, const SimulationOptions& options, unsigned threads) {
  std::vector<CornerCheck> checks(corners.size());
  parallelFor(corners.size(), threads, [&](std::size_t i) {
    checks[i].corner = corners[i];
    checks[i].simulation = simulateCircuit(atCorner(circuit, corners[i]), options);
    checks[i].holds = holdsAt(checks[i].simulation, targetHz);
  });
  return checks;
}

std::optional<CornerSpread> cornerSpread(const std::vector<CornerCheck>& checks, double targetHz) {
  std::optional<CornerSpread> spread;
  for (const CornerCheck& c : checks) {
    const SimulationResult& s = c.simulation;
    if (!s.oscillates() || !s.frequencyHz || !s.amplitudeVrms) continue;
    const double error = *s.frequencyHz / targetHz - 1;
    if (!spread) {
      spread = CornerSpread{error, error, error, *s.amplitudeVrms, *s.amplitudeVrms};
      continue;
    }
    spread->lowestError = std::min(spread->lowestError, error);
    spread->highestError = std::max(spread->highestError, error);
    if (std::fabs(error) > std::fabs(spread->worstError)) spread->worstError = error;
    spread->lowestVrms = std::min(spread->lowestVrms, *s.amplitudeVrms);
    spread->highestVrms = std::max(spread->highestVrms, *s.amplitudeVrms);
  }
  return spread;
}

const CornerCheck* firstFailedCorner(const std::vector<CornerCheck>& checks) {
  for (const CornerCheck& c : checks) {
    if (!c.holds) return &c;
  }
  return nullptr;
}

}  // namespace quarlent
