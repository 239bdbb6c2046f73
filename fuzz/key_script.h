#pragma once
// Keys from fuzz input, for the harnesses that drive the line reader and the
// whole program: every byte is the key of that character code, except 0,
// which makes the byte after it the scan code of a key without a character
// (an arrow, Home, Ins, a function key ...), as the keyboard reports them.
#include <cstddef>
#include <cstdint>

#include "console/headless_device.h"
#include "console/key.h"

namespace quarlent::fuzzing {

inline void queueKeys(HeadlessDevice& device, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      device.pressExtended(data[++i]);
    } else {
      device.press(Key::character(data[i]));
    }
  }
}

// A headless device that remembers the last two keys it handed out, so that
// a harness can tell which key ended the program.
class RecordingDevice : public HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;

  KeyRead readKey(std::optional<std::chrono::milliseconds> timeout) override {
    KeyRead read = HeadlessDevice::readKey(timeout);
    if (read.status == KeyRead::Status::kKey) {
      previous_ = last_;
      last_ = read.key;
      ++keysRead_;
    }
    return read;
  }
  Key last() const { return last_; }
  Key previous() const { return previous_; }
  long keysRead() const { return keysRead_; }

 private:
  Key last_{};
  Key previous_{};
  long keysRead_ = 0;
};

}  // namespace quarlent::fuzzing
