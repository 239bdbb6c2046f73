#pragma once
// How the program ends. `endProgram`, the fatal error report, Ctrl+C and a
// lost terminal unwind to the entry point with this, which restores the
// terminal and exits with `status`.
#include <string>

namespace quarlent {

struct ProgramExit {
  int status = 0;
  // Printed on stderr once the terminal is restored (the fatal report's
  // message, so that it stays in the user's shell); empty for a normal end.
  std::string message;
};

// Exit statuses.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 255;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitTableFault = 1;  // batch mode only
inline constexpr int kExitNoDesign = 3;    // batch mode with --trim: no design of the circuit can work here

}  // namespace quarlent
