// What the program writes to the terminal, counted in a pseudo-terminal:
// for one character typed at a question, against the one byte typed; and
// for the whole graphics screen in each of the three ways of showing it,
// against the 80 x 30 text grid it stands for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_support.h"
#include "support/pty_session.h"

namespace quarlent::bench {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;

// Digits typed one by one into the frequency field, each counted alone.
void TypedCharacter(benchmark::State& state) {
  const std::string keys = "12345";
  double largest = 0;
  double total = 0;
  for (auto _ : state) {
    PtySession session({programPath()}, 25, 80);
    driveTo(session, "frequency");
    awaitQuiet(session, 100ms);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::size_t before = session.output().size();
      session.send(std::string(1, keys[i]));
      const int column = 42 + static_cast<int>(i);
      if (!session.waitUntil([&] { return session.glyph(8, column) == static_cast<char32_t>(keys[i]); }, 5s)) {
        state.SkipWithError("the typed digit never showed");
        return;
      }
      awaitQuiet(session, 100ms);
      const double written = static_cast<double>(session.output().size() - before);
      largest = std::max(largest, written);
      total += written;
    }
  }
  state.counters["bytes"] = largest;  // the costliest of the keys
  state.counters["mean_bytes"] = total / static_cast<double>(keys.size());
  state.counters["typed"] = 1;
}
BENCHMARK(TypedCharacter)->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Everything written from the Enter that completes the entry until the
// program waits at "Do another Y/N ": the whole graphics screen.
void GraphicsScreen(benchmark::State& state, const std::string& mode) {
  double written = 0;
  for (auto _ : state) written = static_cast<double>(resultsScreenBytes(mode));
  state.counters["bytes"] = written;
  state.counters["cells"] = 80 * 30;
  state.counters["picture_bytes"] = static_cast<double>(resultsPicture(scriptedDesign(), mode).size());
}
BENCHMARK_CAPTURE(GraphicsScreen, cells, std::string("cells"))->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GraphicsScreen, sixel, std::string("sixel"))->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GraphicsScreen, kitty, std::string("kitty"))->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlent::bench
