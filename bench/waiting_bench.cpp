// What the program costs while it waits for the user: at every stop of the
// entry script (the title screen, each question, both acknowledgement
// prompts and "Do another Y/N ") the processor time the kernel counts for
// it over a stretch of waiting, and how often it woke up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_support.h"
#include "support/pty_session.h"

namespace quarlent::bench {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;

constexpr auto kWait = 2s;

void Waiting(benchmark::State& state, const std::string& step) {
  ProcessUse before;
  ProcessUse after;
  double seconds = 0;
  for (auto _ : state) {
    // Cell mode, so that the question of the results screen can be read.
    PtySession session({programPath(), "--graphics", "cells"}, 30, 80);
    driveTo(session, step);
    awaitQuiet(session, 200ms);
    const auto start = std::chrono::steady_clock::now();
    before = processUse(session.pid());
    session.settle(kWait);
    after = processUse(session.pid());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["cpu_ticks"] = static_cast<double>(after.cpuTicks - before.cpuTicks);
  state.counters["cpu_us_per_s"] = before.cpuNanoseconds < 0 ? -1.0
      : static_cast<double>(after.cpuNanoseconds - before.cpuNanoseconds) / 1e3 / seconds;
  state.counters["wakeups_per_s"] = static_cast<double>(after.voluntarySwitches - before.voluntarySwitches) / seconds;
  state.counters["preempted"] = static_cast<double>(after.involuntarySwitches - before.involuntarySwitches);
}

// Registered by the names of the script's stops.
const bool kRegistered = [] {
  for (const char* step : {"title", "frequency", "frequency acknowledgement", "load", "load acknowledgement",
                           "polarity", "do another"}) {
    benchmark::RegisterBenchmark(("Waiting/" + std::string(step)).c_str(), Waiting, std::string(step))
        ->Iterations(1)
        ->Repetitions(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace quarlent::bench
