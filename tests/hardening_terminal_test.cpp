// The terminal under the program misbehaving: terminating signals, size
// changes and a terminal that goes away, at each screen. Whatever happens,
// the user gets the terminal back as it was, the screen comes back as it
// was, and the program ends instead of waiting or spinning on a dead line.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "hardening_support.h"

namespace quarlent::testing::hardening {
namespace {

constexpr Screen kScreens[] = {Screen::kTitle, Screen::kEntry, Screen::kResults};

// ---- Signals --------------------------------------------------------------------

struct SignalCase {
  const char* name;
  int number;
};

constexpr SignalCase kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

TEST(TerminalFaults, TerminatingSignalsAtEachScreenGiveTheTerminalBack) {
  for (Screen screen : kScreens) {
    for (const SignalCase& sig : kSignals) {
      SCOPED_TRACE(std::string(sig.name) + " at the " + screenName(screen) + " screen");
      PtySession s(programArguments(), kRows, kColumns);
      ASSERT_TRUE(reach(s, screen)) << s.screenText();
      s.signal(sig.number);
      const std::optional<int> status = s.waitExit();
      ASSERT_TRUE(status.has_value()) << "the program did not end";
      EXPECT_EQ(*status, 128 + sig.number);
      expectTerminalRestored(s);
      expectUserScreenBack(s);
    }
  }
}

// Every other signal whose default action would end the program takes the
// same way out as SIGTERM; each is tried at one of the screens in turn.
TEST(TerminalFaults, EverySignalThatWouldEndTheProgramGivesTheTerminalBack) {
  std::vector<SignalCase> cases = {
      {"SIGQUIT", SIGQUIT}, {"SIGPIPE", SIGPIPE},     {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1},
      {"SIGUSR2", SIGUSR2}, {"SIGXCPU", SIGXCPU},     {"SIGXFSZ", SIGXFSZ}, {"SIGVTALRM", SIGVTALRM},
      {"SIGPROF", SIGPROF}, {"SIGTRAP", SIGTRAP},     {"SIGSYS", SIGSYS},   {"SIGIO", SIGIO},
      {"SIGPWR", SIGPWR},   {"SIGSTKFLT", SIGSTKFLT},
  };
  std::vector<std::string> realTime;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) realTime.push_back("SIGRTMIN+" + std::to_string(sig - SIGRTMIN));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    cases.push_back({realTime[static_cast<std::size_t>(sig - SIGRTMIN)].c_str(), sig});
  }
  std::size_t turn = 0;
  for (const SignalCase& sig : cases) {
    const Screen screen = kScreens[turn++ % std::size(kScreens)];
    SCOPED_TRACE(std::string(sig.name) + " at the " + screenName(screen) + " screen");
    PtySession s(programArguments(), kRows, kColumns);
    ASSERT_TRUE(reach(s, screen)) << s.screenText();
    s.signal(sig.number);
    const std::optional<int> status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 128 + sig.number);
    expectTerminalRestored(s);
    expectUserScreenBack(s);
  }
}

// The fatal report's key wait ends on a signal as on a key: the report's
// status and its message on the user's screen.
TEST(TerminalFaults, TerminatingSignalsDuringTheFatalReportEndItAsAKeyWould) {
  for (const SignalCase& sig : kSignals) {
    SCOPED_TRACE(sig.name);
    PtySession s(programArguments({"--tables", "/nonexistent/quarlent"}), kRows, kColumns);
    ASSERT_TRUE(reach(s, Screen::kEntry)) << s.screenText();
    s.send("1000\r\r\r");
    ASSERT_TRUE(s.waitUntil([&] { return s.screenText().find("Hit any key to return to system") != std::string::npos; }))
        << s.screenText();
    s.signal(sig.number);
    EXPECT_EQ(s.waitExit(), std::optional<int>(255));
    expectTerminalRestored(s);
    expectUserScreenBack(s);
    EXPECT_NE(s.screenText().find("quarlent: /nonexistent/quarlent/CAPTRARY.DAT: Path not found"), std::string::npos)
        << s.screenText();
  }
}

// ---- Terminal types it cannot use ------------------------------------------------

// A TERM the program cannot drive ends it before it draws anything, as a
// usage error, with a message that names what TERM holds and what to set.
TEST(TerminalFaults, UnusableTerminalTypeIsAUsageErrorThatSaysWhatToSet) {
  struct Case {
    const char* name;
    std::vector<std::string> prefix;  // run the program under this
    std::string named;                // how the message names the value
  };
  const Case cases[] = {
      {"unset", {"/usr/bin/env", "-u", "TERM"}, "TERM is not set"},
      {"empty", {"/usr/bin/env", "TERM="}, "TERM is empty"},
      {"dumb", {"/usr/bin/env", "TERM=dumb"}, "the terminal type TERM=\"dumb\" cannot place the cursor"},
      {"unknown", {"/usr/bin/env", "TERM=no-such-terminal"}, "unknown terminal type TERM=\"no-such-terminal\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = c.prefix;
    for (const std::string& arg : programArguments()) argv.push_back(arg);
    PtySession s(argv, kRows, kColumns);
    EXPECT_EQ(s.waitExit(), std::optional<int>(2));
    const std::string& said = s.output();
    EXPECT_NE(said.find("quarlent: " + c.named), std::string::npos) << said;
    EXPECT_NE(said.find("for example TERM=xterm-256color"), std::string::npos) << said;
    EXPECT_EQ(said.find("\x1b"), std::string::npos) << "nothing sent to the terminal: " << said;
    expectTerminalRestored(s);
  }
}

// ---- Size changes -----------------------------------------------------------------

TEST(TerminalFaults, ScreenComesBackAfterTheTerminalWasTooSmall) {
  for (Screen screen : kScreens) {
    SCOPED_TRACE(std::string("at the ") + screenName(screen) + " screen");
    PtySession s(programArguments(), kRows, kColumns);
    ASSERT_TRUE(reach(s, screen)) << s.screenText();
    s.settle();
    const std::string before = s.screenText();
    const int cursorRow = s.cursorRow();
    const int cursorColumn = s.cursorColumn();

    s.resize(20, 60);
    EXPECT_TRUE(s.waitUntil([&] { return s.screenText().find("QUARLENT needs") != std::string::npos; }))
        << "no notice on the small terminal:\n"
        << s.screenText();
    s.resize(kRows, kColumns);
    EXPECT_TRUE(s.waitUntil([&] { return s.screenText() == before; })) << "before:\n"
                                                                       << before << "after:\n"
                                                                       << s.screenText();
    EXPECT_EQ(s.cursorRow(), cursorRow);
    EXPECT_EQ(s.cursorColumn(), cursorColumn);

    // Sizes with no room for a notice, one row or column short, far larger.
    for (const auto& [rows, columns] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{24, 80}, std::pair{30, 79},
                                        std::pair{200, 300}}) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
      s.resize(rows, columns);
      s.settle(std::chrono::milliseconds(100));
      s.resize(kRows, kColumns);
      EXPECT_TRUE(s.waitUntil([&] { return s.screenText() == before; })) << s.screenText();
    }

    // Still answering: the screen takes its keys as before.
    if (screen == Screen::kResults) {
      s.send("n");
    } else {
      s.send("\x03");
      ASSERT_TRUE(s.waitUntil([&] { return s.screenText().find("Hit any key") != std::string::npos; }));
      s.send("\r");
    }
    EXPECT_EQ(s.waitExit(), std::optional<int>(0));
    expectTerminalRestored(s);
  }
}

// ---- A terminal that goes away ------------------------------------------------------

// Waits for `pid` to end, for at most ten seconds; gives the CPU time it had
// used when last seen alive (`ticks` when it was gone at once), or none
// when it was still running.
std::optional<long> lastCpuTicksBeforeEnd(int pid, long ticks) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::optional<long> now = cpuTicks(pid);
    if (!now) return ticks;
    ticks = *now;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

struct HangUpCase {
  const char* name;
  bool underShell;  // the program is not the terminal's controlling process
  int status;       // what the program ends with
};

// As the controlling process the program gets SIGHUP; under a shell that
// ignores it, only its reads find the line dead.
constexpr HangUpCase kHangUps[] = {
    {"controlling process: SIGHUP", false, 128 + SIGHUP},
    {"under a shell: end of input", true, 1},
};

TEST(TerminalFaults, HangUpAtEachScreenEndsTheProgramWithoutSpinning) {
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (const HangUpCase& c : kHangUps) {
    for (Screen screen : kScreens) {
      SCOPED_TRACE(std::string(c.name) + ", at the " + screenName(screen) + " screen");
      std::vector<std::string> argv = programArguments();
      if (c.underShell) {
        argv.insert(argv.begin(), {"/bin/sh", "-c", "trap '' HUP; \"$0\" \"$@\"; exit $?"});
      }
      PtySession s(argv, kRows, kColumns);
      ASSERT_TRUE(reach(s, screen)) << s.screenText();
      const std::optional<int> program = c.underShell ? firstChild(s.pid()) : std::optional<int>(s.pid());
      ASSERT_TRUE(program.has_value());
      const std::optional<long> before = cpuTicks(*program);
      ASSERT_TRUE(before.has_value());

      s.hangUp();  // as closing the terminal's window does
      const std::optional<long> last = lastCpuTicksBeforeEnd(*program, *before);
      ASSERT_TRUE(last.has_value()) << "the program is still running ten seconds after the hang-up";
      EXPECT_LT(*last - *before, ticksPerSecond / 2) << "the program spun on the dead terminal";
      EXPECT_EQ(s.waitExit(std::chrono::seconds(5)), std::optional<int>(c.status));
    }
  }
}

}  // namespace
}  // namespace quarlent::testing::hardening
