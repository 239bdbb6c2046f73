#include "design/emitter_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/component_values.h"
#include "design/design_test_support.h"

namespace quarlent {
namespace {

using fixtures::Design;

using fixtures::expectValue;
using fixtures::TableDirectory;

TEST(SplitEmitterResistance, WorkedSplits) {
  TableDirectory highRegime;  // 5 pF is nearest to 5.6 pF here
  highRegime.writeCapacitors({3.3e-12, 5.6e-12, 1e-6, 1.0});
  highRegime.copyInstalled(kResistorTableName);
  struct Case {
    const char* name;
    float frequencyHz;
    float loadOhms;
    TableLocation tables;
    const char* effectiveLoadOhms;
    const char* resTarget;
    const char* reTarget;
    float res;  // the standard values: E96
    float re;
  };
  const TableLocation installed = fixtures::installedTables();
  const std::vector<Case> cases{
      {"1000 Hz, 5000 ohm", 1000.0f, 5000.0f, installed, "2057.406", "45.21865", "1054.781", 45.3f, 1050.0f},
      {"1000 Hz, 1000 ohm: RES at a few ohms", 1000.0f, 1000.0f, installed, "777.5754", "1.538412", "1098.462", 1.54f,
       1100.0f},
      {"10 MHz with 5.6 pF: RES below zero takes the first value", 10000000.0f, 5000.0f, highRegime.location(),
       "732.0475", "-0.01544", "1100.016", 1.0f, 1100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design(c.frequencyHz, c.loadOhms, c.tables);
    computeComponentValues(design.state, design.tables);
    splitEmitterResistance(design.state, design.tables);
    const ComponentValues& v = design.state.values;
    expectValue("effectiveLoadOhms", v.effectiveLoadOhms, c.effectiveLoadOhms);
    expectValue("resTarget", v.resTarget, c.resTarget);
    expectValue("reTarget", v.reTarget, c.reTarget);
    EXPECT_EQ(v.res, c.res);
    EXPECT_EQ(v.re, c.re);
  }
}

TEST(SplitEmitterResistance, SplitsTheTotalItReads) {
  // RE takes what RES leaves of reTotal; the two standard values are chosen
  // apart and need not add up to it.
  Design design(1000.0f, 5000.0f, fixtures::installedTables());
  design.state.values.effectiveLoadOhms = 29.3f * (100.0f + 25.0f);
  design.state.values.reTotal = 1000.0f;
  splitEmitterResistance(design.state, design.tables);
  const ComponentValues& v = design.state.values;
  EXPECT_NEAR(v.resTarget, 100.0f, 0.001f);
  EXPECT_EQ(v.reTarget, 1000.0f - v.resTarget);
  EXPECT_EQ(v.res, 100.0f);
  EXPECT_EQ(v.re, 909.0f);  // E96: 900 lies between 887 and 909
}

TEST(SplitEmitterResistance, ResistorTableFaultLeavesTheTargets) {
  TableDirectory dir;  // holds no resistor table
  Design design(1000.0f, 5000.0f, dir.location());
  design.state.values.reTotal = 1100.0f;
  design.state.values.effectiveLoadOhms = 2057.40625f;  // as the 1000 Hz, 5000 ohm design stores it
  try {
    splitEmitterResistance(design.state, design.tables);
    ADD_FAILURE() << "no TableFault";
  } catch (const TableFault& fault) {
    EXPECT_STREQ(fault.what(), "File not found");
    EXPECT_EQ(fault.file(), dir.location().resistorTable());
  }
  expectValue("resTarget", design.state.values.resTarget, "45.21865");
  EXPECT_EQ(design.state.values.res, 0.0f);
}

}  // namespace
}  // namespace quarlent
