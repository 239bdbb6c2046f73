// Starting the program against starting a program that does nothing: the
// calculator from its start until the title screen stands in a
// pseudo-terminal, beside /bin/true started the same way and run to its
// end; one `quarlent design --json` process, beside one /bin/true.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench_support.h"
#include "support/pty_session.h"

namespace quarlent::bench {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;

void StartToTitle(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<PtySession> session;
    session.emplace(std::vector<std::string>{programPath()}, 25, 80);
    if (!session->waitForText(25, "Press <ENTER> to continue.", 10s)) {
      state.SkipWithError("the title screen never showed");
      return;
    }
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(StartToTitle)->UseRealTime()->Unit(benchmark::kMillisecond);

void TrueInPty(benchmark::State& state) {
  for (auto _ : state) {
    PtySession session({"/bin/true"}, 25, 80);
    if (session.waitExit(10s) != 0) {
      state.SkipWithError("/bin/true did not exit with 0");
      return;
    }
  }
}
BENCHMARK(TrueInPty)->UseRealTime()->Unit(benchmark::kMillisecond);

void DesignJsonProcess(benchmark::State& state) {
  const std::vector<std::string> argv = {programPath(), "design", "--frequency", "1000", "--json"};
  for (auto _ : state) {
    std::string out = runToEnd(argv);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(DesignJsonProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

void TrueProcess(benchmark::State& state) {
  const std::vector<std::string> argv = {"/bin/true"};
  for (auto _ : state) {
    std::string out = runToEnd(argv);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(TrueProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlent::bench
