#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarlent {
namespace {

CommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "quarlent");
  return parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, DesignWithTheSimulationOptions) {
  const CommandLine c = parse({"design", "--frequency", "4.7k", "--netlist", "osc.cir", "--simulate", "--tolerance",
                               "50", "--seed", "99", "--jobs", "3"});
  ASSERT_EQ(c.command, CommandLine::Command::kDesign) << c.output;
  EXPECT_EQ(c.design.frequencyHz, 4700);
  EXPECT_EQ(c.design.netlistFile, std::filesystem::path("osc.cir"));
  EXPECT_TRUE(c.design.simulate);
  EXPECT_EQ(c.design.toleranceRuns, 50);
  EXPECT_EQ(c.design.seed, 99u);
  EXPECT_EQ(c.design.jobs, 3u);

  const CommandLine plain = parse({"design", "--frequency", "1k"});
  EXPECT_FALSE(plain.design.simulate);
  EXPECT_EQ(plain.design.toleranceRuns, 0);
  EXPECT_EQ(plain.design.seed, 1u);
  EXPECT_FALSE(plain.design.netlistFile.has_value());
}

TEST(CommandLine, GlobalOptionsStandBeforeOrAfterTheCommand) {
  for (const auto& arguments : {std::vector<const char*>{"--tables", "/t", "design", "--frequency", "1k"},
                                std::vector<const char*>{"design", "--frequency", "1k", "--tables", "/t"},
                                std::vector<const char*>{"sweep", "--from", "1", "--to", "10", "--points", "2",
                                                         "--tables", "/t"}}) {
    const CommandLine c = parse(arguments);
    EXPECT_NE(c.command, CommandLine::Command::kDone) << c.output;
    ASSERT_TRUE(c.tablesDirectory.has_value());
    EXPECT_EQ(*c.tablesDirectory, std::filesystem::path("/t"));
  }
}

TEST(CommandLine, SweepCarriesItsRequest) {
  const CommandLine c = parse({"sweep", "--from", "100m", "--to", "10M", "--points", "25", "--load", "10k", "--pnp",
                               "--simulate", "--csv", "s.csv", "--png", "s.png"});
  ASSERT_EQ(c.command, CommandLine::Command::kSweep) << c.output;
  const SweepRequest& s = c.sweep;
  EXPECT_DOUBLE_EQ(s.fromHz, 0.1);
  EXPECT_EQ(s.toHz, 1e7);
  EXPECT_EQ(s.points, 25);
  EXPECT_EQ(s.loadOhms, 10000);
  EXPECT_TRUE(s.pnp);
  EXPECT_TRUE(s.simulate);
  EXPECT_EQ(s.csvFile, std::filesystem::path("s.csv"));
  EXPECT_EQ(s.pngFile, std::filesystem::path("s.png"));
}

TEST(CommandLine, UsageErrors) {
  const std::vector<std::vector<const char*>> cases = {
      {"design", "--frequency", "1k", "--tolerance", "0"},
      {"design", "--frequency", "1k", "--tolerance", "many"},
      {"design", "--frequency", "1k", "--jobs", "0"},
      {"sweep", "--from", "1", "--to", "10"},
      {"sweep", "--from", "1", "--to", "ten", "--points", "3"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const CommandLine c = parse(arguments);
    EXPECT_EQ(c.command, CommandLine::Command::kDone);
    EXPECT_EQ(c.exitStatus, 2);
    EXPECT_TRUE(c.outputToStderr);
  }
}

}  // namespace
}  // namespace quarlent
