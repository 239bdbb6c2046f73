#pragma once
// What every stage of a design pass works on: the console it shows its
// screens on, the design loop's state, and where the tables are; with the
// trim, what it needs and what it found for the pass.
#include <optional>
#include <utility>

#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "design/trimmed_values.h"
#include "simulation/stock_values.h"
#include "simulation/trim.h"

namespace quarlent {

class TextConsole;

// The calculator's trim (--trim): each design is trimmed and checked by
// simulation before its results are shown.
struct TrimSettings {
  TrimOptions options;
  // The tables' values, read at the first trim of the run.
  std::optional<StockValues> stock;
};

// What the trim found for the current pass: the trimmed values to show,
// or that the design could not be verified. Cleared at the start of every
// pass, like the design state.
struct TrimOutcome {
  std::optional<TrimmedValues> trimmed;
  bool notVerified = false;
};

struct DesignSession {
  DesignSession(TextConsole& console_, DesignState& state_, TableLocation tables_, TrimSettings* trim_ = nullptr)
      : console(console_), state(state_), tables(std::move(tables_)), trim(trim_) {}

  TextConsole& console;
  DesignState& state;
  TableLocation tables;
  TrimSettings* trim = nullptr;  // none: the calculator as described, no trim
  TrimOutcome outcome;
};

}  // namespace quarlent
