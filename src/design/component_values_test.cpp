#include "design/component_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "design/design_test_support.h"
#include "design/emitter_split.h"

namespace quarlent {
namespace {

using fixtures::Design;

using fixtures::expectValue;
using fixtures::TableDirectory;
using Field = float ComponentValues::*;

struct Check {
  const char* name;
  Field field;
  const char* given;
};

#define FIELD(f) #f, &ComponentValues::f

// A capacitor table in which 5 pF (every high-regime target) is nearest to
// 5.6 pF, beside the installed resistor table.
struct HighRegimeTables {
  TableDirectory dir;
  HighRegimeTables() {
    dir.writeCapacitors({3.3e-12, 5.6e-12, 1e-6, 1.0});
    dir.copyInstalled(kResistorTableName);
  }
};

// --- The worked designs -----------------------------------------------------

TEST(ComputeComponentValues, WorkedDesigns) {
  HighRegimeTables high;
  struct Case {
    const char* name;
    float frequencyHz;
    float loadOhms;
    TableLocation tables;
    std::vector<Check> checks;
  };
  const TableLocation installed = fixtures::installedTables();
  const std::vector<Case> cases{
      {"840000 Hz: still the low regime",
       840000.0f,
       5000.0f,
       installed,
       {{FIELD(reTotal), "=1100"},
        {FIELD(rPhase), "=15400"},
        {FIELD(cPhaseTarget), "5.0247e-12"},
        {FIELD(r1Target), "=100000"},
        {FIELD(r2Target), "=18200"},
        {FIELD(biasParallelOhms), "=15398"}}},
      {"840001 Hz: the high regime",
       840001.0f,
       5000.0f,
       installed,
       {{FIELD(cPhaseTarget), "=5e-12"},
        {FIELD(rPhase), "15476.17"},
        {FIELD(r1Target), "100494.6"},
        {FIELD(r2Target), "18290.02"},
        {FIELD(biasParallelOhms), "15473.79"}}},
      {"1000 Hz, 5000 ohm",
       1000.0f,
       5000.0f,
       installed,
       {{FIELD(cPhaseTarget), "4.220779e-9"},
        {FIELD(cPhase), "=4.7e-9"},
        {FIELD(r1Target), "=100000"},
        {FIELD(r2Target), "=18200"},
        {FIELD(biasParallelOhms), "=15398"},
        {FIELD(effectiveLoadOhms), "2057.406"},
        {FIELD(c2Target), "4.46329e-7"},
        {FIELD(c1Target), "4.646707e-5"},
        {FIELD(r1), "=100000"},
        {FIELD(r2), "=18200"},
        {FIELD(c1), "=47e-6"},
        {FIELD(c2), "=470e-9"}}},
      {"1000 Hz, 1000 ohm", 1000.0f, 1000.0f, installed, {{FIELD(cPhase), "=4.7e-9"}, {FIELD(effectiveLoadOhms), "777.5754"}}},
      {"1 MHz",
       1000000.0f,
       5000.0f,
       installed,
       {{FIELD(rPhase), "=13000"},
        {FIELD(r1Target), "84415.59"},
        {FIELD(r2Target), "15363.64"},
        {FIELD(biasParallelOhms), "12998"},
        {FIELD(c1Target), "5.5047e-8"}}},
      {"10 MHz with a 5.6 pF phase capacitor",
       10000000.0f,
       5000.0f,
       high.dir.location(),
       {{FIELD(rPhase), "=1300"},
        {FIELD(cPhaseTarget), "=5e-12"},
        {FIELD(cPhase), "=5.6e-12"},
        {FIELD(effectiveLoadOhms), "732.0475"},
        {FIELD(c1Target), "5.5047e-8"}}},
      {"4 Hz: C1 above its limit is replaced", 4.0f, 5000.0f, installed, {{FIELD(c1Target), "=0.009"}}},
      {"5 Hz: C1 below its limit stays", 5.0f, 5000.0f, installed, {{FIELD(c1Target), "9.293415e-3"}}},
      {"0.1 Hz, 1000 ohm: C2 has no limit", 0.1f, 1000.0f, installed, {{FIELD(c2Target), "0.017"}, {FIELD(c2), "=0.015"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design(c.frequencyHz, c.loadOhms, c.tables);
    computeComponentValues(design.state, design.tables);
    for (const Check& check : c.checks) expectValue(check.name, design.state.values.*check.field, check.given);
  }
}

// The stored values to the last bit. The reference values were obtained
// with exact rational arithmetic on the binary32 inputs and constants, each
// formula rounded once to binary32; every formula evaluated in single
// precision instead gives, for instance, rPhase = 15476.1709 at 840001 Hz.
TEST(ComputeComponentValues, StoresEachFormulaRoundedOnce) {
  struct Case {
    const char* name;
    float frequencyHz;
    std::vector<Check> checks;
  };
  const std::vector<Case> cases{
      {"840001 Hz, 5000 ohm",
       840001.0f,
       {{FIELD(rPhase), "=15476.1719"},
        {FIELD(r1Target), "=100494.625"},
        {FIELD(r2Target), "=18290.0215"},
        {FIELD(biasParallelOhms), "=15473.791"},
        {FIELD(effectiveLoadOhms), "=2105.82959"},
        {FIELD(c2Target), "=5.10187614e-10"},
        {FIELD(c1Target), "=5.50469252e-08"},
        {FIELD(resTarget), "=46.8713188"},
        {FIELD(reTarget), "=1053.12866"}}},
      {"1000 Hz, 5000 ohm",
       1000.0f,
       {{FIELD(cPhaseTarget), "=4.22077928e-09"},
        {FIELD(effectiveLoadOhms), "=2057.40625"},
        {FIELD(c2Target), "=4.46329011e-07"},
        {FIELD(c1Target), "=4.64670738e-05"},
        {FIELD(resTarget), "=45.218647"},
        {FIELD(reTarget), "=1054.78137"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design(c.frequencyHz, 5000.0f, fixtures::installedTables());
    computeComponentValues(design.state, design.tables);
    splitEmitterResistance(design.state, design.tables);
    for (const Check& check : c.checks) expectValue(check.name, design.state.values.*check.field, check.given);
  }
}

TEST(ComputeComponentValues, HighRegimeGetsTheSamePhaseCapacitorAndNearlyTheSameC1) {
  std::vector<float> phaseCapacitors;
  for (float frequencyHz : {840001.0f, 2000000.0f, 5000000.0f, 10000000.0f}) {
    SCOPED_TRACE(frequencyHz);
    Design design(frequencyHz, 5000.0f, fixtures::installedTables());
    computeComponentValues(design.state, design.tables);
    EXPECT_EQ(design.state.values.cPhaseTarget, 5e-12f);
    EXPECT_EQ(design.state.values.cPhase, 4.7e-12f);
    EXPECT_NEAR(design.state.values.c1Target, 5.5047e-8, 0.0001e-8);
  }
}

// --- The order of the table uses ---------------------------------------------

TEST(ComputeComponentValues, TableFaultsStopTheComputationWhereTheyHappen) {
  {
    SCOPED_TRACE("no table directory: the phase capacitor fails first");
    TableDirectory dir;
    Design design(1000.0f, 5000.0f, TableLocation{dir.path() / "missing"});
    try {
      computeComponentValues(design.state, design.tables);
      ADD_FAILURE() << "no TableFault";
    } catch (const TableFault& fault) {
      EXPECT_STREQ(fault.what(), "Path not found");
      EXPECT_EQ(fault.file(), design.tables.capacitorTable());
    }
    expectValue("cPhaseTarget", design.state.values.cPhaseTarget, "4.220779e-9");
    EXPECT_EQ(design.state.values.cPhase, 0.0f);
    EXPECT_EQ(design.state.values.effectiveLoadOhms, 0.0f);
  }
  {
    SCOPED_TRACE("no resistor table: the phase network is done, the bias resistors fail");
    TableDirectory dir;
    dir.copyInstalled(kCapacitorTableName);
    Design design(1000.0f, 5000.0f, dir.location());
    try {
      computeComponentValues(design.state, design.tables);
      ADD_FAILURE() << "no TableFault";
    } catch (const TableFault& fault) {
      EXPECT_STREQ(fault.what(), "File not found");
      EXPECT_EQ(fault.file(), design.tables.resistorTable());
    }
    EXPECT_EQ(design.state.values.cPhase, 4.7e-9f);
    expectValue("effectiveLoadOhms", design.state.values.effectiveLoadOhms, "2057.406");
    expectValue("c1Target", design.state.values.c1Target, "4.646707e-5");
    EXPECT_EQ(design.state.values.r1, 0.0f);
    EXPECT_EQ(design.state.values.c1, 0.0f);
  }
}

// --- The abort flag ---------------------------------------------------------

TEST(DesignEngine, AbortedPassComputesAndOpensNothing) {
  static_assert(sizeof(ComponentValues) == 18 * sizeof(float), "every field is compared");
  struct Case {
    const char* name;
    void (*run)(DesignState&, const TableLocation&);
  };
  const std::vector<Case> cases{
      {"computeComponentValues", computeComponentValues}, {"splitEmitterResistance", splitEmitterResistance},
      {"selectPhaseCapacitor", selectPhaseCapacitor},     {"selectBiasResistors", selectBiasResistors},
      {"selectOutputCapacitors", selectOutputCapacitors}, {"selectEmitterResistors", selectEmitterResistors},
  };
  TableDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing directory: any open would be a fault.
    Design design(1000.0f, 5000.0f, TableLocation{dir.path() / "missing"});
    design.state.abortFlag = kAbortRequested;
    ComponentValues& v = design.state.values;
    v.reTotal = 1100.0f;
    v.effectiveLoadOhms = 2000.0f;
    v.cPhaseTarget = v.r1Target = v.r2Target = v.c1Target = v.c2Target = v.resTarget = v.reTarget = 7.0f;
    const ComponentValues before = v;

    EXPECT_NO_THROW(c.run(design.state, design.tables));
    EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);

    // Only the exact text "TRUE" skips the pass.
    design.state.abortFlag = "true";
    EXPECT_THROW(c.run(design.state, design.tables), TableFault);
  }
}

// --- The installed tables meet the design's needs -----------------------------

TEST(DesignEngine, InstalledTablesSpanEveryTargetOfTheAcceptedInputs) {
  const TableLocation tables = fixtures::installedTables();
  StandardValueTable capacitors(tables.capacitorTable(), kCapacitorRecordLength);
  StandardValueTable resistors(tables.resistorTable(), kResistorRecordLength);
  const float capacitorFirst = capacitors.readValue(1);
  const float capacitorLast = capacitors.readValue(capacitors.recordCount());
  const float resistorFirst = resistors.readValue(1);
  const float resistorLast = resistors.readValue(resistors.recordCount());

  const std::vector<float> frequencies{0.1f, 0.15f, 1.0f, 4.0f, 5.0f, 1000.0f, 840000.0f, 840001.0f, 999999.0f,
                                       1000000.0f, 10000000.0f};
  for (float frequencyHz : frequencies) {
    const float lowestLoad = frequencyHz < 1000000.0f ? 1000.0f : 5000.0f;
    for (float loadOhms : {lowestLoad, 5000.0f, 1e9f}) {
      SCOPED_TRACE(std::to_string(frequencyHz) + " Hz, " + std::to_string(loadOhms) + " ohm");
      Design design(frequencyHz, loadOhms, tables);
      computeComponentValues(design.state, design.tables);
      splitEmitterResistance(design.state, design.tables);
      const ComponentValues& v = design.state.values;
      for (float target : {v.cPhaseTarget, v.c1Target, v.c2Target}) {
        EXPECT_LE(capacitorFirst, target);
        EXPECT_LT(target, capacitorLast);
      }
      for (float target : {v.r1Target, v.r2Target, v.reTarget}) {
        EXPECT_LE(resistorFirst, target);
        EXPECT_LT(target, resistorLast);
      }
      // Only RES may fall below the first value, at the highest frequencies.
      EXPECT_LT(v.resTarget, resistorLast);
      if (frequencyHz < 5000000.0f) {
        EXPECT_LE(resistorFirst, v.resTarget);
      }
    }
  }
}

}  // namespace
}  // namespace quarlent
