#pragma once
// The command line: the interactive calculator with no command, or one of
// the batch commands.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_design.h"
#include "batch/sweep_command.h"
#include "picture/picture.h"

namespace quarlent {

struct CommandLine {
  enum class Command { kInteractive, kDesign, kSweep, kDone } command = Command::kInteractive;
  std::optional<std::filesystem::path> tablesDirectory;  // --tables
  std::string graphics = "auto";                         // --graphics
  bool trim = false;  // --trim: the calculator verifies each design and shows the trimmed one
  DesignRequest design;  // with kDesign
  SweepRequest sweep;    // with kSweep
  int exitStatus = 0;   // with kDone: the status to exit with
  std::string output;   // with kDone: help, version or the usage error
  bool outputToStderr = false;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace quarlent
