// The benchmark suite: Google Benchmark's own report of every run, then the
// table that sets each figure beside its peer. Every timed benchmark is
// repeated (9 times unless --benchmark_repetitions says otherwise, the
// repetitions of all benchmarks interleaved) and judged on its median;
// counts that do not vary are taken once. A goal not met is a result like
// any other; the exit status is 1 only when a figure could not be measured
// at all, 2 for an unknown option.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <vector>

#include "bench_summary.h"

namespace {

// `flag` unless the command line gives that option itself.
void byDefault(std::vector<char*>& args, const char* flag) {
  const std::size_t name = std::strcspn(flag, "=");
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (std::strncmp(args[i], flag, name) == 0) return;
  }
  args.insert(args.begin() + 1, const_cast<char*>(flag));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  byDefault(args, "--benchmark_repetitions=9");
  // The repetitions of all benchmarks in a shuffled order, so that a figure
  // and its peer meet the same changes of the machine's load.
  byDefault(args, "--benchmark_enable_random_interleaving=true");
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  quarlent::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const quarlent::bench::Results results{reporter.runs()};
  const int failed = quarlent::bench::printSummary(quarlent::bench::summarize(results), std::cout);
  return failed == 0 ? 0 : 1;
}
