#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "app/engineering_number.h"
#include "services/program_exit.h"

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
  }
  return result;
}

}  // namespace quarlent
