#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string_view>

#include "app/message_text.h"
#include "numbers/engineering_number.h"
#include "console/program_exit.h"
#include "simulation/transistor_models.h"
#include "trim/trim.h"

namespace quarlent {

namespace {

constexpr const char* kVersion = "quarlent 1.0.0";

constexpr const char* kAbout =
    "QUARLENT designs a transistor RC phase-shift oscillator: 1 V rms out, a single 12 V rail,\n"
    "0.1 Hz to 10 MHz. Without a command it runs the interactive calculator in this terminal.";

constexpr const char* kNumbers =
    "Numbers (HZ, OHMS) are decimals with an optional exponent and one engineering suffix:\n"
    "p 1e-12, n 1e-9, u 1e-6, m 1e-3, k or K 1e3, M 1e6, G 1e9 (4.7k, 100n, 1e3; m is milli,\n"
    "M mega). Whole numbers (N, SEED) are decimal digits only.\n";

constexpr const char* kExitStatuses =
    "\nExit statuses:\n"
    "  0    done; the calculator ended with Q, N or Ctrl+C\n"
    "  1    a command met a table it cannot read, a file or an output it cannot write, or a\n"
    "       simulation that failed; the calculator's keyboard input ended\n"
    "  2    a usage error or a value the design refuses; no terminal, or one whose type\n"
    "       cannot be used\n"
    "  3    design --trim: no design of this circuit can work at this frequency and load\n"
    "  255  the calculator's fatal report, such as \"Path not found\" for a missing table\n"
    "       directory\n"
    "  and a terminating signal ends the program as that signal does.\n";

// How far the trim reaches with each polarity: the faster part it takes
// above the ceiling of the 2N5089 and 2N5087, and that part's own ceiling,
// as the trim measures them.
std::string trimReachText() {
  auto megahertz = [](double hz) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2g", hz / 1e6);
    return std::string(text) + " MHz";
  };
  const std::string npn(transistorModel(false, true).part), pnp(transistorModel(true, true).part);
  return "\nWith --trim, above the ceiling of the 2N5089 (NPN) and 2N5087 (PNP) the trimmed design's\n"
         "Q1 is a faster part: the " +
         npn + ", whose designs reach " + megahertz(trimCeilingHz(false, true)) + " (they hold at every corner of\n"
         "the board only at some frequencies from 1.5 MHz up), and the " + pnp + ", to " +
         megahertz(trimCeilingHz(true, true)) + ".\nAbove that, and where a design does not hold, there is none "
         "(status 3): the part's\ncollector-base capacitance and the spread of its current gain limit the circuit.\n";
}

// ---- Option values ----------------------------------------------------------------
//
// Every option value is taken as text and checked here, so that each kind
// of value has one grammar and one message.

// A number with an optional engineering suffix (numbers/engineering_number.h).
// One too large for binary64 passes as an infinity: the design's limits
// refuse it as they refuse any other number too large.
CLI::Validator engineeringNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (parseEngineeringValue(text)) return {};
        return "'" + text + "' is not a number (a decimal with an optional exponent and p, n, u, m, k, K, M or G)";
      },
      "");
}

// Decimal digits only, so that 010 is ten, and nothing is read as octal,
// hex, a sign, an exponent or an empty zero.
std::optional<std::uint64_t> wholeNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

CLI::Validator wholeNumberIn(std::uint64_t lowest, std::uint64_t highest) {
  return CLI::Validator(
      [lowest, highest](std::string& text) -> std::string {
        const std::optional<std::uint64_t> value = wholeNumber(text);
        if (value && *value >= lowest && *value <= highest) return {};
        return "'" + text + "' is not a whole number from " + std::to_string(lowest) + " to " +
               std::to_string(highest) + " (decimal digits only)";
      },
      "");
}

// A path that names something: an empty one would write nowhere, or to
// the output, without saying so.
CLI::Validator aPath() {
  return CLI::Validator(
      [](std::string& text) -> std::string { return text.empty() ? "the path is empty" : std::string(); }, "");
}

// ---- The options --------------------------------------------------------------------

// Option texts as given, before they are converted into the requests.
struct OptionTexts {
  std::string tables;
  std::string frequency, load, png, netlist, tolerance, seed, jobs;
  std::string from, to, points, sweepLoad, csv, sweepPng, sweepJobs;
  bool designPrint = false, sweepPrint = false;
};

// The help's option column names the option and its value, nothing more:
// what an option needs, its description says in words.
class OptionHelp : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    const std::string& value = option->get_option_text();
    return value.empty() ? std::string() : " " + value;
  }
};

void addGlobalOptions(CLI::App& app, CommandLine& result, OptionTexts& texts) {
  auto help = std::make_shared<OptionHelp>();
  help->column_width(24);
  app.formatter(help);  // the commands inherit it
  app.set_version_flag("--version", kVersion);
  app.add_option("--tables", texts.tables,
                 "Directory holding CAPTRARY.DAT and 1RESARY.DAT\n"
                 "(default: share/quarlent beside the program's bin/)")
      ->option_text("DIR")
      ->check(aPath());
  app.add_option("--graphics", result.graphics,
                 "How the calculator shows the schematic screen: auto (ask the\n"
                 "terminal), sixel, kitty, cells (box drawing and braille) or\n"
                 "blocks (only what fonts without braille have) (default auto).\n"
                 "Pixels are scaled to the terminal's cells; where those are\n"
                 "smaller than 5 x 10 pixels the text would not read, and cells\n"
                 "are used instead")
      ->option_text("MODE")
      ->check(CLI::IsMember({"auto", "sixel", "kitty", "cells", "blocks"}).description(""));
  app.add_flag("--trim", result.trim,
               "The calculator trims each design: standard values that the\n"
               "simulation shows oscillating at the target (needs ngspice)");
  app.footer(std::string("quarlent design --help and quarlent sweep --help list the commands' options.\n\n") +
             kNumbers + kExitStatuses);
}

// The load, as both commands take it.
constexpr const char* kLoadHelp =
    "Load in ohms: at least 1k below 1 MHz, 5k from 1 MHz on\n"
    "(default 5k; 0 means the default)";

// A command whose name is nowhere on the command line cannot be chosen, and
// its options are never read: it is listed with its description only
// (`withOptions` false), which spares a batch process building the other
// command's options at every start.
CLI::App* addDesignCommand(CLI::App& app, CommandLine& result, OptionTexts& texts, bool withOptions) {
  DesignRequest& request = result.design;
  CLI::App* design = app.add_subcommand("design", "Compute one design without a screen");
  design->fallthrough();  // --tables may stand after the command too
  if (!withOptions) return design;
  design->add_option("--frequency", texts.frequency, "Oscillation frequency in hertz, 0.1 to 10M (required)")
      ->required()
      ->option_text("HZ")
      ->check(engineeringNumber());
  design->add_option("--load", texts.load, kLoadHelp)->option_text("OHMS")->check(engineeringNumber());
  design->add_flag("--pnp", request.pnp, "PNP design, 2N5087 (default NPN, 2N5089)");
  design->add_flag("--json", request.json,
                   "Print the design as one JSON object instead of the table\n"
                   "(printed even when a file is written)");
  design->add_option("--png", texts.png, "Write the results screen as a 640 x 480 PNG picture")
      ->option_text("FILE")
      ->check(aPath());
  design->add_option("--netlist", texts.netlist, "Write the circuit as a netlist for ngspice (ngspice -b FILE)")
      ->option_text("FILE")
      ->check(aPath());
  design->add_flag("--print", texts.designPrint,
                   "Print the table even when --png or --netlist writes a file\n"
                   "(without them it is always printed)");
  design->add_flag("--simulate", request.simulate,
                   "Simulate the circuit in ngspice; report its frequency and amplitude");
  design->add_flag("--trim", request.trim,
                   "Also the trimmed design, checked in ngspice, beside this one;\n"
                   "--png, --netlist and --tolerance then act on the trimmed design");
  CLI::Option* tolerance = design
                               ->add_option("--tolerance", texts.tolerance,
                                            "Simulate N circuits, 1 to 1000000, each part drawn within its\n"
                                            "tolerance; report the frequency spread (default: none)")
                               ->option_text("N")
                               ->check(wholeNumberIn(1, 1000000));
  design
      ->add_option("--seed", texts.seed,
                   "Seed of the tolerance runs, 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
                       "\n(default 1; needs --tolerance)")
      ->option_text("SEED")
      ->check(wholeNumberIn(0, std::numeric_limits<std::uint64_t>::max()))
      ->needs(tolerance);
  design
      ->add_option("--jobs", texts.jobs,
                   "Tolerance runs simulated at once, 1 to 4096\n"
                   "(default: one for each core; needs --tolerance)")
      ->option_text("N")
      ->check(wholeNumberIn(1, 4096))
      ->needs(tolerance);
  design->footer(std::string(kNumbers) + trimReachText() + kExitStatuses);
  return design;
}

CLI::App* addSweepCommand(CLI::App& app, CommandLine& result, OptionTexts& texts, bool withOptions) {
  SweepRequest& request = result.sweep;
  CLI::App* sweep = app.add_subcommand("sweep", "Design a log-spaced range of frequencies, as CSV");
  sweep->fallthrough();
  if (!withOptions) return sweep;
  sweep->add_option("--from", texts.from, "Lowest frequency in hertz, 0.1 to 10M (required)")
      ->required()
      ->option_text("HZ")
      ->check(engineeringNumber());
  sweep->add_option("--to", texts.to, "Highest frequency in hertz, 0.1 to 10M (required)")
      ->required()
      ->option_text("HZ")
      ->check(engineeringNumber());
  sweep->add_option("--points", texts.points,
                    "Number of frequencies, 1 to 100000, log-spaced, both ends\nincluded (required)")
      ->required()
      ->option_text("N")
      ->check(wholeNumberIn(1, 100000));
  sweep->add_option("--load", texts.sweepLoad, kLoadHelp)->option_text("OHMS")->check(engineeringNumber());
  sweep->add_flag("--pnp", request.pnp, "PNP designs, 2N5087 (default NPN, 2N5089)");
  CLI::Option* simulate =
      sweep->add_flag("--simulate", request.simulate, "Simulate every design in ngspice and add what it measures");
  sweep->add_flag("--trim", request.trim,
                  "Trim every design too, checked in ngspice; the CSV and the\n"
                  "plot show both (needs --simulate)")
      ->needs(simulate);
  sweep->add_option("--csv", texts.csv,
                    "Write the CSV to FILE instead of the output")
      ->option_text("FILE")
      ->check(aPath());
  sweep
      ->add_option("--png", texts.sweepPng,
                   "Plot the simulated frequency against the target, its error and\n"
                   "the amplitude (needs --simulate)")
      ->option_text("FILE")
      ->check(aPath())
      ->needs(simulate);
  sweep->add_flag("--print", texts.sweepPrint,
                  "Print even when --csv or --png writes a file: the readable\n"
                  "table with --csv, else the CSV (without them the CSV is printed)");
  sweep
      ->add_option("--jobs", texts.sweepJobs,
                   "Simulations run at once, 1 to 4096\n"
                   "(default: one for each core; needs --simulate)")
      ->option_text("N")
      ->check(wholeNumberIn(1, 4096))
      ->needs(simulate);
  sweep->footer(std::string(kNumbers) + trimReachText() + kExitStatuses);
  return sweep;
}

// ---- From the texts to the requests ----------------------------------------------------
//
// Every text has passed its check by now, so each conversion succeeds.

double numberOf(const std::string& text) { return *parseEngineeringValue(text); }
std::optional<double> optionalNumberOf(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<double>(numberOf(text));
}
std::optional<std::filesystem::path> optionalPath(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::filesystem::path>(text);
}

void fillDesignRequest(const CLI::App& design, const OptionTexts& texts, DesignRequest& request) {
  request.frequencyHz = numberOf(texts.frequency);
  request.loadOhms = optionalNumberOf(texts.load);
  request.pngFile = optionalPath(texts.png);
  request.netlistFile = optionalPath(texts.netlist);
  if (design.count("--tolerance")) request.toleranceRuns = static_cast<int>(*wholeNumber(texts.tolerance));
  if (design.count("--seed")) request.seed = *wholeNumber(texts.seed);
  if (design.count("--jobs")) request.jobs = static_cast<unsigned>(*wholeNumber(texts.jobs));
  // A file asked for keeps the output quiet, unless it is asked for too.
  request.report = request.json || texts.designPrint || !(request.pngFile || request.netlistFile);
}

void fillSweepRequest(const CLI::App& sweep, const OptionTexts& texts, SweepRequest& request) {
  request.fromHz = numberOf(texts.from);
  request.toHz = numberOf(texts.to);
  request.points = static_cast<int>(*wholeNumber(texts.points));
  request.loadOhms = optionalNumberOf(texts.sweepLoad);
  request.csvFile = optionalPath(texts.csv);
  request.pngFile = optionalPath(texts.sweepPng);
  if (sweep.count("--jobs")) request.jobs = static_cast<unsigned>(*wholeNumber(texts.sweepJobs));
  request.report = texts.sweepPrint || !(request.csvFile || request.pngFile);
}

// Help and version are answers on the output; anything else is a usage
// error on stderr.
CommandLine answerInstead(const CLI::App& app, const CLI::ParseError& error) {
  CommandLine result;
  std::ostringstream out, err;
  const bool answer = error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success);
  app.exit(error, out, err);
  result.command = CommandLine::Command::kDone;
  result.exitStatus = answer ? kExitNormal : kExitUsage;
  result.outputToStderr = !answer;
  if (answer) {
    result.output = out.str();
  } else {
    // The message quotes the arguments it refuses; a newline in one of
    // them is shown as \x0a, not as a line break.
    const std::string what = error.what();
    std::string message = err.str();
    if (message.rfind(what, 0) == 0) message = escapedForMessage(what) + message.substr(what.size());
    result.output = "quarlent: " + message;
  }
  return result;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  OptionTexts texts;
  CLI::App app{kAbout, "quarlent"};
  addGlobalOptions(app, result, texts);
  // Whether each command's name stands anywhere on the line (as an
  // option's value too: then the command is built in full, as it costs
  // nothing but time).
  const auto named = [&](std::string_view name) {
    for (int i = 1; i < argc; ++i) {
      if (argv[i] != nullptr && name == argv[i]) return true;
    }
    return false;
  };
  const bool designNamed = named("design"), sweepNamed = named("sweep");
  const bool neither = !designNamed && !sweepNamed;
  CLI::App* design = addDesignCommand(app, result, texts, designNamed || neither);
  CLI::App* sweep = addSweepCommand(app, result, texts, sweepNamed || neither);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return answerInstead(app, error);
  }

  if (!texts.tables.empty()) result.tablesDirectory = texts.tables;
  if (*design) {
    result.command = CommandLine::Command::kDesign;
    fillDesignRequest(*design, texts, result.design);
    result.design.trim = result.design.trim || result.trim;
  }
  if (*sweep) {
    result.command = CommandLine::Command::kSweep;
    fillSweepRequest(*sweep, texts, result.sweep);
    result.sweep.trim = result.sweep.trim || (result.trim && result.sweep.simulate);
  }
  return result;
}

}  // namespace quarlent
