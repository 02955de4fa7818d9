#include "dsp/SoftLimiter.h"

#include <algorithm>

namespace orvelle {
namespace {

// x (27 + x^2) / (27 + 9 x^2): rises monotonically, reaching 1 at x = 3.
inline float Saturate(float x) { return x * (27.0f + x * x) / (27.0f + 9.0f * x * x); }

inline float Abs(float x) { return x < 0.0f ? -x : x; }

constexpr float kFinite = 3.4e38f;
// Frames whose levels and scales are worked out before the curve runs over them.
constexpr int kSpanFrames = 32;

} // namespace

void SoftLimiter::Process(float* main, float* aux, int n, float gain) {
  // Only the follower has to go frame by frame; the levels before it and the curve after it,
  // which holds the divisions, run over a span of frames at a time.
  float level[kSpanFrames];
  float scale[kSpanFrames];
  for (int start = 0; start < n; start += kSpanFrames) {
    float* m = main + start;
    float* a = aux + start;
    const int count = std::min(kSpanFrames, n - start);
    for (int i = 0; i < count; ++i) {
      const float ga = gain * a[i];
      const float gm = gain * m[i];
      float e = Abs(ga - gm);
      e = Abs(ga) > e ? Abs(ga) : e;
      level[i] = Abs(gm) > e ? Abs(gm) : e;
    }
    // A non-finite sample leaves the peak as it is and comes out as silence: its frame goes
    // through the curve as 0.
    for (int i = 0; i < count; ++i) {
      if (!(level[i] <= kFinite)) {
        m[i] = 0.0f;
        a[i] = 0.0f;
        scale[i] = 0.0f;
        continue;
      }
      const float d = level[i] - mPeak;
      mPeak += d > 0.0f ? d * 0.05f : d * 0.00002f;
      scale[i] = mPeak > 1.0f ? 1.0f / mPeak : 1.0f;
    }
    for (int i = 0; i < count; ++i) {
      m[i] = Saturate(scale[i] * (gain * m[i]) * 0.8f);
      a[i] = Saturate(scale[i] * (gain * a[i]) * 0.8f);
    }
  }
}

} // namespace orvelle
