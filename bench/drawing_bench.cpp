// The results screen on the graphics surface against one fill of the
// surface: the schematic (mode change, frame, field, circuit, labels) and
// the panel's values and question, as the last two stages of a pass draw
// them, beside setting every one of the 640 x 480 pixels once.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "console/headless_device.h"
#include "console/text_console.h"
#include "graphics/font.h"
#include "graphics/graphics_surface.h"
#include "present/results_panel.h"
#include "present/schematic.h"

namespace quarlent::bench {
namespace {

void SchematicAndPanel(benchmark::State& state) {
  const DesignState design = scriptedDesign();
  HeadlessDevice device;
  TextConsole console(device, Font8x16::builtIn());
  for (auto _ : state) {
    state.PauseTiming();
    // As the next pass finds it: back in the text mode, the answer to the
    // closing question waiting.
    console.setScreenMode(ScreenMode::kText);
    device.type("Y");
    state.ResumeTiming();
    drawSchematic(console, design);
    showResultsPanel(console, design);
    benchmark::DoNotOptimize(console.surface().pixels().data());
  }
  if (console.mode() != ScreenMode::kGraphics) state.SkipWithError("no graphics screen was drawn");
}
BENCHMARK(SchematicAndPanel);

void FillSurface(benchmark::State& state) {
  GraphicsSurface surface;
  for (auto _ : state) {
    surface.clear();
    benchmark::DoNotOptimize(surface.pixels().data());
  }
}
BENCHMARK(FillSurface);

}  // namespace
}  // namespace quarlent::bench
