#include "effects/reverb/BiquadSection.h"

#include <cmath>

namespace orvelle {

void DesignBiquad(BiquadSection& section, EBiquadType type, double w, double qFactor, double shelfA) {
  const double sinW = std::sin(w);
  const double cosW = std::cos(w);
  const double alpha = sinW * qFactor;
  const double a = shelfA;
  const double beta = 2.0 * std::sqrt(a) * alpha;
  // The high-pass and the high shelf are the low-pass and the low shelf mirrored about a quarter
  // of the rate: cos w changes sign, and so do b1 and a1 of the shelves and b1 of the passes.
  const bool high = type == kBiquadHighPass || type == kBiquadHighShelf;
  const double c = high ? -cosW : cosW;
  const double mirror = high ? -1.0 : 1.0;
  double b0, b1, b2, a0, a1, a2;
  if (type == kBiquadHighPass || type == kBiquadLowPass) {
    b0 = (1.0 - c) / 2.0;
    b1 = mirror * (1.0 - c);
    b2 = b0;
    a0 = 1.0 + alpha;
    a1 = -2.0 * cosW;
    a2 = 1.0 - alpha;
  } else {
    b0 = a * ((a + 1.0) - (a - 1.0) * c + beta);
    b1 = mirror * 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
    b2 = a * ((a + 1.0) - (a - 1.0) * c - beta);
    a0 = (a + 1.0) + (a - 1.0) * c + beta;
    a1 = mirror * -2.0 * ((a - 1.0) + (a + 1.0) * c);
    a2 = (a + 1.0) + (a - 1.0) * c - beta;
  }
  section.mB0 = static_cast<float>(b0 / a0);
  section.mB1 = static_cast<float>(b1 / a0);
  section.mB2 = static_cast<float>(b2 / a0);
  section.mA1 = static_cast<float>(a1 / a0);
  section.mA2 = static_cast<float>(a2 / a0);
}

} // namespace orvelle
