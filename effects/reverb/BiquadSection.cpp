#include "effects/reverb/BiquadSection.h"

#include <cmath>

namespace orvelle {

void DesignBiquad(BiquadSection& section, EBiquadType type, double w, double qFactor, double shelfA) {
  const double sinW = std::sin(w);
  const double cosW = std::cos(w);
  const double alpha = sinW * qFactor;
  const double a = shelfA;
  const double beta = 2.0 * std::sqrt(a) * alpha;
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
  switch (type) {
  case kBiquadHighPass:
    b0 = (1.0 + cosW) / 2.0;
    b1 = -(1.0 + cosW);
    b2 = b0;
    a0 = 1.0 + alpha;
    a1 = -2.0 * cosW;
    a2 = 1.0 - alpha;
    break;
  case kBiquadLowPass:
    b0 = (1.0 - cosW) / 2.0;
    b1 = 1.0 - cosW;
    b2 = b0;
    a0 = 1.0 + alpha;
    a1 = -2.0 * cosW;
    a2 = 1.0 - alpha;
    break;
  case kBiquadHighShelf:
    b0 = a * ((a + 1.0) + (a - 1.0) * cosW + beta);
    b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW);
    b2 = a * ((a + 1.0) + (a - 1.0) * cosW - beta);
    a0 = (a + 1.0) - (a - 1.0) * cosW + beta;
    a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cosW);
    a2 = (a + 1.0) - (a - 1.0) * cosW - beta;
    break;
  case kBiquadLowShelf:
    b0 = a * ((a + 1.0) - (a - 1.0) * cosW + beta);
    b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW);
    b2 = a * ((a + 1.0) - (a - 1.0) * cosW - beta);
    a0 = (a + 1.0) + (a - 1.0) * cosW + beta;
    a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cosW);
    a2 = (a + 1.0) + (a - 1.0) * cosW - beta;
    break;
  }
  section.mB0 = static_cast<float>(b0 / a0);
  section.mB1 = static_cast<float>(b1 / a0);
  section.mB2 = static_cast<float>(b2 / a0);
  section.mA1 = static_cast<float>(a1 / a0);
  section.mA2 = static_cast<float>(a2 / a0);
}

} // namespace orvelle
