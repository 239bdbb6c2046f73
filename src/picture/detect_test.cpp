// Asking the terminal: a socket pair stands in for it, its replies queued
// before the question is asked (a terminal answers in that order too).
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "picture/picture.h"

namespace quarlent {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kKittyOk = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view kExpectedQueries = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

class FakeTerminal {
 public:
  FakeTerminal() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  ~FakeTerminal() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  int programSide() const { return fds_[0]; }
  void reply(std::string_view bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote to the terminal so far.
  std::string received() {
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(DetectGraphicsProtocol, ReadsTheRepliesOfEachKindOfTerminal) {
  const struct {
    const char* name;
    std::string replies;
    GraphicsProtocol want;
  } cases[] = {
      {"kitty reply, then attributes", std::string(kKittyOk) + "\x1b[?62;22c", GraphicsProtocol::kKitty},
      {"kitty and sixel both: kitty", std::string(kKittyOk) + "\x1b[?62;4;22c", GraphicsProtocol::kKitty},
      {"attributes with 4 in the middle", "\x1b[?62;4;6;22c", GraphicsProtocol::kSixel},
      {"attributes with 4 last", "\x1b[?63;1;2;4c", GraphicsProtocol::kSixel},
      {"attributes as 8-bit CSI", "\x9b?62;4c", GraphicsProtocol::kSixel},
      {"attributes without 4", "\x1b[?62;22c", GraphicsProtocol::kCells},
      {"64 and 14 are not 4", "\x1b[?64;14;44c", GraphicsProtocol::kCells},
      {"kitty error reply", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", GraphicsProtocol::kCells},
      {"typed keys and a cursor report around the reply", "ab\x1b[A\x1b[12;5R\x1b[?62;4c", GraphicsProtocol::kSixel},
      {"kitty reply only, attributes never come", std::string(kKittyOk), GraphicsProtocol::kKitty},
      {"attributes cut off before their end", "\x1b[?62;4", GraphicsProtocol::kCells},
      {"silence", "", GraphicsProtocol::kCells},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    if (!c.replies.empty()) terminal.reply(c.replies);
    EXPECT_EQ(detectGraphicsProtocol(terminal.programSide(), terminal.programSide(), 50ms), c.want);
    EXPECT_EQ(terminal.received(), kExpectedQueries);
  }
}

TEST(DetectGraphicsProtocol, LeavesKeysTypedAfterTheReplyUnread) {
  FakeTerminal terminal;
  terminal.reply(std::string(kKittyOk) + "\x1b[?62;4cY\r");
  EXPECT_EQ(detectGraphicsProtocol(terminal.programSide(), terminal.programSide(), 50ms), GraphicsProtocol::kKitty);
  char rest[8] = {};
  EXPECT_EQ(::recv(terminal.programSide(), rest, sizeof rest, MSG_DONTWAIT), 2);
  EXPECT_EQ(std::string_view(rest, 2), "Y\r");
}

TEST(DetectGraphicsProtocol, GivesUpWhenTheTerminalIsGone) {
  {
    SCOPED_TRACE("input at its end");
    FakeTerminal terminal;
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ::close(input[1]);
    EXPECT_EQ(detectGraphicsProtocol(input[0], terminal.programSide(), 10s), GraphicsProtocol::kCells);
    ::close(input[0]);
  }
  {
    SCOPED_TRACE("no such descriptors");
    EXPECT_EQ(detectGraphicsProtocol(-1, -1, 10s), GraphicsProtocol::kCells);
  }
}

}  // namespace
}  // namespace quarlent
