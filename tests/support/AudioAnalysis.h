#pragma once
// Measurements the audio suites make on rendered sound.
#include <cstddef>
#include <span>
#include <vector>

namespace orvelle::test {

// Fundamental frequency in Hz by normalised autocorrelation (YIN-style difference function with
// parabolic refinement), searched between minHz and maxHz. Returns 0 when nothing periodic is found.
double EstimatePitchHz(std::span<const float> x, double sampleRate, double minHz = 30.0, double maxHz = 4000.0);

// Cents from expected to measured (positive = sharp).
double CentsBetween(double measuredHz, double expectedHz);

double Rms(std::span<const float> x);
double Peak(std::span<const float> x);
bool AllFinite(std::span<const float> x);
bool AllFinite(std::span<const double> x);

// T60 in seconds: RMS in windows of windowSec, a straight line fitted to the dB curve between
// the frame where it falls below -fitStartDb and the one where it falls below -fitEndDb
// (relative to its peak), extrapolated to -60 dB. Returns 0 when the decay is not measurable.
double EstimateT60(std::span<const float> x, double sampleRate, double windowSec = 0.01,
                   double fitStartDb = 5.0, double fitEndDb = 35.0);

// Index of the first sample whose magnitude exceeds threshold, or -1.
long FirstAbove(std::span<const float> x, float threshold);

// Magnitude of the component at hz (single-bin DFT with a Hann window), relative units.
double ToneMagnitude(std::span<const float> x, double sampleRate, double hz);

} // namespace orvelle::test
