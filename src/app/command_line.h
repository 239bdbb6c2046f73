#pragma once
// The command line: the interactive calculator with no command, or one of
// the batch commands.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_design.h"
#include "services/terminal_picture.h"

namespace quarlent {

struct CommandLine {
  // kDesign: a batch command, `design` or `sweep` (design.sweep set).
  enum class Command { kInteractive, kDesign, kDone } command = Command::kInteractive;
  std::optional<std::filesystem::path> tablesDirectory;  // --tables
  std::string graphics = "auto";                         // --graphics
  DesignRequest design;
  int exitStatus = 0;   // with kDone: the status to exit with
  std::string output;   // with kDone: help, version or the usage error
  bool outputToStderr = false;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace quarlent
