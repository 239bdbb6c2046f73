// One whole design against the least any design could cost: the stages of
// a pass from the inputs to the last standard value (the computation, the
// emitter split and their seven selections, each scanning the real table
// files), beside reading both table files once from start to end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

#include "bench_support.h"
#include "design/compute_design.h"

namespace quarlent::bench {
namespace {

// Designs across the range: each regime of the phase network, and scans
// that end early and late in the tables.
constexpr float kFrequencies[] = {0.1f, 60.0f, 1000.0f, 22050.0f, 1000000.0f, 10000000.0f};

DesignInputs inputsFor(float frequencyHz) {
  DesignInputs in;
  in.frequencyHz = frequencyHz;
  in.loadOhms = 5000.0f;
  in.transistorPart = "2N5089";
  return in;
}

// The design core as a pass of the interactive program runs it: the state
// reset before each pass.
void WholeDesign(benchmark::State& state) {
  DesignState design;
  const TableLocation tables = realTables();
  std::size_t next = 0;
  for (auto _ : state) {
    resetDesignState(design);
    design.inputs = inputsFor(kFrequencies[next++ % std::size(kFrequencies)]);
    computeDesign(design, tables);
    benchmark::DoNotOptimize(design.values);
  }
  if (design.values.re <= 0) state.SkipWithError("the design chose no RE");
}
BENCHMARK(WholeDesign);

// The batch command's computation: a fresh state for the one design.
void DesignCommandCompute(benchmark::State& state) {
  const TableLocation tables = realTables();
  std::size_t next = 0;
  for (auto _ : state) {
    DesignState design;
    design.inputs = inputsFor(kFrequencies[next++ % std::size(kFrequencies)]);
    computeDesign(design, tables);
    benchmark::DoNotOptimize(design.values);
  }
}
BENCHMARK(DesignCommandCompute);

std::size_t readWhole(const std::filesystem::path& file) {
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (stream == nullptr) throw std::runtime_error("cannot open " + file.string());
  unsigned char buffer[8192];
  std::size_t total = 0;
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) {
    benchmark::DoNotOptimize(buffer);
    total += n;
  }
  std::fclose(stream);
  return total;
}

void ReadBothTables(benchmark::State& state) {
  const TableLocation tables = realTables();
  for (auto _ : state) {
    std::size_t total = readWhole(tables.capacitorTable()) + readWhole(tables.resistorTable());
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(ReadBothTables);

}  // namespace
}  // namespace quarlent::bench
