#include "simulation/simulator_run.h"

#include <fstream>

#include "platform/child_process.h"

namespace quarlent {

namespace fs = std::filesystem;

std::string firstErrorLine(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("rror") != std::string::npos || line.find("too small") != std::string::npos) return line;
  }
  return {};
}

SimulatorRun runSimulator(const std::string& netlist, const fs::path& directory, const std::string& name,
                          const SimulatorProgram& simulator) {
  SimulatorRun run;
  const fs::path circuitFile = directory / (name + ".cir");
  run.log = directory / (name + ".log");
  {
    std::ofstream out(circuitFile);
    out << netlist;
    if (!out) {
      run.error = "cannot write the netlist to " + circuitFile.string();
      return run;
    }
  }
  const ChildOutcome outcome =
      runChildProcess({simulator.program, "-b", "-n", circuitFile.string()}, run.log, simulator.timeLimit);
  if (!outcome.succeeded()) {
    run.error = outcome.describe(simulator.program);
    if (const std::string line = firstErrorLine(run.log); !line.empty()) run.error += " (" + line + ")";
  }
  return run;
}

}  // namespace quarlent
