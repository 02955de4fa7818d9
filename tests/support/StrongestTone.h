#pragma once
// Where a spectrum peaks: for pitches of signals whose period an autocorrelation cannot trust
// (a stronger partial an octave up, inharmonic partials).
#include <span>

namespace orvelle::test {

// Frequency in Hz of the strongest component within +-rangeCents of hz, to about a cent: a scan
// of ToneMagnitude in 10-cent steps, then in 1-cent steps around the best one.
double StrongestToneNear(std::span<const float> x, double sampleRate, double hz, double rangeCents);

} // namespace orvelle::test
