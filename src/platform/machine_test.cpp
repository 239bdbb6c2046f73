#include "platform/machine.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/parallel_for.h"

namespace quarlent {
namespace {

// The cores are those the program may run on, not those the machine has:
// in a child bound to one core, one.
TEST(Machine, TheCoresOfTheProgramsAffinity) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<int>(sched_getcpu()), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
    _exit(usableCores() == 1 && poolSize(0) == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GE(usableCores(), 1u);
  const auto memory = availableMemoryBytes();
  ASSERT_TRUE(memory.has_value()) << "Linux tells the available memory";
  EXPECT_GT(*memory, 0u);
}

}  // namespace
}  // namespace quarlent
