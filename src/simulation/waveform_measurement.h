#pragma once
// Measurements of a simulated output waveform: its frequency from the
// rising zero crossings of its AC part, and the rms of that AC part, both
// over whole periods.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarlent {

// Samples in time order; the time steps need not be equal.
struct Waveform {
  std::vector<double> time;
  std::vector<double> value;
};

// Reads the text that ngspice's wrdata writes for one vector: a time and a
// value on each line. Gives the reason in `error` when it cannot.
std::optional<Waveform> readWaveformData(const std::filesystem::path& file, std::string* error = nullptr);

struct WaveformMeasurement {
  int periods = 0;           // whole periods between the first and last crossing
  double frequencyHz = 0;    // periods / (last crossing - first crossing)
  double rmsVolts = 0;       // rms of the value minus its mean, over those periods
  double meanVolts = 0;      // time-weighted mean over the window
  double firstCrossing = 0;  // times of the first and the last rising crossing
  double lastCrossing = 0;
};

// Measures the samples with `from` <= time <= `to`. The mean is the
// time-weighted mean of the window; a crossing is where value - mean goes
// from below zero to zero or above, placed by linear interpolation; the rms
// is integrated (trapezoids) from the first to the last crossing. Gives
// nothing when the window holds fewer than two crossings.
std::optional<WaveformMeasurement> measureWaveform(const Waveform& wave, double from, double to);

// The rms of value - mean over the whole window (no crossings needed), the
// size of whatever is left of a signal that does not oscillate.
double windowRms(const Waveform& wave, double from, double to);

}  // namespace quarlent
