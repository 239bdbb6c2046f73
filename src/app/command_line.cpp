#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "batch/engineering_number.h"
#include "console/program_exit.h"

namespace quarlent {

namespace {

constexpr const char* kVersion = "quarlent 1.0.0";

// A CLI11 option value that must be a plain decimal with an optional
// engineering suffix.
std::string checkEngineeringNumber(const std::string& text) {
  if (parseEngineeringNumber(text)) return {};
  return "'" + text + "' is not a number (plain decimal with an optional p, n, u, m, k, M or G)";
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  CLI::App app{
      "QUARLENT designs a transistor RC phase-shift oscillator: 1 V rms out, a single 12 V rail,\n"
      "0.1 Hz to 10 MHz. Without a command it runs the interactive calculator in this terminal.",
      "quarlent"};
  app.set_version_flag("--version", kVersion);
  std::string tables;
  app.add_option("--tables", tables, "Directory holding CAPTRARY.DAT and 1RESARY.DAT")->type_name("DIR");
  app.add_option("--graphics", result.graphics, "How the schematic screen is shown")
      ->check(CLI::IsMember({"auto", "sixel", "kitty", "cells"}))
      ->type_name("auto|sixel|kitty|cells");

  CLI::App* design = app.add_subcommand("design", "Compute one design without a screen");
  design->fallthrough();  // --tables may stand after the command too
  std::string frequency, load;
  design->add_option("--frequency", frequency, "Oscillation frequency in Hz (for example 4.7k)")
      ->required()
      ->check(CLI::Validator(checkEngineeringNumber, "NUMBER"));
  design->add_option("--load", load, "Load resistance in ohms (default and 0: 5000)")
      ->check(CLI::Validator(checkEngineeringNumber, "NUMBER"));
  design->add_flag("--pnp", result.design.pnp, "PNP design (default NPN)");
  design->add_flag("--json", result.design.json, "Write the design as one JSON object");
  std::string png;
  design->add_option("--png", png, "Write the results screen as a PNG picture")->type_name("FILE");
  std::string netlist;
  design->add_option("--netlist", netlist, "Write the circuit as a netlist for ngspice (run: ngspice -b FILE)")
      ->type_name("FILE");
  design->add_flag("--simulate", result.design.simulate,
                   "Simulate the circuit in ngspice and measure its frequency and output amplitude");
  design->add_option("--tolerance", result.design.toleranceRuns,
                     "Simulate N circuits with every part drawn within its tolerance; report the frequency spread")
      ->type_name("N")
      ->check(CLI::Range(1, 1000000));
  design->add_option("--seed", result.design.seed, "Seed of the tolerance runs (default 1)")->type_name("S");
  design->add_option("--jobs", result.design.jobs, "Simulations run at once (default: one for each core)")
      ->type_name("N")
      ->check(CLI::Range(1u, 4096u));

  SweepRequest& sweepRequest = result.sweep;
  CLI::App* sweep = app.add_subcommand("sweep", "Designs over a log-spaced range of frequencies, as CSV");
  sweep->fallthrough();
  std::string from, to, sweepLoad, csv, sweepPng;
  sweep->add_option("--from", from, "Lowest frequency in Hz")
      ->required()
      ->check(CLI::Validator(checkEngineeringNumber, "NUMBER"));
  sweep->add_option("--to", to, "Highest frequency in Hz")
      ->required()
      ->check(CLI::Validator(checkEngineeringNumber, "NUMBER"));
  sweep->add_option("--points", sweepRequest.points, "Number of frequencies, log-spaced, both ends included")
      ->required()
      ->check(CLI::Range(1, 100000));
  sweep->add_option("--load", sweepLoad, "Load resistance in ohms (default and 0: 5000)")
      ->check(CLI::Validator(checkEngineeringNumber, "NUMBER"));
  sweep->add_flag("--pnp", sweepRequest.pnp, "PNP designs (default NPN)");
  sweep->add_flag("--simulate", sweepRequest.simulate, "Simulate every design and add what it measures");
  sweep->add_option("--csv", csv, "Write the CSV to FILE (default: the output)")->type_name("FILE");
  sweep->add_option("--png", sweepPng, "Plot target against simulated frequency and the amplitude (with --simulate)")
      ->type_name("FILE");
  sweep->add_option("--jobs", sweepRequest.jobs, "Simulations run at once (default: one for each core)")
      ->type_name("N")
      ->check(CLI::Range(1u, 4096u));
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are answers; anything else is a usage error.
    std::ostringstream out, err;
    const bool answer = e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success);
    app.exit(e, out, err);
    result.command = CommandLine::Command::kDone;
    result.exitStatus = answer ? kExitNormal : kExitUsage;
    result.outputToStderr = !answer;
    result.output = answer ? out.str() : "quarlent: " + err.str();
    return result;
  }

  if (!tables.empty()) result.tablesDirectory = tables;
  if (*design) {
    result.command = CommandLine::Command::kDesign;
    result.design.frequencyHz = *parseEngineeringNumber(frequency);
    if (!load.empty()) result.design.loadOhms = *parseEngineeringNumber(load);
    if (!png.empty()) result.design.pngFile = png;
    if (!netlist.empty()) result.design.netlistFile = netlist;
  }
  if (*sweep) {
    result.command = CommandLine::Command::kSweep;
    sweepRequest.fromHz = *parseEngineeringNumber(from);
    sweepRequest.toHz = *parseEngineeringNumber(to);
    if (!sweepLoad.empty()) sweepRequest.loadOhms = *parseEngineeringNumber(sweepLoad);
    if (!csv.empty()) sweepRequest.csvFile = csv;
    if (!sweepPng.empty()) sweepRequest.pngFile = sweepPng;
  }
  return result;
}

}  // namespace quarlent
