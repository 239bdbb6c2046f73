// The benchmark suite: Google Benchmark's own report of every run, then the
// table that sets each figure beside its peer. The exit status is 0 when
// the whole suite ran and every goal was met, 1 otherwise, so that a
// script can tell; the figures are the report either way.
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/bench_summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  quarlent::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const quarlent::bench::Results results{reporter.runs()};
  const int notMet = quarlent::bench::printSummary(quarlent::bench::summarize(results), std::cout);
  return notMet == 0 ? 0 : 1;
}
