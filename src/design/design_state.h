#pragma once
// The design state that the stages of a pass share. The design loop owns it
// for the whole run; every pass starts by resetting it.
#include <string>

namespace quarlent {

struct DesignInputs {
  float frequencyHz = 0;  // hertz
  float loadOhms = 0;     // ohms
  float polarity = 0;     // 1 for PNP, anything else NPN
  std::string transistorPart;  // "2N5089" (NPN) or "2N5087" (PNP)
};

// All in ohms and farads. RC is the fixed 4870 ohms and is not stored.
struct ComponentValues {
  float reTotal = 0;            // RE + RES, 1100
  float rPhase = 0;             // R3 = R4, computed, never standardised
  float cPhaseTarget = 0;       // computed C3 = C4 = C5
  float r1Target = 0;
  float r2Target = 0;
  float biasParallelOhms = 0;   // R1 || R2
  float effectiveLoadOhms = 0;  // load seen by the collector
  float c1Target = 0;
  float c2Target = 0;
  float resTarget = 0;
  float reTarget = 0;
  // Standard values chosen from the tables.
  float cPhase = 0;
  float r1 = 0;
  float r2 = 0;
  float c1 = 0;
  float c2 = 0;
  float res = 0;
  float re = 0;
};

// Every field of ComponentValues with its name, in the order declared: for
// writers that list them all (the JSON output) and for tests.
struct ComponentField {
  const char* name;
  float ComponentValues::*field;
};

inline constexpr ComponentField kComponentFields[] = {
    {"reTotal", &ComponentValues::reTotal},
    {"rPhase", &ComponentValues::rPhase},
    {"cPhaseTarget", &ComponentValues::cPhaseTarget},
    {"r1Target", &ComponentValues::r1Target},
    {"r2Target", &ComponentValues::r2Target},
    {"biasParallelOhms", &ComponentValues::biasParallelOhms},
    {"effectiveLoadOhms", &ComponentValues::effectiveLoadOhms},
    {"c1Target", &ComponentValues::c1Target},
    {"c2Target", &ComponentValues::c2Target},
    {"resTarget", &ComponentValues::resTarget},
    {"reTarget", &ComponentValues::reTarget},
    {"cPhase", &ComponentValues::cPhase},
    {"r1", &ComponentValues::r1},
    {"r2", &ComponentValues::r2},
    {"c1", &ComponentValues::c1},
    {"c2", &ComponentValues::c2},
    {"res", &ComponentValues::res},
    {"re", &ComponentValues::re},
};
static_assert(sizeof(kComponentFields) / sizeof(kComponentFields[0]) * sizeof(float) == sizeof(ComponentValues),
              "every component value is listed");

inline constexpr const char* kAbortRequested = "TRUE";

struct DesignState {
  DesignInputs inputs;
  ComponentValues values;
  std::string abortFlag;  // "TRUE": skip the rest of the pass

  bool aborted() const { return abortFlag == kAbortRequested; }
};

// Every number to 0, every text and the abort flag to the empty text.
inline void resetDesignState(DesignState& state) { state = DesignState{}; }

}  // namespace quarlent
