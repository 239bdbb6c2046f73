// Which pixel protocol the terminal speaks, found by asking it.
//
// Two queries go out together: the kitty graphics query (a one-pixel image
// that is only checked, never stored) and the primary device attributes.
// Every terminal answers the second; one that knows the kitty protocol
// answers the first before it, so the attributes reply marks the end of
// what there is to wait for. Kitty wins over sixel when both are offered:
// its paletted PNG is smaller and keeps the colours exact.
//
// Replies are looked for anywhere in what arrives, so keys typed ahead or
// other noise before them do no harm (they are consumed, though). Input is
// read a byte at a time and reading stops right after the attributes
// reply, so that keys typed after it stay for the program.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "picture/picture.h"

namespace quarlent {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics query
    "\x1b[c";                                     // primary device attributes

constexpr std::string_view kKittyOk = "\x1b_Gi=31;OK";

// What the replies so far tell.
struct Replies {
  bool kitty = false;
  bool attributesSeen = false;
  bool sixel = false;
};

// The primary device attributes reply: CSI ? Ps ; Ps ... c (CSI as ESC [
// or as the single byte 0x9B). Attribute 4 means sixel graphics.
Replies scan(std::string_view in) {
  Replies replies;
  replies.kitty = in.find(kKittyOk) != std::string_view::npos;
  for (std::size_t at = 0; at < in.size(); ++at) {
    std::size_t p;
    if (in.compare(at, 3, "\x1b[?") == 0) {
      p = at + 3;
    } else if (in.compare(at, 2, "\x9b?") == 0) {
      p = at + 2;
    } else {
      continue;
    }
    bool sixel = false;
    int value = 0;
    bool digits = false;
    for (; p < in.size(); ++p) {
      const char ch = in[p];
      if (ch >= '0' && ch <= '9') {
        value = value < 1000 ? value * 10 + (ch - '0') : value;
        digits = true;
      } else if (ch == ';' || ch == 'c') {
        if (digits && value == 4) sixel = true;
        value = 0;
        digits = false;
        if (ch == 'c') break;
      } else {
        break;  // not an attributes reply after all
      }
    }
    if (p < in.size() && in[p] == 'c') {
      replies.attributesSeen = true;
      replies.sixel = sixel;
      return replies;
    }
  }
  return replies;
}

// Writes all of `data` before `deadline`; false when the output fails or
// stays blocked.
bool writeAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

GraphicsProtocol detectGraphicsProtocol(int inFd, int outFd, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  if (!writeAll(outFd, kQueries, deadline)) return GraphicsProtocol::kCells;

  std::string received;
  Replies replies;
  while (!replies.attributesSeen) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd in{inFd, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char byte;
    const ssize_t n = ::read(inFd, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;  // end of input or a read error: nothing more will come
    received += byte;
    replies = scan(received);
    // Far more than both replies and any reasonable noise; a flood of
    // input is not a terminal answering.
    if (received.size() >= 1024) break;
  }
  if (replies.kitty) return GraphicsProtocol::kKitty;
  if (replies.sixel) return GraphicsProtocol::kSixel;
  return GraphicsProtocol::kCells;
}

}  // namespace quarlent
