#include "console/headless_device.h"

namespace quarlent {

void HeadlessDevice::type(std::string_view text) {
  for (char c : text) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
}

void HeadlessDevice::present(const TextConsole& console) {
  ++presents_;
  if (onPresent) onPresent(console);
}

KeyRead HeadlessDevice::readKey(std::optional<std::chrono::milliseconds> timeout) {
  ++reads_;
  lastTimeout_ = timeout;
  if (keys_.empty()) {
    if (idleTimesOut_ && timeout) return KeyRead{KeyRead::Status::kTimeout, Key{}, 0};
    return KeyRead{KeyRead::Status::kClosed, Key{}, closeSignal_};
  }
  Key key = keys_.front();
  keys_.pop_front();
  return KeyRead{KeyRead::Status::kKey, key, 0};
}

void HeadlessDevice::discardTypeAhead() {
  // A script has no keys typed ahead by accident: they are all meant to be
  // read, so nothing is dropped here.
  ++discards_;
}

}  // namespace quarlent
