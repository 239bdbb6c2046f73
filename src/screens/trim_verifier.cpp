#include "screens/trim_verifier.h"

#include <cstdio>

#include "simulation/netlist.h"
#include "simulation/simulator.h"
#include "simulation/transistor_models.h"

namespace quarlent {

namespace {

// Why a trim could not be made, in the two lines of the verification
// stage's message.
Verification notVerified(const TrimResult& trim, const DesignInputs& in) {
  Verification why;
  switch (trim.verdict) {
    case TrimVerdict::kAboveCeiling: {
      // Formatted whole: g++ 12 warns falsely of an overlapping copy in
      // a chain of appends here in a Release build. The transistor is the
      // one the trim tried last: above the ceiling of the design's own, the
      // faster part.
      const bool pnp = in.polarity == 1;
      const bool fast = trim.noDesign && trim.noDesign->fastTransistor;
      const std::string part = fast ? std::string(transistorModel(pnp, true).part) : in.transistorPart;
      char line[96];
      std::snprintf(line, sizeof line, " %.2g mhz with the %s: not verified.",
                    trim.noDesign ? trim.noDesign->ceilingHz / 1e6 : 0.0, part.c_str());
      why.first = " No design of this circuit oscillates above";
      why.second = line;
      return why;
    }
    case TrimVerdict::kLoadTooHeavy:
      why.first = " The load is too heavy for this circuit at";
      why.second = " this frequency: the design is not verified.";
      return why;
    case TrimVerdict::kDoesNotHold:
      why.first = " No design here holds at every corner,";
      if (trim.noDesign && trim.noDesign->failedCorner) {
        // The console's characters are code page 437: its degree sign.
        const BoardCorner& corner = trim.noDesign->failedCorner->corner;
        char line[96];
        std::snprintf(line, sizeof line, " hFE %.4g, %.3g \xF8" "C, %.3g V: not verified.", corner.currentGain,
                      corner.temperatureC, corner.supplyVolts);
        why.second = line;
      } else {
        why.second = " the design is not verified.";
      }
      return why;
    case TrimVerdict::kFailed:
    case TrimVerdict::kTrimmed: break;
  }
  return simulatorNotRun();
}

}  // namespace

void TrimVerifier::stop() { stopSimulators(); }

Verification TrimVerifier::verify(const DesignState& state, const TableLocation& tables) {
  if (!stock) stock = readStockValues(tables);
  const OscillatorCircuit circuit = oscillatorCircuit(state);
  last.reset();
  const TrimResult& result = last.emplace(trimDesign(circuit.frequencyHz, circuit.loadOhms, circuit.pnp, *stock, options));
  if (result.verdict == TrimVerdict::kTrimmed) return Verification{trimmedValues(result), {}, {}};
  return notVerified(result, state.inputs);
}

}  // namespace quarlent
