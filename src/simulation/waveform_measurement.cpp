#include "simulation/waveform_measurement.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace quarlent {

namespace {

// The samples are joined by straight lines; these integrate that
// piecewise-linear curve exactly.
struct Segment {
  double t0, v0, t1, v1;
};

// The part of segment i of the waveform that lies within [from, to], if any.
bool clippedSegment(const Waveform& wave, std::size_t i, double from, double to, Segment& s) {
  s = {wave.time[i], wave.value[i], wave.time[i + 1], wave.value[i + 1]};
  if (s.t1 <= from || s.t0 >= to || s.t1 <= s.t0) return false;
  auto at = [&](double t) { return s.v0 + (s.v1 - s.v0) * (t - s.t0) / (s.t1 - s.t0); };
  if (s.t0 < from) {
    s.v0 = at(from);
    s.t0 = from;
  }
  if (s.t1 > to) {
    s.v1 = at(to);
    s.t1 = to;
  }
  return true;
}

double meanOver(const Waveform& wave, double from, double to) {
  double area = 0;
  Segment s;
  for (std::size_t i = 0; i + 1 < wave.time.size(); ++i) {
    if (clippedSegment(wave, i, from, to, s)) area += (s.t1 - s.t0) * (s.v0 + s.v1) / 2;
  }
  return to > from ? area / (to - from) : 0;
}

double rmsOver(const Waveform& wave, double from, double to, double mean) {
  double sum = 0;
  Segment s;
  for (std::size_t i = 0; i + 1 < wave.time.size(); ++i) {
    if (!clippedSegment(wave, i, from, to, s)) continue;
    const double a = s.v0 - mean, b = s.v1 - mean;
    sum += (s.t1 - s.t0) * (a * a + a * b + b * b) / 3;
  }
  return to > from ? std::sqrt(sum / (to - from)) : 0;
}

// The window actually covered by samples.
bool coveredWindow(const Waveform& wave, double& from, double& to) {
  if (wave.time.size() < 2) return false;
  from = std::max(from, wave.time.front());
  to = std::min(to, wave.time.back());
  return to > from;
}

}  // namespace

std::optional<Waveform> readWaveformData(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "the simulator wrote no data";
    return std::nullopt;
  }
  Waveform wave;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double t, v;
    if (!(fields >> t >> v)) continue;  // blank or heading lines
    if (!std::isfinite(t) || !std::isfinite(v) || (!wave.time.empty() && t < wave.time.back())) {
      if (error) *error = "the simulator's data is not a time series";
      return std::nullopt;
    }
    wave.time.push_back(t);
    wave.value.push_back(v);
  }
  if (wave.time.size() < 2) {
    if (error) *error = "the simulator wrote no data";
    return std::nullopt;
  }
  return wave;
}

double windowRms(const Waveform& wave, double from, double to) {
  if (!coveredWindow(wave, from, to)) return 0;
  return rmsOver(wave, from, to, meanOver(wave, from, to));
}

std::optional<WaveformMeasurement> measureWaveform(const Waveform& wave, double from, double to) {
  if (!coveredWindow(wave, from, to)) return std::nullopt;
  const double mean = meanOver(wave, from, to);
  double first = 0, last = 0;
  int crossings = 0;
  for (std::size_t i = 0; i + 1 < wave.time.size(); ++i) {
    const double t0 = wave.time[i], t1 = wave.time[i + 1];
    if (t0 < from || t1 > to) continue;
    const double a = wave.value[i] - mean, b = wave.value[i + 1] - mean;
    if (a < 0 && b >= 0) {
      const double t = t0 - a * (t1 - t0) / (b - a);
      if (crossings == 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2 || last <= first) return std::nullopt;
  WaveformMeasurement m;
  m.periods = crossings - 1;
  m.frequencyHz = m.periods / (last - first);
  m.meanVolts = mean;
  m.firstCrossing = first;
  m.lastCrossing = last;
  m.rmsVolts = rmsOver(wave, first, last, mean);
  return m;
}

}  // namespace quarlent
