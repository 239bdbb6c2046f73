// One whole design against the least any design could cost: the stages of
// a pass from the inputs to the last standard value (the computation, the
// emitter split and their seven selections, each scanning the real table
// files), beside the tables' own access pattern alone: the four uses of
// the tables open a file, read it once for each of their selections (7 in
// all) and close it again, and so does the peer, with nothing computed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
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

// One use of a table: open, one read of the whole file (the tables the
// build makes fit in one read of the table reader's block) for each
// selection, close.
void useTable(const std::filesystem::path& file, int selections) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  unsigned char block[8192];
  for (int i = 0; i < selections; ++i) {
    const ssize_t got = ::pread(fd, block, sizeof block, 0);
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(block);
  }
  ::close(fd);
}

void TableAccess(benchmark::State& state) {
  const TableLocation tables = realTables();
  const std::filesystem::path capacitors = tables.capacitorTable();
  const std::filesystem::path resistors = tables.resistorTable();
  for (auto _ : state) {
    // The phase capacitor, the bias resistors, the output capacitors, the
    // emitter resistors.
    useTable(capacitors, 1);
    useTable(resistors, 2);
    useTable(capacitors, 2);
    useTable(resistors, 2);
  }
}
BENCHMARK(TableAccess);

}  // namespace
}  // namespace quarlent::bench
