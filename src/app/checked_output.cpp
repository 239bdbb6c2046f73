#include "app/checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarlent {

CheckedOutput::Buffer::Buffer(int fd) : fd_(fd) { setp(space_.data(), space_.data() + space_.size()); }

// Writes the buffered bytes; false once any write has failed. After a
// failure the bytes are dropped: what follows them would be misplaced.
bool CheckedOutput::Buffer::drain() {
  const char* at = pbase();
  while (error_ == 0 && at < pptr()) {
    const ssize_t wrote = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
    if (wrote < 0) {
      if (errno != EINTR) error_ = errno;
    } else if (wrote == 0) {
      error_ = ENOSPC;
    } else {
      at += wrote;
    }
  }
  setp(space_.data(), space_.data() + space_.size());
  return error_ == 0;
}

CheckedOutput::Buffer::int_type CheckedOutput::Buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int CheckedOutput::Buffer::sync() { return drain() ? 0 : -1; }

std::optional<std::string> CheckedOutput::finish() {
  stream_.flush();
  if (buffer_.error() != 0) return std::string(std::strerror(buffer_.error()));
  if (!stream_) return std::string("the output stream failed");
  return std::nullopt;
}

}  // namespace quarlent
