#pragma once
// `quarlent design`: one design computed without a screen, for scripts.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "simulation/simulation.h"
#include "simulation/tolerance_analysis.h"

namespace quarlent {

struct DesignRequest {
  double frequencyHz = 0;
  std::optional<double> loadOhms;  // none: the default 5000 ohms
  bool pnp = false;
  bool json = false;
  bool report = true;  // the table, or the JSON, goes to the output
  std::optional<std::filesystem::path> pngFile;
  std::optional<std::filesystem::path> netlistFile;  // the netlist, for ngspice on its own
  bool simulate = false;                             // the simulation check of the design
  // The trimmed design beside the design; --png, --netlist and --tolerance
  // then act on the trimmed design.
  bool trim = false;
  int toleranceRuns = 0;                             // Monte Carlo runs of the tolerance spread
  std::uint64_t seed = 1;                            // of the tolerance spread
  unsigned jobs = 0;                                 // simulations at once; 0: one for each core
  SimulationOptions simulation;
};

// Checks the request as the entry screen checks its answers and fills the
// inputs; gives the rejection message otherwise.
std::optional<std::string> prepareDesignInputs(const DesignRequest& request, DesignInputs& inputs);

// Runs the command; gives the exit status: 0, 2 for a rejected request, 1
// for a table fault, a file that cannot be written or a simulation that
// failed to run (the design and whatever did run are reported first); with
// `trim`, 3 when no design of the circuit can work at this point (the
// reason is reported, and no file is written).
int runDesignCommand(const DesignRequest& request, const TableLocation& tables, std::ostream& out, std::ostream& err);

}  // namespace quarlent
