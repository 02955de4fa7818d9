#include "dsp/SoftLimiter.h"

namespace orvelle {
namespace {

// x (27 + x^2) / (27 + 9 x^2): rises monotonically, reaching 1 at x = 3.
inline float Saturate(float x) { return x * (27.0f + x * x) / (27.0f + 9.0f * x * x); }

inline float Abs(float x) { return x < 0.0f ? -x : x; }

} // namespace

void SoftLimiter::Process(float* main, float* aux, int n, float gain) {
  constexpr float kFinite = 3.4e38f;
  float peak = mPeak;
  for (int i = 0; i < n; ++i) {
    const float a = gain * aux[i];
    const float m = gain * main[i];
    float e = Abs(a - m);
    e = Abs(a) > e ? Abs(a) : e;
    e = Abs(m) > e ? Abs(m) : e;
    if (!(e <= kFinite)) {
      main[i] = 0.0f;
      aux[i] = 0.0f;
      continue;
    }
    const float d = e - peak;
    peak += d > 0.0f ? d * 0.05f : d * 0.00002f;
    const float s = peak > 1.0f ? 1.0f / peak : 1.0f;
    main[i] = Saturate(s * m * 0.8f);
    aux[i] = Saturate(s * a * 0.8f);
  }
  mPeak = peak;
}

} // namespace orvelle
