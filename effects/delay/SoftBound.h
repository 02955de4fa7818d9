#pragma once
// A soft bound: the identity up to the knee, then a tanh curve that approaches the ceiling,
// continuous in value and slope, never reaching past it.
#include <cmath>

namespace orvelle {

inline double SoftBound(double x, double knee, double ceiling) {
  const double a = std::fabs(x);
  if (a <= knee) return x;
  const double span = ceiling - knee;
  return std::copysign(knee + span * std::tanh((a - knee) / span), x);
}

} // namespace orvelle
