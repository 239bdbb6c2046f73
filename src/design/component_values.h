#pragma once
// The oscillator's design equations: from the frequency and the load to the
// phase network, the bias divider, the collector load, C1 and C2, with the
// standard values chosen from the tables on the way.
#include "design/design_session.h"

namespace quarlent {

// Every design value is stored as the single-precision value nearest to
// its formula, which is evaluated with a 64-bit significand.
inline float storeDesignValue(long double value) { return static_cast<float>(value); }

// One design pass's computation of the component values, behind the
// "COMPUTING VALUES" progress screen. Does nothing at all (no screen, no
// value, no table) when the pass is aborted. Throws TableFault.
void computeComponentValues(DesignSession& session);

// The computation's three uses of the tables, in the order it makes them.
// Each opens its table once, selects in the order given, writes the fields
// and closes the table; each does nothing when the pass is aborted.
void selectPhaseCapacitor(DesignSession& session);   // cPhaseTarget -> cPhase
void selectBiasResistors(DesignSession& session);    // r1Target -> r1, r2Target -> r2
void selectOutputCapacitors(DesignSession& session); // c1Target -> c1, c2Target -> c2

}  // namespace quarlent
