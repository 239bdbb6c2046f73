#pragma once
// The harmonic distortion of a simulated output: the amplitudes of the
// fundamental and its harmonics over whole periods of the waveform.
#include "simulation/waveform_measurement.h"

namespace quarlent {

// Harmonics counted: the 2nd to the 10th. At the simulation's 100 points a
// period the 10th harmonic still has ten points to a cycle; above it the
// straight lines between the samples say more about the sampling than
// about the circuit.
inline constexpr int kHighestHarmonic = 10;

// The amplitude (peak) of harmonic `k` (1: the fundamental) of the
// piecewise-linear waveform over [from, to] at `frequencyHz`. The window
// should hold whole periods; the integral over each straight piece is
// exact.
double harmonicAmplitude(const Waveform& wave, double from, double to, double frequencyHz, int k);

// The total harmonic distortion: the rms sum of harmonics 2 to
// kHighestHarmonic over the fundamental, as a fraction (0.01 is 1 %).
// 0 when the window holds no fundamental (none above the rounding of the
// integrals: 10^-12 of the largest value).
double totalHarmonicDistortion(const Waveform& wave, double from, double to, double frequencyHz);

}  // namespace quarlent
