#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "simulation/transistor_models.h"
#include "trim/trim.h"

#include <limits>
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

// Each refusal is a usage error on stderr with a message that names the
// option and says what is wrong with it.
TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"design", "--frequency", "1k", "--tolerance", "0"},
       "--tolerance: '0' is not a whole number from 1 to 1000000"},
      {{"design", "--frequency", "1k", "--tolerance", "many"}, "--tolerance: 'many' is not a whole number"},
      {{"design", "--frequency", "1k", "--tolerance", "5", "--jobs", "0"}, "--jobs: '0' is not a whole number"},
      {{"sweep", "--from", "1", "--to", "10"}, "--points is required"},
      {{"sweep", "--from", "1", "--to", "ten", "--points", "3"}, "--to: 'ten' is not a number"},
      {{"design", "--frequency", "1kk"}, "--frequency: '1kk' is not a number (a decimal with an optional exponent"},
      // Whole numbers: decimal digits only, nothing read as octal, hex, a
      // sign, an exponent or an empty zero.
      {{"sweep", "--from", "1", "--to", "10", "--points", "0x3"},
       "--points: '0x3' is not a whole number from 1 to 100000 (decimal digits only)"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "1e2"}, "--points: '1e2' is not a whole number"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "-1"}, "--points: '-1' is not a whole number"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "+3"}, "--points: '+3' is not a whole number"},
      {{"sweep", "--from", "1", "--to", "10", "--points", ""}, "--points: '' is not a whole number"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3.0"}, "--points: '3.0' is not a whole number"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "100001"}, "--points: '100001' is not a whole number"},
      {{"design", "--frequency", "1k", "--tolerance", "5", "--seed", "-1"},
       "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
      {{"design", "--frequency", "1k", "--tolerance", "5", "--seed", "18446744073709551616"},
       "--seed: '18446744073709551616' is not a whole number"},
      {{"design", "--frequency", "1k", "--tolerance", "5", "--seed", ""}, "--seed: '' is not a whole number"},
      // Options that would do nothing.
      {{"design", "--frequency", "1k", "--seed", "7"}, "--seed requires --tolerance"},
      {{"design", "--frequency", "1k", "--simulate", "--jobs", "2"}, "--jobs requires --tolerance"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3", "--jobs", "2"}, "--jobs requires --simulate"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3", "--png", "s.png"}, "--png requires --simulate"},
      {{"design", "--frequency", "1k", "--png", ""}, "--png: the path is empty"},
      {{"design", "--frequency", "1k", "--netlist", ""}, "--netlist: the path is empty"},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3", "--csv", ""}, "--csv: the path is empty"},
      {{"--tables", "", "design", "--frequency", "1k"}, "--tables: the path is empty"},
      {{"--graphics", "pixels"}, "--graphics: pixels not in {auto,sixel,kitty,cells,blocks}"},
      // The arguments quoted in a message show their bytes escaped.
      {{"design", "--frequency", "1k\xff"}, "--frequency: '1k\\xff' is not a number"},
      {{"design", "--frequency", "1\n2"}, "--frequency: '1\\x0a2' is not a number"},
      {{"design", "--frequency", "1k", "--load", "\x1b[2J\x1b]0;x\x07"},
       "--load: '\\x1b[2J\\x1b]0;x\\x07' is not a number"},
      {{"--graphics", "\xc2\x9b" "2J"}, "--graphics: \\xc2\\x9b2J not in {auto"},
      {{"design", "--frequency", "1k", "--fr\xe9q"}, "The following argument was not expected: --fr\\xe9q"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* a : c.arguments) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.command, CommandLine::Command::kDone);
    EXPECT_EQ(line.exitStatus, 2);
    EXPECT_TRUE(line.outputToStderr);
    EXPECT_EQ(line.output.rfind(std::string("quarlent: ") + c.message, 0), 0u) << line.output;
  }
}

// Each command's options are built only when its name stands on the line;
// where the other command's name stands too, as a second command or as an
// option's value, the line means what it always did.
TEST(CommandLine, TheOtherCommandsNameOnTheLine) {
  struct Case {
    std::vector<const char*> arguments;
    const char* refused;  // nullptr: a design with its PNG at "sweep"
  };
  const std::vector<Case> cases = {
      {{"design", "--frequency", "1k", "--png", "sweep"}, nullptr},
      {{"--graphics", "cells", "design", "--png", "sweep", "--frequency", "1k"}, nullptr},
      {{"design", "--frequency", "1k", "sweep", "--from", "1", "--to", "2", "--points", "2"},
       "The following arguments were not expected: 2 --points 2 --to 1 --from sweep"},
      {{"sweep", "--from", "1", "--to", "2", "--points", "2", "design", "--frequency", "1k"},
       "The following arguments were not expected: 1k --frequency design"},
      {{"design", "--frequency", "1k", "--points", "3"}, "The following arguments were not expected: 3 --points"},
      {{"sweep", "--from", "1", "--to", "2", "--points", "2", "--frequency", "3"},
       "The following arguments were not expected: 3 --frequency"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* a : c.arguments) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = parse(c.arguments);
    if (c.refused == nullptr) {
      ASSERT_EQ(line.command, CommandLine::Command::kDesign);
      EXPECT_EQ(line.design.frequencyHz, 1000);
      ASSERT_TRUE(line.design.pngFile);
      EXPECT_EQ(line.design.pngFile->string(), "sweep");
      continue;
    }
    EXPECT_EQ(line.command, CommandLine::Command::kDone);
    EXPECT_EQ(line.exitStatus, 2);
    EXPECT_EQ(line.output.rfind(std::string("quarlent: ") + c.refused, 0), 0u) << line.output;
  }
}

// Whole numbers are decimal however they are written: 010 is ten.
TEST(CommandLine, WholeNumbersAreDecimal) {
  const CommandLine sweep = parse({"sweep", "--from", "1", "--to", "10", "--points", "010"});
  ASSERT_EQ(sweep.command, CommandLine::Command::kSweep) << sweep.output;
  EXPECT_EQ(sweep.sweep.points, 10);
  const CommandLine design = parse({"design", "--frequency", "010", "--tolerance", "0010", "--seed",
                                    "18446744073709551615", "--jobs", "08"});
  ASSERT_EQ(design.command, CommandLine::Command::kDesign) << design.output;
  EXPECT_EQ(design.design.frequencyHz, 10);
  EXPECT_EQ(design.design.toleranceRuns, 10);
  EXPECT_EQ(design.design.seed, 18446744073709551615u);
  EXPECT_EQ(design.design.jobs, 8u);
  const CommandLine seedZero = parse({"design", "--frequency", "1k", "--tolerance", "1", "--seed", "0"});
  EXPECT_EQ(seedZero.design.seed, 0u);
}

TEST(CommandLine, KiloTakesEitherCase) {
  const CommandLine c = parse({"design", "--frequency", "4.7K", "--load", "10K"});
  ASSERT_EQ(c.command, CommandLine::Command::kDesign) << c.output;
  EXPECT_EQ(c.design.frequencyHz, 4700);
  EXPECT_EQ(c.design.loadOhms, 10000);
}

// With a file asked for, the output stays quiet unless asked too: --print,
// or --json, which asks for the JSON on the output.
TEST(CommandLine, AFileKeepsTheOutputQuietUnlessAsked) {
  struct Case {
    std::vector<const char*> arguments;
    bool report;
  };
  const std::vector<Case> cases = {
      {{"design", "--frequency", "1k"}, true},
      {{"design", "--frequency", "1k", "--json"}, true},
      {{"design", "--frequency", "1k", "--png", "x.png"}, false},
      {{"design", "--frequency", "1k", "--netlist", "x.cir"}, false},
      {{"design", "--frequency", "1k", "--netlist", "x.cir", "--simulate"}, false},
      {{"design", "--frequency", "1k", "--png", "x.png", "--print"}, true},
      {{"design", "--frequency", "1k", "--netlist", "x.cir", "--json"}, true},
      {{"design", "--frequency", "1k", "--print"}, true},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3"}, true},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3", "--csv", "s.csv"}, false},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3", "--simulate", "--png", "s.png"}, false},
      {{"sweep", "--from", "1", "--to", "10", "--points", "3", "--csv", "s.csv", "--print"}, true},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* a : c.arguments) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = parse(c.arguments);
    ASSERT_NE(line.command, CommandLine::Command::kDone) << line.output;
    EXPECT_EQ(line.command == CommandLine::Command::kDesign ? line.design.report : line.sweep.report, c.report);
  }
}

// The help names every option once, with its range or default, the number
// suffixes and every exit status; each command's help names its own.
TEST(CommandLine, HelpShowsRangesSuffixesDefaultsAndStatuses) {
  struct Case {
    std::vector<const char*> arguments;
    std::vector<const char*> shown;
  };
  const std::vector<Case> cases = {
      {{"--help"},
       {"--tables DIR", "--graphics MODE", "auto (ask the", "cells (box drawing and braille)",
        "blocks (only what fonts without braille have)", "smaller than 5 x 10 pixels", "design", "sweep",
        "k or K 1e3", "m is milli", "decimal digits only", "Exit statuses:", "  0 ", "  1 ", "  2 ", "  255 "}},
      {{"design", "--help"},
       {"--frequency HZ", "0.1 to 10M (required)", "--load OHMS", "(default 5k", "--pnp", "(default NPN", "--json",
        "--png FILE", "--netlist FILE", "--print", "--simulate", "--tolerance N", "1 to 1000000", "(default: none)",
        "--seed SEED", "(default 1; needs --tolerance)", "--jobs N", "1 to 4096", "one for each core", "k or K 1e3",
        "  255 "}},
      {{"sweep", "--help"},
       {"--from HZ", "--to HZ", "--points N", "1 to 100000", "--load OHMS", "--pnp", "--simulate", "--csv FILE",
        "--png FILE", "(needs --simulate)", "--print", "--jobs N", "k or K 1e3", "  255 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.command, CommandLine::Command::kDone);
    EXPECT_EQ(line.exitStatus, 0);
    EXPECT_FALSE(line.outputToStderr);
    for (const char* text : c.shown) {
      EXPECT_NE(line.output.find(text), std::string::npos) << text << "\n" << line.output;
    }
    EXPECT_EQ(line.output.find("{auto,sixel"), std::string::npos) << "the graphics modes twice";
    EXPECT_EQ(line.output.find("REQUIRED"), std::string::npos);
    EXPECT_EQ(line.output.find("Needs:"), std::string::npos) << "what an option needs is said in its description";
  }
}

// The commands' help says how far the trim reaches with each polarity: the
// faster part it takes and that part's ceiling, as the trim has them.
TEST(CommandLine, HelpStatesTheTrimsReachWithEachPolarity) {
  for (const char* command : {"design", "sweep"}) {
    SCOPED_TRACE(command);
    const std::string help = parse({command, "--help"}).output;
    for (bool pnp : {false, true}) {
      char reach[16];
      std::snprintf(reach, sizeof reach, "%.2g MHz", trimCeilingHz(pnp, true) / 1e6);
      const std::string part(transistorModel(pnp, true).part);
      const std::size_t at = help.find("the " + part);
      ASSERT_NE(at, std::string::npos) << help;
      EXPECT_NE(help.find(reach, at), std::string::npos) << reach << " after " << part;
    }
    EXPECT_NE(help.find("collector-base capacitance and the spread of its current gain"), std::string::npos);
  }
}

// In each help, an option's line is its name, its value's name where it
// takes one, and its description, in the description's column.
TEST(CommandLine, HelpOptionLinesHoldNameValueAndDescription) {
  const struct {
    std::vector<const char*> arguments;
    const char* option;
    const char* line;
  } cases[] = {
      {{"sweep", "--help"}, "--trim", "  --trim                Trim every design too, checked in ngspice; the CSV and the"},
      {{"sweep", "--help"}, "--png", "  --png FILE            Plot the simulated frequency"},
      {{"sweep", "--help"}, "--jobs", "  --jobs N              Simulations run at once, 1 to 4096"},
      {{"design", "--help"}, "--seed", "  --seed SEED           Seed of the tolerance runs"},
      {{"design", "--help"}, "--trim", "  --trim                Also the trimmed design"},
      {{"--help"}, "--trim", "  --trim                The calculator trims each design"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.front()) + " " + c.option);
    const std::string help = parse(c.arguments).output;
    const std::size_t at = help.find(std::string("  ") + c.option + " ");
    ASSERT_NE(at, std::string::npos) << help;
    EXPECT_EQ(help.substr(at, help.find('\n', at) - at).rfind(c.line, 0), 0u) << help;
  }
}

// A number too large for binary64 is still a number on the command line:
// the design's limits refuse it, with the message they give 1e308 and 1G.
TEST(CommandLine, ANumberTooLargeForAnyNumberIsAnInfinity) {
  const CommandLine design = parse({"design", "--frequency", "1e309", "--load", "-1e309"});
  ASSERT_EQ(design.command, CommandLine::Command::kDesign) << design.output;
  EXPECT_EQ(design.design.frequencyHz, std::numeric_limits<double>::infinity());
  EXPECT_EQ(design.design.loadOhms, -std::numeric_limits<double>::infinity());
  const CommandLine sweep = parse({"sweep", "--from", "1", "--to", "1e400k", "--points", "2"});
  ASSERT_EQ(sweep.command, CommandLine::Command::kSweep) << sweep.output;
  EXPECT_EQ(sweep.sweep.toHz, std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace quarlent
