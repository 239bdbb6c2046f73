#pragma once
// The transistor models of the netlist: Gummel-Poon parameters of our own,
// worked out from the published datasheet figures of the two parts.
#include <string>
#include <string_view>

namespace quarlent {

struct TransistorModel {
  std::string_view name;     // the model name the netlist's Q1 line uses
  std::string_view comment;  // where each parameter comes from, as netlist comment lines
  std::string_view model;    // the .model line
  // The datasheet's spread of the small-signal current gain at 1 mA, and
  // the gain the model itself shows there (the spread's geometric middle).
  double lowestGain;
  double highestGain;
  double typicalGain;
  // The model's ohmic resistances in the emitter and collector leads (RE,
  // RC of the .model line); the base's (RB) the simulator reports itself.
  double emitterLeadOhms;
  double collectorLeadOhms;
};

// "2N5087" (PNP) when `pnp`, "2N5089" (NPN) otherwise.
const TransistorModel& transistorModel(bool pnp);

// The .model line with the forward current gain BF multiplied by
// `gainScale`: a transistor of the same type with a current gain of
// `gainScale` times the typical one. 1 gives the line unchanged.
std::string modelLine(const TransistorModel& model, double gainScale);

}  // namespace quarlent
