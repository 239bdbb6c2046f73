#include "trim/stock_rounding.h"

#include <cmath>
#include <vector>

#include "platform/parallel_for.h"
#include "trim/gain.h"
#include "trim/trim_options.h"

namespace quarlent {

namespace {

// R3 and R4 are each tried this many series steps either side.
constexpr int kPairSteps = 3;

}  // namespace

std::optional<StockCircuit> roundToStock(const OscillatorCircuit& solved, const TransistorOperatingPoint& q,
                                         double targetHz, double pullPerExcessGain, double margin,
                                         const StockValues& stock, unsigned threads) {
  OscillatorCircuit c = solved;
  const double total = c.res + c.re;
  c.res = stock.nearestResistor(c.res);
  c.re = stock.nearestResistor(total - c.res);
  const double guessHz = crossingAimHz(targetHz, pullPerExcessGain, margin);
  // Every pair's crossing (side by side), then the nearest in their order.
  std::vector<OscillatorCircuit> pairs;
  for (int i = -kPairSteps; i <= kPairSteps; ++i) {
    for (int j = -kPairSteps; j <= kPairSteps; ++j) {
      pairs.push_back(c);
      pairs.back().r3 = stock.resistorStep(solved.r3, i);
      pairs.back().r4 = stock.resistorStep(solved.r4, j);
    }
  }
  std::vector<std::optional<LoopCrossing>> crossings(pairs.size());
  parallelFor(pairs.size(), threads, [&](std::size_t k) { crossings[k] = findLoopCrossing(pairs[k], q, guessHz); });
  std::optional<StockCircuit> best;
  double bestError = 0;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto& crossing = crossings[k];
    if (!crossing || crossing->gain < kLeastLoopGain) continue;
    const double error = std::fabs(expectedHz(*crossing, pullPerExcessGain) / targetHz - 1);
    if (!best || error < bestError) {
      best = StockCircuit{pairs[k], *crossing};
      bestError = error;
    }
  }
  return best;
}

}  // namespace quarlent
