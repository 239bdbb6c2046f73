#pragma once
// A console device without a terminal, for the tests and the batch mode:
// keys come from a script, the bell and the frames are only counted. When
// the script runs out, input counts as closed.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "services/console_device.h"

namespace quarlent {

class HeadlessDevice : public ConsoleDevice {
 public:
  explicit HeadlessDevice(bool interactive = false) : interactive_(interactive) {}

  // Queues keys: each character of `text` as itself ("\r" is Enter).
  void type(std::string_view text);
  void press(Key key) { keys_.push_back(key); }
  void pressExtended(std::uint8_t scan) { keys_.push_back(Key::extended(scan)); }
  std::size_t pendingKeys() const { return keys_.size(); }

  // Called with the console on each present (a test may inspect the screen
  // the user would see while the program waits).
  std::function<void(const TextConsole&)> onPresent;

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int discards() const { return discards_; }

  void present(const TextConsole& console) override;
  KeyRead readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void discardTypeAhead() override;
  void beep() override { ++beeps_; }
  void pause(std::chrono::milliseconds) override {}
  bool isInteractive() const override { return interactive_; }

 private:
  std::deque<Key> keys_;
  bool interactive_;
  int beeps_ = 0;
  int presents_ = 0;
  int discards_ = 0;
};

}  // namespace quarlent
