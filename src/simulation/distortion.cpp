#include "simulation/distortion.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace quarlent {

namespace {

// The integral of v(t) exp(-j w t) over one straight piece from (t0, v0) to
// (t1, v1). About the piece's middle tm, with half-width h/2 and
// theta = w h / 2, it is
//   h exp(-j w tm) [ (v0 + v1)/2 sinc(theta) - j (v1 - v0)/2 q(theta) ],
// q(theta) = (sin theta - theta cos theta) / theta^2; both are taken from
// their series where the closed form would cancel.
std::complex<double> pieceIntegral(double t0, double v0, double t1, double v1, double w) {
  const double h = t1 - t0;
  const double theta = w * h / 2;
  double sinc, q;
  if (std::fabs(theta) < 1e-3) {
    const double t2 = theta * theta;
    sinc = 1 - t2 / 6;
    q = theta / 3 - theta * t2 / 30;
  } else {
    sinc = std::sin(theta) / theta;
    q = (std::sin(theta) - theta * std::cos(theta)) / (theta * theta);
  }
  const std::complex<double> phase = std::polar(1.0, -w * (t0 + t1) / 2);
  return h * phase * std::complex<double>((v0 + v1) / 2 * sinc, -(v1 - v0) / 2 * q);
}

double interpolate(const Waveform& wave, std::size_t i, double t) {
  const double t0 = wave.time[i], t1 = wave.time[i + 1];
  if (t1 <= t0) return wave.value[i];
  return wave.value[i] + (wave.value[i + 1] - wave.value[i]) * (t - t0) / (t1 - t0);
}

}  // namespace

double harmonicAmplitude(const Waveform& wave, double from, double to, double frequencyHz, int k) {
  if (!(to > from) || wave.time.size() < 2) return 0;
  const double w = 2 * std::numbers::pi * frequencyHz * k;
  std::complex<double> sum = 0;
  for (std::size_t i = 0; i + 1 < wave.time.size(); ++i) {
    double t0 = wave.time[i], t1 = wave.time[i + 1];
    if (t1 <= from || t0 >= to || t1 <= t0) continue;
    const double a = std::max(t0, from), b = std::min(t1, to);
    sum += pieceIntegral(a, interpolate(wave, i, a), b, interpolate(wave, i, b), w);
  }
  return 2 * std::abs(sum) / (to - from);
}

double totalHarmonicDistortion(const Waveform& wave, double from, double to, double frequencyHz) {
  const double fundamental = harmonicAmplitude(wave, from, to, frequencyHz, 1);
  // A fundamental at the level of the integrals' rounding is none.
  double largest = 0;
  for (double v : wave.value) largest = std::max(largest, std::fabs(v));
  if (!(fundamental > 1e-12 * largest)) return 0;
  double squares = 0;
  for (int k = 2; k <= kHighestHarmonic; ++k) {
    const double a = harmonicAmplitude(wave, from, to, frequencyHz, k);
    squares += a * a;
  }
  return std::sqrt(squares) / fundamental;
}

}  // namespace quarlent
