#pragma once
// The transistor models of the netlist: Gummel-Poon parameters of our own,
// worked out from the published datasheet figures of the two parts.
#include <string_view>

namespace quarlent {

struct TransistorModel {
  std::string_view name;     // the model name the netlist's Q1 line uses
  std::string_view comment;  // where each parameter comes from, as netlist comment lines
  std::string_view model;    // the .model line
};

// "2N5087" (PNP) when `pnp`, "2N5089" (NPN) otherwise.
const TransistorModel& transistorModel(bool pnp);

}  // namespace quarlent
