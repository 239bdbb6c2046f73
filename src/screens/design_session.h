#pragma once
// What every stage of a design pass works on: the console it shows its
// screens on, the design loop's state, and where the tables are.
#include "design/design_state.h"
#include "design/standard_value_table.h"

namespace quarlent {

class TextConsole;

struct DesignSession {
  TextConsole& console;
  DesignState& state;
  TableLocation tables;
};

}  // namespace quarlent
