#pragma once
// Reading a console in tests: its cells as text, and the way the program
// ended when a console call ended it. For the tests of modules that use
// the console.
#include <optional>
#include <string>

#include "console/program_exit.h"
#include "console/text_console.h"

namespace quarlent::testing {

// The character codes of `length` cells from (row, column) on.
inline std::string cellText(const TextConsole& console, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(console.cell(row, c).ch);
  return text;
}

// The character codes of a whole row.
inline std::string rowText(const TextConsole& console, int row) {
  return cellText(console, row, 1, TextConsole::kColumns);
}

// Runs `action`; gives the ProgramExit it ended with, if it ended the
// program.
template <class Action>
std::optional<ProgramExit> exitOf(Action&& action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

}  // namespace quarlent::testing
