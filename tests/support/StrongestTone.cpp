/*
 * Finds a spectral peak with a coarse scan and then a fine scan over cents offsets, measuring each
 * candidate with ToneMagnitude.
 */
#include "tests/support/StrongestTone.h"

#include <cmath>

#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {

double StrongestToneNear(std::span<const float> x, double sampleRate, double hz, double rangeCents) {
  auto strongest = [&](double from, double to, double step) {
    double best = -1.0;
    double bestCents = from;
    // The 1e-9 slack keeps the last step despite floating-point accumulation. On ties the lowest
    // cents wins, because only a strictly larger magnitude replaces best.
    for (double cents = from; cents <= to + 1e-9; cents += step) {
      const double m = ToneMagnitude(x, sampleRate, hz * std::pow(2.0, cents / 1200.0));
      if (m > best) {
        best = m;
        bestCents = cents;
      }
    }
    return bestCents;
  };
  const double coarse = strongest(-rangeCents, rangeCents, 10.0);
  return hz * std::pow(2.0, strongest(coarse - 10.0, coarse + 10.0, 1.0) / 1200.0);
}

} // namespace orvelle::test
