#pragma once
// What the hardening tests share: the built program, its screens reached in
// a pseudo-terminal, the terminal settings a fresh terminal has, scratch
// directories and files read whole (support/), and what /proc tells about
// a running program.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/read_file.h"
#include "support/temp_path.h"
#include "support/terminal_checks.h"

namespace quarlent::testing::hardening {

inline const std::string kProgram = QUARLENT_BINARY;
inline const std::filesystem::path kDataDir = QUARLENT_TEST_DATA_DIR;

// The grid of the graphics screen is 80 x 30: a terminal of that size shows
// every screen of the program.
inline constexpr int kRows = 30;
inline constexpr int kColumns = 80;

// The cell picture keeps the results screen plain text, the same on every
// terminal.
inline std::vector<std::string> programArguments(const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv{kProgram, "--graphics", "cells"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

// ---- Screens ----------------------------------------------------------------

enum class Screen { kTitle, kEntry, kResults };

inline const char* screenName(Screen screen) {
  switch (screen) {
    case Screen::kTitle: return "title";
    case Screen::kEntry: return "entry";
    case Screen::kResults: return "results";
  }
  return "?";
}

// Something each screen shows once it is waiting for the user.
inline bool showing(const PtySession& s, Screen screen) {
  const std::string text = s.screenText();
  switch (screen) {
    case Screen::kTitle: return text.find("Press <ENTER> to continue.") != std::string::npos;
    case Screen::kEntry: return text.find("Frequency (in Hertz)=") != std::string::npos;
    case Screen::kResults: return text.find("Do another Y/N") != std::string::npos;
  }
  return false;
}

// From the start of the program to `screen`, the results by a 1 kHz design
// with the default load and polarity. Gives whether the screen came.
inline bool reach(PtySession& s, Screen screen) {
  if (!s.waitUntil([&] { return showing(s, Screen::kTitle); })) return false;
  if (screen == Screen::kTitle) return true;
  s.send("\r");
  if (!s.waitUntil([&] { return showing(s, Screen::kEntry); })) return false;
  if (screen == Screen::kEntry) return true;
  s.send("1000\r\r\r");
  return s.waitUntil([&] { return showing(s, Screen::kResults); });
}

// ---- /proc ---------------------------------------------------------------------

// User plus system CPU time of a process in clock ticks; none once it is gone.
inline std::optional<long> cpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name (field 2) may hold blanks; the fields after it are plain.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 3 && field == "Z") return std::nullopt;  // ended, not yet collected
    if (n == 14) utime = std::stol(field);
    if (n == 15) {
      stime = std::stol(field);
      return utime + stime;
    }
  }
  return std::nullopt;
}

// Resident memory in kilobytes.
inline std::optional<long> residentKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

// The first child of a process (the program under a shell).
inline std::optional<int> firstChild(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  int child = 0;
  if (in >> child) return child;
  return std::nullopt;
}

}  // namespace quarlent::testing::hardening
