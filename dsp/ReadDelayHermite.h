#pragma once
// Four-point Hermite read of a 2048-sample delay ring whose write index moves downwards, so that
// older samples lie at higher indices. Audio thread; inline because it runs once per sample.
#include "dsp/Hermite4.h"

namespace orvelle {

inline constexpr unsigned kDelayRingSize = 2048;
inline constexpr unsigned kDelayRingMask = kDelayRingSize - 1;

struct DelayRing {
  float mSamples[kDelayRingSize] = {};
  unsigned mWriteIndex = 0; // 0..2047, the cell written next

  // Stores x at the write index and moves the index down by one.
  void Write(float x) {
    mSamples[mWriteIndex] = x;
    mWriteIndex = (mWriteIndex - 1u) & kDelayRingMask;
  }
};

// The sample written delay writes ago (delay 0 is the cell written next), interpolated between
// cells; an integer delay reads its cell exactly. delay is clamped to [0, 2047] (NaN reads delay
// 0) so no read leaves the ring.
inline float ReadDelayHermite(const DelayRing& ring, float delay) {
  constexpr float kLongest = static_cast<float>(kDelayRingSize - 1);
  if (!(delay >= 0.0f)) {
    delay = 0.0f;
  } else if (delay > kLongest) {
    delay = kLongest;
  }
  const unsigned k = static_cast<unsigned>(delay);
  const float t = delay - static_cast<float>(k);
  const unsigned p = ring.mWriteIndex + k;
  const float x0 = ring.mSamples[p & kDelayRingMask];
  const float x1 = ring.mSamples[(p + 1u) & kDelayRingMask];
  const float xm1 = ring.mSamples[(p - 1u) & kDelayRingMask];
  const float x2 = ring.mSamples[(p + 2u) & kDelayRingMask];
  return Hermite4(xm1, x0, x1, x2, t);
}

} // namespace orvelle
