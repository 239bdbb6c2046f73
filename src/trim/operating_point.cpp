#include "trim/operating_point.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "platform/parallel_for.h"
#include "simulation/simulator.h"
#include "simulation/transistor_models.h"

namespace quarlent {

namespace {

constexpr const char* kMarker = "quarlent-operating-point";

// The element lines that set the bias, with their values in a circuit.
struct BiasPart {
  const char* name;
  double OscillatorCircuit::*value;
};
constexpr BiasPart kBiasParts[] = {
    {"rc", &OscillatorCircuit::rc}, {"r1", &OscillatorCircuit::r1}, {"r2", &OscillatorCircuit::r2},
    {"res", &OscillatorCircuit::res}, {"re", &OscillatorCircuit::re},
};

std::string gainLine(const OscillatorCircuit& c) {
  // BF of the scaled model, as the netlist's model line writes it.
  const std::string line = modelLine(transistorModel(c), c.currentGainScale);
  const std::size_t at = line.find(" BF=") + 4;
  return "altermod " + std::string(transistorModel(c).name) + " bf = " + line.substr(at, line.find(' ', at) - at);
}

// The commands of the run: each circuit's values set in turn, its
// operating point and its report.
std::string commands(const std::vector<OscillatorCircuit>& circuits) {
  std::ostringstream out;
  for (std::size_t i = 0; i < circuits.size(); ++i) {
    if (i > 0) {
      for (const BiasPart& part : kBiasParts) {
        out << "alter " << part.name << " = " << spiceNumber(circuits[i].*part.value) << "\n";
      }
      out << gainLine(circuits[i]) << "\n";
    }
    // Only the parameters read: a short report, far inside what is kept
    // of a simulator's output.
    out << "op\necho " << kMarker << "\nshow q1 : ic vbe vbc gm gpi gmu gx go cpi cmu cbx\n";
  }
  return out.str();
}


// The circuits' operating points in one run of the simulator.
OperatingPoints operatingPointsInOneRun(const std::vector<OscillatorCircuit>& some, const SimulatorProgram& simulator,
                                        const std::filesystem::path& workDirectory, const std::string& name) {
  OperatingPoints result;
  const std::unique_ptr<Simulator> opened =
      openSimulator(SimulatorSettings{simulator.program, simulator.timeLimit, workDirectory, simulator.slots});
  NetlistOptions deck;
  deck.deckOnly = true;
  deck.withTransient = false;
  const SimulatorAnswer answer =
      opened->run(SimulatorRequest{name, writeNetlist(some.front(), deck), commands(some), false, {}});
  if (!answer.error.empty()) {
    result.error = answer.error;
    return result;
  }
  const auto points = readOperatingPoints(answer.output);
  if (points.size() != some.size()) {
    result.error = "the simulator reported " + std::to_string(points.size()) + " of " +
                   std::to_string(some.size()) + " operating points";
    if (const std::string line = firstErrorLine(answer.output); !line.empty()) result.error += " (" + line + ")";
    return result;
  }
  for (const auto& p : points) {
    if (!p) {
      result.error = "the simulator's report of the operating point is incomplete or beyond what this circuit can give";
      result.points.clear();
      return result;
    }
    result.points.push_back(*p);
  }
  return result;
}

}  // namespace

std::vector<std::optional<TransistorOperatingPoint>> readOperatingPoints(const std::string& log) {
  std::vector<std::map<std::string, double>> blocks;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(kMarker) != std::string::npos) {
      blocks.emplace_back();
      continue;
    }
    if (blocks.empty()) continue;
    std::istringstream fields(line);
    std::string name, value, rest;
    if (!(fields >> name >> value) || (fields >> rest)) continue;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end && *end == '\0' && std::isfinite(number)) blocks.back()[name] = number;
  }
  std::vector<std::optional<TransistorOperatingPoint>> points;
  for (const auto& b : blocks) {
    auto get = [&](const char* name, double& into) {
      auto it = b.find(name);
      if (it == b.end()) return false;
      into = it->second;
      return true;
    };
    TransistorOperatingPoint p;
    double ic = 0, vbe = 0, vbc = 0;
    const bool complete = get("ic", ic) && get("vbe", vbe) && get("vbc", vbc) && get("gm", p.gm) &&
                          get("gpi", p.gpi) && get("gmu", p.gmu) && get("gx", p.gx) && get("go", p.go) &&
                          get("cpi", p.cpi) && get("cmu", p.cmu) && get("cbx", p.cbx);
    // Beyond any of these the simulator has failed, whatever it printed: a
    // small-signal transistor on a 12 V rail comes nowhere near them.
    const bool physical = std::fabs(ic) <= 1 && std::fabs(vbe) <= 1000 && std::fabs(vbc) <= 1000 &&
                          std::fabs(p.gm) <= 1e6 && std::fabs(p.gpi) <= 1e6 && std::fabs(p.gmu) <= 1e6 &&
                          std::fabs(p.gx) <= 1e6 && std::fabs(p.go) <= 1e6 && std::fabs(p.cpi) <= 1e-3 &&
                          std::fabs(p.cmu) <= 1e-3 && std::fabs(p.cbx) <= 1e-3;
    if (!complete || !physical) {
      points.emplace_back();
      continue;
    }
    p.collectorAmps = std::fabs(ic);
    p.collectorEmitterVolts = std::fabs(vbe - vbc);
    points.push_back(p);
  }
  return points;
}

OperatingPoints findOperatingPoints(const std::vector<OscillatorCircuit>& circuits, const SimulatorProgram& simulator,
                                    const std::filesystem::path& workDirectory, unsigned runsAtOnce) {
  OperatingPoints result;
  if (circuits.empty()) return result;
  // At most this many circuits to a run, so that no report comes near the
  // part of a simulator's output that is kept (some 350 bytes each); with
  // fewer than about this many a run's own start outweighs what its
  // circuits take. The runs go side by side, each with a simulator of its
  // own; each holds a slot while it runs, like any other.
  constexpr std::size_t kCircuitsARun = 64;
  constexpr std::size_t kWorthARun = 16;
  const std::size_t n = circuits.size();
  const std::size_t runs = std::max((n + kCircuitsARun - 1) / kCircuitsARun,
                                    std::min<std::size_t>(std::max(runsAtOnce, 1u), (n + kWorthARun - 1) / kWorthARun));
  std::vector<OperatingPoints> found(runs);
  parallelFor(runs, static_cast<unsigned>(runs), [&](std::size_t r) {
    const std::vector<OscillatorCircuit> some(circuits.begin() + static_cast<long>(r * n / runs),
                                              circuits.begin() + static_cast<long>((r + 1) * n / runs));
    found[r] = operatingPointsInOneRun(some, simulator, workDirectory, r == 0 ? "bias" : "bias" + std::to_string(r));
  });
  // The first run's error, in order, as one run after another would give.
  for (OperatingPoints& f : found) {
    if (!f.error.empty()) {
      result.error = std::move(f.error);
      return result;
    }
    result.points.insert(result.points.end(), f.points.begin(), f.points.end());
  }
  return result;
}

}  // namespace quarlent
