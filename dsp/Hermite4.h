#pragma once
// Four-point, third-order Hermite interpolation between x0 and x1 (t in 0..1), with xm1 and x2
// the neighbours before and after. Shared by the delay-ring and reverb-memory reads.

namespace orvelle {

inline float Hermite4(float xm1, float x0, float x1, float x2, float t) {
  const float c = (x1 - xm1) * 0.5f;
  const float v = x0 - x1;
  const float w = c + v;
  const float a = w + v + (x2 - x0) * 0.5f;
  const float b = w + a;
  return ((a * t - b) * t + c) * t + x0;
}

} // namespace orvelle
