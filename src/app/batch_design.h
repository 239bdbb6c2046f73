#pragma once
// `quarlent design`: one design computed without a screen, for scripts.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "design/design_state.h"
#include "design/standard_value_table.h"

namespace quarlent {

struct DesignRequest {
  double frequencyHz = 0;
  std::optional<double> loadOhms;  // none: the default 5000 ohms
  bool pnp = false;
  bool json = false;
  std::optional<std::filesystem::path> pngFile;
};

// Checks the request as the entry screen checks its answers and fills the
// inputs; gives the rejection message otherwise.
std::optional<std::string> prepareDesignInputs(const DesignRequest& request, DesignInputs& inputs);

// Computes the design of `inputs` into `state` (the same stages as the
// interactive program, on a console nobody sees). Throws TableFault.
void computeDesign(DesignState& state, const TableLocation& tables);

// Runs the command; gives the exit status.
int runDesignCommand(const DesignRequest& request, const TableLocation& tables, std::ostream& out, std::ostream& err);

}  // namespace quarlent
