#pragma once
// Keeps one band of a rendered signal so a measurement (level, decay) sees only that band.
#include <span>
#include <vector>

namespace orvelle::test {

// x through a fourth-order high-pass at lowHz and a fourth-order low-pass at highHz (each two
// Butterworth-Q biquads, designed in double precision), from silent filter states.
std::vector<float> BandPass(std::span<const float> x, double sampleRate, double lowHz, double highHz);

} // namespace orvelle::test
