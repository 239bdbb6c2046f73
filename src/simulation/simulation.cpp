#include "simulation/simulation.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/child_process.h"
#include "platform/interruption.h"
#include "simulation/waveform_measurement.h"

namespace quarlent {

namespace {

namespace fs = std::filesystem;

// Where the work folders go: TMPDIR when it names a folder that takes one,
// else the system's temporary folder.
std::vector<fs::path> temporaryFolders() {
  std::vector<fs::path> folders;
  if (const char* given = std::getenv("TMPDIR"); given != nullptr && *given != '\0') folders.emplace_back(given);
  const fs::path system = P_tmpdir;
  if (folders.empty() || folders.front() != system) folders.push_back(system);
  return folders;
}

// A fresh directory for one simulation, removed with everything in it when
// it goes out of scope; or the caller's directory, left as it is.
class WorkDirectory {
 public:
  explicit WorkDirectory(const fs::path& given) {
    if (!given.empty()) {
      path_ = given;
      return;
    }
    for (const fs::path& folder : temporaryFolders()) {
      std::string pattern = (folder / "quarlent-sim-XXXXXX").string();
      if (char* made = mkdtemp(pattern.data())) {
        path_ = made;
        owned_ = true;
        return;
      }
      if (!failure_.empty()) failure_ += "; ";
      failure_ += "cannot make a work folder in " + folder.string() + ": " + std::strerror(errno);
    }
  }
  ~WorkDirectory() {
    if (owned_) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const fs::path& path() const { return path_; }
  const std::string& failure() const { return failure_; }  // when there is no path

 private:
  fs::path path_;
  bool owned_ = false;
  std::string failure_;
};

// The first line of the simulator's output that reports an error, if any.
std::string firstErrorLine(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("rror") != std::string::npos || line.find("too small") != std::string::npos) return line;
  }
  return {};
}

struct RunMeasurement {
  std::string error;   // non-empty: the run failed
  double rmsFirstHalf = 0;
  double rmsSecondHalf = 0;
  std::optional<WaveformMeasurement> secondHalf;
};

RunMeasurement runOnce(const NetlistMaker& netlist, double frequencyHz, const TransientPlan& plan,
                       const SimulationOptions& options, const fs::path& directory, const std::string& name) {
  RunMeasurement result;
  const fs::path circuitFile = directory / (name + ".cir");
  const fs::path dataFile = directory / (name + ".data");
  {
    std::ofstream out(circuitFile);
    out << netlist(NetlistOptions{plan, dataFile});
    if (!out) {
      result.error = "cannot write the netlist to " + circuitFile.string();
      return result;
    }
  }
  std::error_code ignored;
  fs::remove(dataFile, ignored);
  // -n: no user's or local init file, whose settings could change the run.
  const ChildOutcome outcome = runChildProcess({options.program, "-b", "-n", circuitFile.string()}, options.timeLimit);
  if (!outcome.succeeded()) {
    result.error = outcome.describe(options.program);
    if (const std::string line = firstErrorLine(outcome.output); !line.empty()) result.error += " (" + line + ")";
    return result;
  }
  std::string error;
  auto wave = readWaveformData(dataFile, &error);
  const double stop = plan.stopTime(frequencyHz);
  if (!wave || wave->time.back() < stop * (1 - 1e-6)) {
    result.error = wave ? "the simulation stopped before its end" : error;
    if (const std::string line = firstErrorLine(outcome.output); !line.empty()) result.error += " (" + line + ")";
    return result;
  }
  const double from = plan.keptFrom(frequencyHz);
  const double middle = (from + stop) / 2;
  result.rmsFirstHalf = windowRms(*wave, from, middle);
  result.secondHalf = measureWaveform(*wave, middle, stop);
  result.rmsSecondHalf = result.secondHalf ? result.secondHalf->rmsVolts : windowRms(*wave, middle, stop);
  return result;
}

double relativeChange(const RunMeasurement& m) {
  if (m.rmsFirstHalf > 0) return m.rmsSecondHalf / m.rmsFirstHalf - 1;
  return m.rmsSecondHalf > 0 ? std::numeric_limits<double>::infinity() : 0;
}

// Oscillates, decays, or neither yet (nullopt).
std::optional<SimulationVerdict> judge(const RunMeasurement& m) {
  const double change = relativeChange(m);
  if (m.rmsSecondHalf >= kOscillationThresholdVrms && std::fabs(change) <= kSteadyChange && m.secondHalf &&
      m.secondHalf->periods >= 2) {
    return SimulationVerdict::kOscillates;
  }
  // Below the floor there is nothing left but the simulator's residue,
  // whose ups and downs mean nothing.
  if (m.rmsSecondHalf < kSignalFloorVrms) return SimulationVerdict::kDecays;
  if (m.rmsSecondHalf < kOscillationThresholdVrms && change <= 0) return SimulationVerdict::kDecays;
  return std::nullopt;
}

SimulationResult resultOf(const RunMeasurement& m, SimulationVerdict verdict, const TransientPlan& plan) {
  SimulationResult r;
  r.verdict = verdict;
  r.simulatedPeriods = plan.periods;
  r.amplitudeVrms = m.rmsSecondHalf;
  r.amplitudeChange = relativeChange(m);
  if (m.secondHalf && m.rmsSecondHalf >= kSignalFloorVrms) r.frequencyHz = m.secondHalf->frequencyHz;
  return r;
}

}  // namespace

const char* verdictName(SimulationVerdict verdict) {
  switch (verdict) {
    case SimulationVerdict::kOscillates: return "oscillates";
    case SimulationVerdict::kDecays: return "decays";
    case SimulationVerdict::kNotSettled: return "does not settle";
    case SimulationVerdict::kFailed: break;
  }
  return "simulation failed";
}

SimulationResult simulateNetlist(const NetlistMaker& netlist, double frequencyHz, const SimulationOptions& options) {
  SimulationResult failed;
  if (!(frequencyHz > 0) || !std::isfinite(frequencyHz)) {
    failed.error = "no design frequency to simulate";
    return failed;
  }
  if (interruptionRequested()) {
    failed.error = "the run was interrupted";
    return failed;
  }
  WorkDirectory directory(options.workDirectory);
  if (directory.path().empty()) {
    failed.error = directory.failure();
    return failed;
  }
  RunMeasurement first = runOnce(netlist, frequencyHz, options.first, options, directory.path(), "first");
  if (!first.error.empty()) {
    failed.error = first.error;
    return failed;
  }
  if (auto verdict = judge(first)) return resultOf(first, *verdict, options.first);

  RunMeasurement longer = runOnce(netlist, frequencyHz, options.extended, options, directory.path(), "extended");
  if (!longer.error.empty()) {
    failed.error = longer.error;
    return failed;
  }
  return resultOf(longer, judge(longer).value_or(SimulationVerdict::kNotSettled), options.extended);
}

SimulationResult simulateCircuit(const OscillatorCircuit& circuit, const SimulationOptions& options) {
  return simulateNetlist([&](const NetlistOptions& netlistOptions) { return writeNetlist(circuit, netlistOptions); },
                         circuit.frequencyHz, options);
}

}  // namespace quarlent
