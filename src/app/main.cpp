// QUARLENT: the entry point. Without a command the interactive calculator
// runs in this terminal; `quarlent design` computes one design for scripts,
// `quarlent sweep` a range of them.
#include <iostream>
#include <memory>

#include "app/checked_output.h"
#include "app/command_line.h"
#include "batch/batch_design.h"
#include "batch/sweep_command.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "graphics/font.h"
#include "platform/data_directory.h"
#include "screens/design_loop.h"
#include "terminal/device.h"

namespace quarlent {
namespace {

int runCalculator(const CommandLine& commandLine, const TableLocation& tables) {
  if (!terminalAvailable()) {
    std::cerr << "quarlent: the interactive calculator needs a terminal on stdin and stdout; "
                 "'quarlent design --frequency F [--load L] [--pnp]' works without one\n";
    return kExitUsage;
  }
  ProgramExit end;
  std::unique_ptr<TerminalDevice> device;
  try {
    TerminalOptions options;
    options.graphics = commandLine.graphics;
    device = std::make_unique<TerminalDevice>(options);
  } catch (const UnusableTerminalType& fault) {
    std::cerr << "quarlent: " << fault.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& fault) {
    std::cerr << "quarlent: " << fault.what() << "\n";
    return 1;
  }
  TrimSettings trim;
  {
    TextConsole console(*device, Font8x16::builtIn());
    try {
      runInteractive(console, tables, commandLine.trim ? &trim : nullptr);
    } catch (const ProgramExit& exit) {
      end = exit;
    } catch (const std::exception& fault) {
      try {
        console.reportFatalError(fault.what());
      } catch (const ProgramExit& exit) {
        end = exit;
      }
    }
  }
  // The terminal is given back before anything more is printed.
  device.reset();
  if (end.status == kExitFatal && !end.message.empty()) std::cerr << "quarlent: " << end.message << "\n";
  return end.status;
}

// Standard output could not be written (a full disk, a closed pipe).
constexpr int kExitOutputFailed = 1;

// Help, version and the batch commands: whatever they print must reach
// the output, or the program says why not and ends with status 1.
int runWithoutScreen(const CommandLine& commandLine, const TableLocation& tables) {
  CheckedOutput output;
  std::ostream& out = output.stream();
  int status = kExitNormal;
  switch (commandLine.command) {
    case CommandLine::Command::kDone:
      (commandLine.outputToStderr ? std::cerr : out) << commandLine.output;
      status = commandLine.exitStatus;
      break;
    case CommandLine::Command::kDesign: status = runDesignCommand(commandLine.design, tables, out, std::cerr); break;
    case CommandLine::Command::kSweep: status = runSweepCommand(commandLine.sweep, tables, out, std::cerr); break;
    case CommandLine::Command::kInteractive: break;
  }
  if (auto reason = output.finish()) {
    std::cerr << "quarlent: cannot write the output: " << *reason << "\n";
    return kExitOutputFailed;
  }
  return status;
}

}  // namespace
}  // namespace quarlent

int main(int argc, char** argv) {
  using namespace quarlent;
  const CommandLine commandLine = parseCommandLine(argc, argv);
  const TableLocation tables{commandLine.tablesDirectory.value_or(defaultDataDirectory())};
  if (commandLine.command == CommandLine::Command::kInteractive) return runCalculator(commandLine, tables);
  return runWithoutScreen(commandLine, tables);
}
