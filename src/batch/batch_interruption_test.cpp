// The built program's batch commands under a terminating signal sent while
// they simulate. The simulator is a stand-in that hangs with a child of its
// own; afterwards no simulator and no child of one may run, no work folder
// may be left, and the program must have ended by the signal it was sent.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "simulation/tolerance_analysis.h"
#include "support/processes.h"
#include "support/read_file.h"
#include "support/temp_path.h"

namespace quarlent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::processGone;
using testing::readFile;
using testing::within;

class BatchInterruption : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& f : {bin_, tmp_, here_}) fs::create_directories(f);
  }

  // The stand-in simulator: it notes its own and its child's process ids,
  // then waits for a child that sleeps (`seconds`).
  void standIn(int seconds) {
    const fs::path script = bin_ / "ngspice";
    std::ofstream(script) << "#!/bin/sh\nsleep " << seconds << " &\necho $$ $! >> " << pids_.string() << "\nwait\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // The program with these arguments, in a process group of its own (as a
  // shell's foreground job), the stand-in first on PATH, TMPDIR ours.
  pid_t start(const std::vector<std::string>& arguments, bool ignoreHangUp = false) {
    const std::string path = bin_.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    const pid_t child = fork();
    if (child != 0) return child;
    setpgid(0, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (ignoreHangUp) signal(SIGHUP, SIG_IGN);
    setenv("PATH", path.c_str(), 1);
    setenv("TMPDIR", tmp_.c_str(), 1);
    if (chdir(here_.c_str()) != 0) _exit(126);
    freopen("/dev/null", "w", stdout);
    freopen(errors_.c_str(), "w", stderr);
    std::vector<char*> argv{const_cast<char*>(QUARLENT_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }

  std::vector<pid_t> recordedPids() {
    std::vector<pid_t> result;
    std::istringstream lines(readFile(pids_));
    for (pid_t pid; lines >> pid;) result.push_back(pid);
    return result;
  }

  // Waits for the program's end; its wait status, or -1 when it does not end.
  static int waitForEnd(pid_t program, std::chrono::milliseconds limit) {
    int status = -1;
    if (!within(limit, [&] { return waitpid(program, &status, WNOHANG) == program; })) {
      kill(-program, SIGKILL);
      waitpid(program, &status, 0);
      return -1;
    }
    return status;
  }

  testing::ScratchDirectory directory_{"quarlent-batch-interruption"};
  fs::path scratch_ = directory_.path();
  fs::path bin_ = scratch_ / "bin";
  fs::path tmp_ = scratch_ / "tmp";
  fs::path here_ = scratch_ / "here";
  fs::path pids_ = scratch_ / "pids";
  fs::path errors_ = scratch_ / "stderr";
};

TEST_F(BatchInterruption, NothingIsLeftAndTheProgramEndsByTheSignal) {
  const std::vector<std::string> sweep = {"sweep", "--from", "1k", "--to", "4k", "--points", "6", "--simulate",
                                          "--jobs", "2"};
  const unsigned both = simulationJobs(2).jobs;  // 1 on a machine of one core
  const struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
    bool toGroup;  // as Ctrl+C: to the whole foreground group
    unsigned simulators;
  } cases[] = {
      {"sweep, SIGINT", sweep, SIGINT, false, both},
      {"sweep, SIGTERM", sweep, SIGTERM, false, both},
      {"sweep, SIGHUP", sweep, SIGHUP, false, both},
      {"sweep, SIGQUIT", sweep, SIGQUIT, false, both},
      {"sweep, Ctrl+C", sweep, SIGINT, true, both},
      {"design --simulate, SIGTERM", {"design", "--frequency", "1k", "--simulate"}, SIGTERM, false, 1},
      {"design --tolerance, SIGINT",
       {"design", "--frequency", "1k", "--tolerance", "8", "--jobs", "2"}, SIGINT, false, both},
  };
  standIn(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pids_);
    const pid_t program = start(c.arguments);
    ASSERT_TRUE(within(20s, [&] { return recordedPids().size() == 2 * c.simulators; }))
        << "the stand-ins did not start: " << readFile(errors_);
    EXPECT_FALSE(fs::is_empty(tmp_)) << "the work folders are there while it simulates";
    kill(c.toGroup ? -program : program, c.signal);
    const int status = waitForEnd(program, 20s);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
    EXPECT_EQ(readFile(errors_), "") << "it ends before it reports";
    for (pid_t pid : recordedPids()) EXPECT_TRUE(within(5s, [&] { return processGone(pid); })) << "process " << pid;
    EXPECT_TRUE(fs::is_empty(tmp_)) << "a work folder is left";
    EXPECT_TRUE(fs::is_empty(here_));
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
  }
}

// A hang-up the program was started to ignore (nohup) stays ignored: the
// run goes on to its end (the stand-in writes no data: status 1).
TEST_F(BatchInterruption, AnIgnoredSignalStaysIgnored) {
  standIn(1);
  const pid_t program = start({"design", "--frequency", "1k", "--simulate"}, true);
  ASSERT_TRUE(within(20s, [&] { return recordedPids().size() == 2; }));
  kill(program, SIGHUP);
  const int status = waitForEnd(program, 30s);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(readFile(errors_).find("the simulator wrote no data"), std::string::npos) << readFile(errors_);
  EXPECT_TRUE(fs::is_empty(tmp_));
}

}  // namespace
}  // namespace quarlent
