// The benchmark suite: Google Benchmark's own report of every run, then the
// table that sets each figure beside its peer. Every timed benchmark is
// repeated (9 times unless --benchmark_repetitions says otherwise) and
// judged on its median; counts that do not vary are taken once. A goal not
// met is a result like any other; the exit status is 1 only when a figure
// could not be measured at all, 2 for an unknown option.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench_summary.h"

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  bool given = false;
  for (char* a : args) given = given || std::strncmp(a, "--benchmark_repetitions", 23) == 0;
  if (!given) args.insert(args.begin() + 1, repetitions.data());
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
