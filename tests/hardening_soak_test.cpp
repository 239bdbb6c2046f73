// Soak: the built program in a terminal under a long stream of random keys
// (a fixed seed, so that a failure can be replayed): printable characters,
// Enter, the editing keys, arrows, function keys, multibyte characters,
// control characters, "Y" and start-over letters, but none of the keys that
// end the program ("Q", "N", Ctrl+C). Afterwards the program must still be
// there and answering, and its memory must not have grown between a sample
// early in the stream and one at its end.
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hardening_support.h"

namespace quarlent::testing::hardening {
namespace {

struct WeightedKey {
  std::string bytes;  // as an xterm sends the key
  int weight;
};

std::vector<WeightedKey> keyboard() {
  std::vector<WeightedKey> keys;
  for (char c = '0'; c <= '9'; ++c) keys.push_back({std::string(1, c), 6});
  for (const char* c : {".", "e", "E", "-", "+", " ", ",", "\"", "&", "h", "%", "#", "k", "x", "z"}) keys.push_back({c, 2});
  for (const char* c : {"y", "Y", "p", "P"}) keys.push_back({c, 5});
  for (const char* c : {"s", "S"}) keys.push_back({c, 1});
  keys.push_back({"\r", 30});
  keys.push_back({"\n", 3});
  keys.push_back({"\x7f", 6});  // Backspace
  keys.push_back({"\t", 2});
  for (const char* seq : {"\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B", "\x1b[H", "\x1b[F", "\x1b[2~", "\x1b[3~",
                          "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F", "\x1b[5~", "\x1b[6~", "\x1bOP", "\x1b[24~"}) {
    keys.push_back({seq, 2});
  }
  for (const char* utf8 : {"\xCE\xA9", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE2\x82\xAC", "\xC2\xB5"}) {
    keys.push_back({utf8, 1});
  }
  for (const char* control : {"\x01", "\x02", "\x07", "\x0b", "\x0c", "\x11", "\x13", "\x1a", "\x1c", "\x00"}) {
    keys.push_back({std::string(control, 1), 1});
  }
  keys.push_back({"\x1b", 2});  // Esc alone: sent by itself, after a pause
  return keys;
}

constexpr int kKeys = 7000;
constexpr int kKeysPerBurst = 12;
constexpr std::uint32_t kSeed = 20261222;
// Resident memory may move by what allocators round up to; a leak of even
// a few hundred bytes a key would pass this many times over.
constexpr long kGrowthBoundKb = 2048;

TEST(Soak, ALongRandomKeyStreamLeavesTheProgramAnswering) {
  PtySession s(programArguments(), kRows, kColumns);
  ASSERT_TRUE(reach(s, Screen::kTitle)) << s.screenText();

  const std::vector<WeightedKey> keys = keyboard();
  int totalWeight = 0;
  for (const WeightedKey& k : keys) totalWeight += k.weight;
  std::mt19937 random(kSeed);
  auto pick = [&]() -> const WeightedKey& {
    int r = static_cast<int>(random() % static_cast<std::uint32_t>(totalWeight));
    for (const WeightedKey& k : keys) {
      if ((r -= k.weight) < 0) return k;
    }
    return keys.back();
  };

  std::optional<long> early;
  std::string burst;
  for (int i = 0; i < kKeys; ++i) {
    const WeightedKey& key = pick();
    if (key.bytes == "\x1b") {
      // Alone, so that the terminal does not take it for the start of a
      // sequence or an Alt key.
      s.send(burst);
      burst.clear();
      s.settle(std::chrono::milliseconds(40));
      s.send(key.bytes);
      s.settle(std::chrono::milliseconds(40));
      continue;
    }
    burst += key.bytes;
    if (static_cast<int>(burst.size()) >= kKeysPerBurst) {
      s.send(burst);
      burst.clear();
      s.settle(std::chrono::milliseconds(20));
    }
    if (i == kKeys / 5) {
      s.settle();
      early = residentKb(s.pid());
    }
    ASSERT_FALSE(s.waitExit(std::chrono::milliseconds(0)).has_value())
        << "the program ended after key " << i << " though no key that ends it was typed:\n"
        << s.screenText();
  }
  s.send(burst);
  s.settle(std::chrono::milliseconds(500));
  const std::optional<long> late = residentKb(s.pid());
  ASSERT_TRUE(early && late);
#ifndef QUARLENT_SANITIZED
  EXPECT_LT(*late - *early, kGrowthBoundKb) << "resident memory grew from " << *early << " kB to " << *late << " kB";
#endif
  // (Under AddressSanitizer freed memory is held back on purpose, so the
  // resident size says nothing there; its leak check at the end does.)
  RecordProperty("rss_early_kb", static_cast<int>(*early));
  RecordProperty("rss_late_kb", static_cast<int>(*late));
  RecordProperty("results_screens",
                 static_cast<int>([&] {
                   int n = 0;
                   for (std::size_t at = 0; (at = s.output().find("Do another", at)) != std::string::npos; ++at) ++n;
                   return n;
                 }()));

  // Still answering: "Y" (on the results panel, the next entry screen;
  // in a line, one more character) and Ctrl+C end the line input the
  // program is in, with the report's key wait after it.
  s.send("Y\x03");
  ASSERT_TRUE(s.waitUntil([&] { return s.screenText().find("Hit any key to return to system") != std::string::npos; }))
      << "the program does not answer:\n"
      << s.screenText();
  s.send("\r");
  EXPECT_EQ(s.waitExit(), std::optional<int>(0));
  expectTerminalRestored(s);
  expectUserScreenBack(s);
}

}  // namespace
}  // namespace quarlent::testing::hardening
