#include "simulation/waveform_measurement.h"

#include <gtest/gtest.h>

#include "support/temp_path.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace quarlent {
namespace {

// offset + amplitude sin(2 pi f t + phase), sampled at steps that vary
// between 0.5 and 1.5 times `step`, as a simulator's steps do.
Waveform sine(double frequency, double amplitude, double offset, double phase, double duration, double step) {
  Waveform w;
  int n = 0;
  for (double t = 0; t <= duration; ++n) {
    w.time.push_back(t);
    w.value.push_back(offset + amplitude * std::sin(2 * std::numbers::pi * frequency * t + phase));
    t += step * (1 + 0.5 * std::sin(n * 1.7));
  }
  return w;
}

struct SineCase {
  const char* name;
  double frequency, amplitude, offset, phase;
  double from, to;
  int periods;
};

TEST(MeasureWaveform, FrequencyAndRmsOfTheAcPartOverWholePeriods) {
  const SineCase cases[] = {
      {"1 kHz, 1 V rms, no offset", 1000, std::sqrt(2.0), 0, 0.3, 0.010, 0.060, 50},
      {"offset removed", 1000, 1.0, 6.8, 1.0, 0.010, 0.060, 50},
      {"low frequency, window not whole periods", 0.1, 3.0, -2.0, 2.0, 5.0, 442.0, 43},
      {"high frequency", 9.3e6, 0.02, 0.5, 0.0, 1e-6, 11e-6, 93},
  };
  for (const SineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double step = 1 / (c.frequency * 100);
    const Waveform w = sine(c.frequency, c.amplitude, c.offset, c.phase, c.to * 1.1, step);
    auto m = measureWaveform(w, c.from, c.to);
    ASSERT_TRUE(m.has_value());
    EXPECT_NEAR(m->periods, c.periods, 1);
    EXPECT_NEAR(m->frequencyHz / c.frequency, 1, 2e-4);
    EXPECT_NEAR(m->rmsVolts / (c.amplitude / std::sqrt(2.0)), 1, 2e-3);
    EXPECT_NEAR(m->meanVolts, c.offset, c.amplitude * 0.02);
  }
}

TEST(MeasureWaveform, NoFrequencyWithoutTwoCrossings) {
  Waveform flat{{0, 1, 2, 3}, {5, 5, 5, 5}};
  EXPECT_FALSE(measureWaveform(flat, 0, 3).has_value());
  const Waveform w = sine(10, 1, 0, 0, 1, 1e-3);
  EXPECT_FALSE(measureWaveform(w, 0.0, 0.08).has_value()) << "less than one period";
  EXPECT_FALSE(measureWaveform(w, 2.0, 3.0).has_value()) << "window beyond the samples";
  EXPECT_FALSE(measureWaveform(Waveform{}, 0, 1).has_value());
}

TEST(WindowRms, ResidueOfADecayedSignal) {
  Waveform w{{0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}};
  EXPECT_DOUBLE_EQ(windowRms(w, 0, 4), 0);
  // A triangle between -1 and 1 has an rms of 1/sqrt(3).
  Waveform triangle{{0, 1, 2, 3, 4}, {0, 1, 0, -1, 0}};
  EXPECT_NEAR(windowRms(triangle, 0, 4), 1 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(windowRms(triangle, 0, 2), std::sqrt(1 / 3.0 - 0.25), 1e-12) << "about its own mean, 0.5";
}

class WaveformFile : public ::testing::Test {
 protected:
  void write(const std::string& text) { std::ofstream(path_) << text; }
  std::filesystem::path path_ = testing::uniqueTestPath("waveform.data");
  void TearDown() override { std::filesystem::remove(path_); }
};

TEST_F(WaveformFile, ReadsTimeAndValuePairs) {
  write(" 1.00000000e-03  2.50000000e-01 \n 2.00000000e-03 -1.25000000e+00 \n\n 3.0e-03 0 \n");
  std::string error;
  auto w = readWaveformData(path_, &error);
  ASSERT_TRUE(w.has_value()) << error;
  EXPECT_EQ(w->time, (std::vector<double>{1e-3, 2e-3, 3e-3}));
  EXPECT_EQ(w->value, (std::vector<double>{0.25, -1.25, 0}));
}

TEST_F(WaveformFile, RefusesMissingShortOrUnorderedData) {
  std::string error;
  EXPECT_FALSE(readWaveformData(path_, &error).has_value()) << "missing";
  EXPECT_EQ(error, "the simulator wrote no data");
  write("1 2\n");
  EXPECT_FALSE(readWaveformData(path_, &error).has_value()) << "one sample";
  write("1 2\n0.5 3\n");
  EXPECT_FALSE(readWaveformData(path_, &error).has_value()) << "time going back";
  EXPECT_EQ(error, "the simulator's data is not a time series");
  write("1 2\n2 nan\n");
  EXPECT_FALSE(readWaveformData(path_, &error).has_value()) << "not a number";
}

}  // namespace
}  // namespace quarlent
