#include "app/checked_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_path.h"

namespace quarlent {
namespace {

// More than the buffer holds, in pieces that straddle its end.
std::string longText() {
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(CheckedOutput, EverythingArrivesInOrder) {
  const std::filesystem::path file = testing::uniqueTestPath("out");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string text = longText();
  {
    CheckedOutput out(fd);
    for (std::size_t at = 0; at < text.size(); at += 777) out.stream() << text.substr(at, 777);
    EXPECT_EQ(out.finish(), std::nullopt);
  }
  ::close(fd);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::filesystem::remove(file);
}

// A failed write keeps its reason, whether it came while the text was
// written or only with the last flush.
TEST(CheckedOutput, AFailedWriteGivesItsReason) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"a short text, failing at the end", "Phase-shift oscillator\n"},
                        {"a long text, failing on the way", longText()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    CheckedOutput out(full);
    out.stream() << c.text;
    EXPECT_EQ(out.finish(), std::optional<std::string>("No space left on device"));
    ::close(full);
  }

  // A reader that has gone away, with SIGPIPE not ending the process.
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  ::close(channel[0]);
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  CheckedOutput out(channel[1]);
  out.stream() << "a";
  EXPECT_EQ(out.finish(), std::optional<std::string>("Broken pipe"));
  sigaction(SIGPIPE, &before, nullptr);
  ::close(channel[1]);
}

}  // namespace
}  // namespace quarlent
