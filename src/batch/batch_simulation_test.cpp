// The batch commands with the simulation check: short ngspice runs of
// 1 kHz designs.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/batch_design.h"
#include "batch/sweep_command.h"
#include "console/program_exit.h"
#include "support/temp_path.h"

namespace quarlent {
namespace {

const TableLocation kTables{QUARLENT_TEST_DATA_DIR};

TEST(DesignCommand, JsonGainsTheSimulationAndTheToleranceSpread) {
  DesignRequest request;
  request.frequencyHz = 1000;
  request.loadOhms = 100000;
  request.json = true;
  request.simulate = true;
  request.toleranceRuns = 3;
  request.seed = 5;
  request.jobs = 3;
  std::ostringstream out, err;
  ASSERT_EQ(runDesignCommand(request, kTables, out, err), kExitNormal) << err.str();
  const auto j = nlohmann::json::parse(out.str());
  const auto& s = j.at("simulation");
  EXPECT_EQ(s.at("oscillates"), true);
  EXPECT_EQ(s.at("verdict"), "oscillates");
  EXPECT_NEAR(s.at("frequencyHz").get<double>(), 856, 9);
  EXPECT_NEAR(s.at("frequencyError").get<double>(), s.at("frequencyHz").get<double>() / 1000 - 1, 1e-12);
  EXPECT_GT(s.at("amplitudeVrms").get<double>(), 0.7);
  EXPECT_EQ(s.at("targetFrequencyHz"), 1000);
  const auto& t = j.at("tolerance");
  EXPECT_EQ(t.at("runs"), 3);
  EXPECT_EQ(t.at("seed"), 5);
  EXPECT_EQ(t.at("tolerances").at("cPhase"), 0.1);
  EXPECT_EQ(t.at("tolerances").at("resistors"), 0.01);
  EXPECT_EQ(t.at("oscillated").get<int>() + t.at("failedToOscillate").get<int>(), 3);
}

TEST(DesignCommand, AFailedSimulationIsReportedAndEndsWithStatusOne) {
  DesignRequest request;
  request.frequencyHz = 1000;
  request.simulate = true;
  request.simulation.program = "quarlent-no-such-simulator";
  std::ostringstream out, err;
  EXPECT_EQ(runDesignCommand(request, kTables, out, err), 1);
  EXPECT_NE(out.str().find("Result          simulation failed: quarlent-no-such-simulator could not be started"),
            std::string::npos)
      << out.str();
  EXPECT_NE(err.str().find("the simulation failed"), std::string::npos) << err.str();
}

TEST(SweepCommand, WithTheSimulationTheCsvGainsWhatItMeasures) {
  SweepRequest request;
  request.fromHz = 1000;
  request.toHz = 4000;
  request.points = 2;
  request.loadOhms = 10000;
  request.simulate = true;
  request.pngFile = testing::uniqueTestPath("quarlent-sweep.png");
  std::ostringstream out, err;
  ASSERT_EQ(runSweepCommand(request, kTables, out, err), kExitNormal) << err.str();
  std::istringstream lines(out.str());
  std::string heading, oscillating, dying;
  std::getline(lines, heading);
  std::getline(lines, oscillating);
  std::getline(lines, dying);
  const std::string kMeasured = ",verdict,oscillates,simulatedFrequencyHz,frequencyError,amplitudeVrms";
  ASSERT_GE(heading.size(), kMeasured.size());
  EXPECT_EQ(heading.substr(heading.size() - kMeasured.size()), kMeasured);
  EXPECT_EQ(oscillating.rfind("1000,10000,NPN,2N5089,", 0), 0u) << oscillating;
  EXPECT_NE(oscillating.find(",oscillates,true,881."), std::string::npos) << oscillating;
  EXPECT_NE(oscillating.find(",-0.118"), std::string::npos) << oscillating;
  // At 4 kHz the phase capacitors are 820 pF, and the collector-base
  // capacitance, multiplied by the stage gain, loads the network too much.
  EXPECT_NE(dying.find(",decays,false,,,"), std::string::npos) << dying;

  std::ifstream picture(*request.pngFile, std::ios::binary);
  char signature[8] = {};
  picture.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::filesystem::remove(*request.pngFile);
}

}  // namespace
}  // namespace quarlent
