// The benchmark suite: Google Benchmark's own report of every run, then the
// table that sets each figure beside its peer. A goal not met is a result
// like any other; the exit status is 1 only when a figure could not be
// measured at all, 2 for an unknown option.
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench_summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  quarlent::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const quarlent::bench::Results results{reporter.runs()};
  const int failed = quarlent::bench::printSummary(quarlent::bench::summarize(results), std::cout);
  return failed == 0 ? 0 : 1;
}
