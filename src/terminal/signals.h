#pragma once
// The signals that concern the terminal front end, for as long as it holds
// the terminal (one holder at a time; the handlers are process-wide).
//
// - Every signal whose default action ends the program without a fault
//   (terminatingSignals(): SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
//   SIGALRM, the user, timer and limit signals, the real-time ones, ...):
//   the handler only records the signal and wakes the key wait; the
//   program then ends by unwinding, so that the terminal is restored on
//   the ordinary path. A second one before that (the program is not
//   reading keys) restores the terminal from the handler and ends the
//   program by the signal.
// - SIGWINCH: recorded and wakes the key wait, which redraws.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: the last resort. The handler
//   writes the reset bytes set by setEmergencyRestore, puts the saved line
//   settings back, and lets the signal take its previous course.
#include <string_view>
#include <termios.h>
#include <vector>

namespace quarlent {

// The signals treated as a request to end, in the order they are handled.
const std::vector<int>& terminatingSignals();

class TerminalSignals {
 public:
  // Installs the handlers. Throws std::runtime_error when another
  // TerminalSignals is active or the wake pipe cannot be made.
  TerminalSignals();
  // Puts the previous handlers back.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Readable whenever a signal has come since the last drainWake().
  int wakeFd() const;
  void drainWake();

  // The first terminating signal that came, 0 if none; it stays recorded.
  int terminatingSignal() const;

  // True once for each run of window size changes.
  bool takeResize();

  // What the fatal-signal handler and the second terminating signal write
  // to `outputFd` (at most 1024 bytes kept), and the line settings they
  // give back to `inputFd`.
  void setEmergencyRestore(int outputFd, std::string_view bytes, int inputFd, const termios& settings);
  // From now on the handlers leave the terminal alone.
  void disarmEmergencyRestore();
};

}  // namespace quarlent
