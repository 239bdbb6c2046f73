#include "simulation/distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quarlent {
namespace {

// A fundamental of 1 V peak with harmonics of the given peak amplitudes,
// sampled at about 100 points a period with steps that vary as a
// simulator's do.
Waveform withHarmonics(double frequency, const std::vector<std::pair<int, double>>& harmonics, double periods) {
  Waveform w;
  const double step = 1 / (frequency * 100);
  int n = 0;
  for (double t = 0; t <= periods / frequency; ++n) {
    double v = 3 + std::sin(2 * std::numbers::pi * frequency * t);
    for (const auto& [k, a] : harmonics) v += a * std::sin(2 * std::numbers::pi * k * frequency * t + 0.4 * k);
    w.time.push_back(t);
    w.value.push_back(v);
    t += step * (1 + 0.5 * std::sin(n * 1.7));
  }
  return w;
}

TEST(Distortion, HarmonicsOfAKnownWaveform) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> harmonics;
    double thd;
  } cases[] = {
      {"a pure sine", {}, 0},
      {"10 % third harmonic", {{3, 0.1}}, 0.1},
      {"3 % second and 4 % fifth", {{2, 0.03}, {5, 0.04}}, 0.05},
      {"the 10th counts, the 11th does not", {{10, 0.02}, {11, 0.5}}, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double f = 1000;
    const Waveform w = withHarmonics(f, c.harmonics, 40);
    // Whole periods from 10 to 30.
    EXPECT_NEAR(harmonicAmplitude(w, 10 / f, 30 / f, f, 1), 1, 2e-3);
    // The straight lines between samples cost a few parts in 10^4 even at
    // the 10th harmonic's ten points a cycle.
    EXPECT_NEAR(totalHarmonicDistortion(w, 10 / f, 30 / f, f), c.thd, 2e-3 + 0.02 * c.thd);
  }
}

TEST(Distortion, NoFundamentalNoDistortion) {
  Waveform flat;
  flat.time = {0, 1, 2};
  flat.value = {1, 1, 1};
  EXPECT_EQ(totalHarmonicDistortion(flat, 0, 2, 1), 0);
  EXPECT_EQ(harmonicAmplitude(flat, 2, 1, 1, 1), 0);
}

}  // namespace
}  // namespace quarlent
