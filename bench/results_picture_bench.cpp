// From the Enter that completes the entry to the results picture standing
// in the terminal, in each of the three ways of showing it, beside the
// same picture made in this process without a terminal: the design
// computed, the schematic and panel drawn, the picture encoded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "support/pty_session.h"

namespace quarlent::bench {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;

// The picture stands once every byte of the results screen has come: the
// count is learnt once per mode from a run read until it fell quiet, so
// the timed runs stop at the last byte and wait for no quiet.
void EnterToPicture(benchmark::State& state, const std::string& mode) {
  static std::map<std::string, std::size_t> screenBytes;
  if (!screenBytes.contains(mode)) screenBytes[mode] = resultsScreenBytes(mode);
  const std::size_t bytes = screenBytes[mode];
  for (auto _ : state) {
    const std::unique_ptr<PtySession> session = atLastQuestion(mode);
    const std::size_t before = session->output().size();
    const auto start = std::chrono::steady_clock::now();
    session->send("\r");
    if (!session->readUntil([&] { return session->output().size() - before >= bytes; }, 10s)) {
      state.SkipWithError("the results screen never came whole");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK_CAPTURE(EnterToPicture, cells, std::string("cells"))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EnterToPicture, sixel, std::string("sixel"))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EnterToPicture, kitty, std::string("kitty"))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PictureInProcess(benchmark::State& state, const std::string& mode) {
  for (auto _ : state) {
    std::string picture = resultsPicture(scriptedDesign(), mode);
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK_CAPTURE(PictureInProcess, cells, std::string("cells"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureInProcess, sixel, std::string("sixel"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureInProcess, kitty, std::string("kitty"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlent::bench
