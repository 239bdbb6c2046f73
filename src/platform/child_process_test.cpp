#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_path.h"

namespace quarlent {
namespace {

class ChildProcess : public ::testing::Test {
 protected:
  std::string output() {
    std::ifstream in(log_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void TearDown() override { std::filesystem::remove(log_); }
  std::filesystem::path log_ = testing::uniqueTestPath("child.log");
};

TEST_F(ChildProcess, OutputAndErrorInOneFileAndTheExitStatus) {
  const ChildOutcome o = runChildProcess({"sh", "-c", "echo out; echo err >&2; read x || echo no-input; exit 3"}, log_,
                                         std::chrono::seconds(30));
  EXPECT_TRUE(o.started);
  EXPECT_FALSE(o.timedOut);
  EXPECT_EQ(o.exitStatus, 3);
  EXPECT_FALSE(o.succeeded());
  EXPECT_EQ(o.describe("sh"), "sh ended with status 3");
  EXPECT_EQ(output(), "out\nerr\nno-input\n");
  EXPECT_TRUE(runChildProcess({"true"}, log_, std::chrono::seconds(30)).succeeded());
}

TEST_F(ChildProcess, AProgramThatIsNotThere) {
  const ChildOutcome o = runChildProcess({"quarlent-no-such-program"}, log_, std::chrono::seconds(30));
  EXPECT_FALSE(o.started);
  EXPECT_FALSE(o.succeeded());
  EXPECT_EQ(o.describe("quarlent-no-such-program").rfind("quarlent-no-such-program could not be started: ", 0), 0u);
}

TEST_F(ChildProcess, AChildPastItsLimitIsKilled) {
  const ChildOutcome o = runChildProcess({"sleep", "30"}, log_, std::chrono::milliseconds(100));
  EXPECT_TRUE(o.started);
  EXPECT_TRUE(o.timedOut);
  EXPECT_FALSE(o.succeeded());
  EXPECT_EQ(o.describe("sleep"), "sleep ran past its time limit and was stopped");
}

TEST_F(ChildProcess, EndedBySignal) {
  const ChildOutcome o = runChildProcess({"sh", "-c", "kill -TERM $$"}, log_, std::chrono::seconds(30));
  EXPECT_EQ(o.signal, 15);
  EXPECT_EQ(o.describe("sh"), "sh was ended by signal 15");
}

}  // namespace
}  // namespace quarlent
