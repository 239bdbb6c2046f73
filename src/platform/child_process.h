#pragma once
// Runs another program to its end, within a time limit: its standard input
// empty, its standard output and error in one file.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quarlent {

struct ChildOutcome {
  bool started = false;   // false: the program could not be started (see `error`)
  bool timedOut = false;  // it ran past the limit and was killed
  int exitStatus = -1;    // its exit status when it ended by itself
  int signal = 0;         // the signal that ended it, if one did
  std::string error;

  bool succeeded() const { return started && !timedOut && signal == 0 && exitStatus == 0; }
  // What went wrong, in a few words; empty when it succeeded.
  std::string describe(const std::string& program) const;
};

// `arguments[0]` is the program, looked up on PATH when it holds no slash.
// A child still running after `limit` is killed (SIGKILL) and reaped, so the
// call always returns within about the limit. Safe to call from several
// threads at once.
ChildOutcome runChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                             std::chrono::milliseconds limit);

}  // namespace quarlent
