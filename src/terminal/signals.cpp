#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quarlent {
namespace {

constexpr std::array kFatal = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// ---- State shared with the handlers (only lock-free scalars and buffers
// written before the handlers can read them) ------------------------------
volatile std::sig_atomic_t gActive = 0;
volatile std::sig_atomic_t gTerminating = 0;  // first terminating signal
volatile std::sig_atomic_t gResize = 0;
int gWakeRead = -1;
int gWakeWrite = -1;

volatile std::sig_atomic_t gEmergencyArmed = 0;
int gEmergencyOutput = -1;
int gEmergencyInput = -1;
char gEmergencyBytes[1024];
std::size_t gEmergencyLength = 0;
termios gEmergencySettings;

struct sigaction gPrevious[NSIG];

void wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(gWakeWrite, &byte, 1);
  errno = saved;
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void emergencyRestore() {
  if (!gEmergencyArmed) return;
  gEmergencyArmed = 0;
  std::size_t done = 0;
  while (done < gEmergencyLength) {
    const ssize_t n = write(gEmergencyOutput, gEmergencyBytes + done, gEmergencyLength - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(gEmergencyInput, TCSANOW, &gEmergencySettings);
}

// Lets `sig` take the course it had before the handlers were installed:
// the handler's return delivers the re-raised signal (blocked until then).
void passOn(int sig) {
  sigaction(sig, &gPrevious[sig], nullptr);
  raise(sig);
}

void onTerminating(int sig) {
  if (gTerminating != 0) {
    const int saved = errno;
    emergencyRestore();
    passOn(sig);
    errno = saved;
    return;
  }
  gTerminating = sig;
  wake();
}

void onResize(int) {
  gResize = 1;
  wake();
}

void onFatal(int sig) {
  emergencyRestore();
  passOn(sig);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, &gPrevious[sig]);
}

}  // namespace

const std::vector<int>& terminatingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                             SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS,
                             SIGIO,   SIGPWR,    SIGSTKFLT};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) list.push_back(sig);
    return list;
  }();
  return signals;
}

TerminalSignals::TerminalSignals() {
  if (gActive) throw std::runtime_error("the terminal is already in use");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  gWakeRead = fds[0];
  gWakeWrite = fds[1];
  gTerminating = 0;
  gResize = 0;
  gEmergencyArmed = 0;
  gActive = 1;
  for (int sig : terminatingSignals()) install(sig, onTerminating);
  install(SIGWINCH, onResize);
  for (int sig : kFatal) install(sig, onFatal);
}

TerminalSignals::~TerminalSignals() {
  gEmergencyArmed = 0;
  for (int sig : terminatingSignals()) sigaction(sig, &gPrevious[sig], nullptr);
  sigaction(SIGWINCH, &gPrevious[SIGWINCH], nullptr);
  for (int sig : kFatal) sigaction(sig, &gPrevious[sig], nullptr);
  close(gWakeRead);
  close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
  gActive = 0;
}

int TerminalSignals::wakeFd() const { return gWakeRead; }

void TerminalSignals::drainWake() {
  char buffer[64];
  while (read(gWakeRead, buffer, sizeof buffer) > 0) {
  }
}

int TerminalSignals::terminatingSignal() const { return gTerminating; }

bool TerminalSignals::takeResize() {
  if (!gResize) return false;
  gResize = 0;
  return true;
}

void TerminalSignals::setEmergencyRestore(int outputFd, std::string_view bytes, int inputFd,
                                          const termios& settings) {
  gEmergencyArmed = 0;
  gEmergencyOutput = outputFd;
  gEmergencyInput = inputFd;
  gEmergencyLength = std::min(bytes.size(), sizeof gEmergencyBytes);
  if (gEmergencyLength > 0) std::memcpy(gEmergencyBytes, bytes.data(), gEmergencyLength);
  gEmergencySettings = settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gEmergencyArmed = 1;
}

void TerminalSignals::disarmEmergencyRestore() { gEmergencyArmed = 0; }

}  // namespace quarlent
