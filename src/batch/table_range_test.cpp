#include "batch/table_range.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/batch_design.h"
#include "batch/sweep_command.h"
#include "console/program_exit.h"
#include "design/design_test_support.h"

namespace quarlent {
namespace {

// The shipped tables' ranges: 1 pF to 22000 uF, 1 ohm to 22.1 Mohm.
constexpr TableRanges kRanges{1e-12f, 0.022f, 1.0f, 22.1e6f};

ComponentValues insideEverywhere() {
  ComponentValues v;
  v.cPhaseTarget = 4.22e-9f;
  v.r1Target = 100000;
  v.r2Target = 18200;
  v.c1Target = 1e-4f;
  v.c2Target = 1e-6f;
  v.resTarget = 45.2f;
  v.reTarget = 1054.8f;
  return v;
}

TEST(TargetsOutsideTables, NameTheComponentTheSideAndTheValueUsed) {
  struct Case {
    const char* name;
    float ComponentValues::*target;
    float value;
    const char* component;  // nullptr: inside
    bool below;
  };
  const Case cases[] = {
      {"RES below zero", &ComponentValues::resTarget, -0.01544f, "RES", true},
      {"RES of zero", &ComponentValues::resTarget, 0.0f, "RES", true},
      {"RES just under the first value", &ComponentValues::resTarget, 0.99999994f, "RES", true},
      {"RES at the first value", &ComponentValues::resTarget, 1.0f, nullptr, false},
      {"R1 at the last value", &ComponentValues::r1Target, 22.1e6f, nullptr, false},
      {"R1 above the last value", &ComponentValues::r1Target, 23e6f, "R1", false},
      {"C2 above the capacitor table", &ComponentValues::c2Target, 0.03f, "C2", false},
      {"the phase capacitor below it", &ComponentValues::cPhaseTarget, 5e-13f, "C3 = C4 = C5", true},
      {"a resistance that the capacitor table would not hold", &ComponentValues::reTarget, 1100.0f, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComponentValues v = insideEverywhere();
    v.*c.target = c.value;
    const std::vector<TargetOutsideTable> outside = targetsOutsideTables(v, kRanges);
    if (!c.component) {
      EXPECT_TRUE(outside.empty());
      continue;
    }
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_STREQ(outside[0].component, c.component);
    EXPECT_EQ(outside[0].below, c.below);
    EXPECT_EQ(outside[0].targetValue, c.value);
  }
  EXPECT_TRUE(targetsOutsideTables(insideEverywhere(), kRanges).empty());
}

TEST(TargetsOutsideTables, OneLineSaysWhatWasUsed) {
  ComponentValues v = insideEverywhere();
  v.resTarget = -0.01544f;
  v.res = 1;
  v.c2Target = 0.03f;
  v.c2 = 0.022f;
  const std::vector<TargetOutsideTable> outside = targetsOutsideTables(v, kRanges);
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(describeTargetOutsideTable(outside[0]),
            "the C2 target, 0.03 F, lies above the capacitor table; its last value, 0.022 F, is used");
  EXPECT_EQ(describeTargetOutsideTable(outside[1]),
            "the RES target, -0.01544 ohm, lies below the resistor table; its first value, 1 ohm, is used");
}

// A resistor table that starts at 10 ohms: the RES target of a 10 MHz
// design lies below it. The command says so on stderr and in the JSON,
// and still designs with the first value.
TEST(TargetsOutsideTables, TheDesignCommandSaysSoAndMarksTheJson) {
  fixtures::TableDirectory dir;
  dir.copyInstalled(kCapacitorTableName);
  dir.writeResistors({10, 1000, 1100, 1540, 8450, 100000, 1e6});
  DesignRequest request;
  request.frequencyHz = 1e7;
  request.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(runDesignCommand(request, dir.location(), out, err), kExitNormal) << err.str();
  const nlohmann::json j = nlohmann::json::parse(out.str());
  const float resTarget = j.at("resTarget").get<float>();
  EXPECT_LT(resTarget, 10.0f);
  EXPECT_EQ(j.at("res").get<float>(), 10.0f);
  EXPECT_EQ(err.str(), "quarlent: the RES target, " + std::string(j.at("resTarget").dump()) +
                           " ohm, lies below the resistor table; its first value, 10 ohm, is used\n");
  const nlohmann::json expected = nlohmann::json::parse(
      R"([{"component": "RES", "target": "resTarget", "targetValue": )" + j.at("resTarget").dump() +
      R"(, "standard": "res", "used": 10.0, "side": "below", "table": "1RESARY.DAT"}])");
  EXPECT_EQ(j.at("targetsOutsideTable"), expected);

  // Inside the tables the mark is an empty list and stderr stays quiet.
  std::ostringstream out2, err2;
  request.frequencyHz = 1000;
  ASSERT_EQ(runDesignCommand(request, fixtures::installedTables(), out2, err2), kExitNormal);
  EXPECT_EQ(nlohmann::json::parse(out2.str()).at("targetsOutsideTable"), nlohmann::json::array());
  EXPECT_EQ(err2.str(), "");
}

TEST(TargetsOutsideTables, TheSweepSaysAtWhichFrequency) {
  fixtures::TableDirectory dir;
  dir.copyInstalled(kCapacitorTableName);
  dir.writeResistors({10, 1000, 1100, 1540, 8450, 100000, 1e6});
  SweepRequest request;
  request.fromHz = 1e6;
  request.toHz = 1e7;
  request.points = 2;
  std::ostringstream out, err;
  ASSERT_EQ(runSweepCommand(request, dir.location(), out, err), kExitNormal) << err.str();
  EXPECT_EQ(err.str(),
            "quarlent: at 10000000 Hz the RES target, 2.6775923 ohm, lies below the resistor table; its first value, "
            "10 ohm, is used\n");
}

}  // namespace
}  // namespace quarlent
