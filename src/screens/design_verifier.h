#pragma once
// What checks a design before its results are shown: the trim with the
// simulator where one can run, or a stand-in that says none can. The
// verification stage shows its screens whatever does the check.
#include <optional>
#include <string>

#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "design/trimmed_values.h"

namespace quarlent {

struct Verification {
  // The trimmed values of a design that was verified; none: not verified.
  std::optional<TrimmedValues> trimmed;
  // Without trimmed values: why not, in two lines of at most 44 columns.
  std::string first, second;
};

// Not verified: the simulator could not be run, or gave no answer.
inline Verification simulatorNotRun() {
  return Verification{std::nullopt, " The simulator (ngspice) could not be run:", " the design is not verified."};
}

class DesignVerifier {
 public:
  virtual ~DesignVerifier() = default;
  // Checks the design in `state` (its inputs and component values).
  // Throws TableFault.
  virtual Verification verify(const DesignState& state, const TableLocation& tables) = 0;
  // Ends a verify() under way on another thread as soon as it can (what it
  // then returns does not count), for Ctrl+C at the verification stage.
  virtual void stop() {}
};

}  // namespace quarlent
