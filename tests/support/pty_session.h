#pragma once
// The built program in a real pseudo-terminal, its output read back through
// the emulated terminal, for end-to-end tests: type keys, wait for the
// screen to show something, read cells and colours, collect the exit.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/emulated_terminal.h"

namespace quarlent::testing {

class PtySession : public EmulatedTerminal {
 public:
  // Starts `argv` with the terminal as its controlling terminal, TERM set
  // to xterm-256color (and `environment` on top); the emulator answers the
  // program's queries.
  PtySession(const std::vector<std::string>& argv, int rows, int columns,
             const std::map<std::string, std::string>& environment = {});
  ~PtySession() override;

  void signal(int number);
  // Waits for the program to end; its exit status, or 128 + signal.
  std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

}  // namespace quarlent::testing
