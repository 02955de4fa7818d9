#include "engine/strings/PluckExciter.h"

#include <algorithm>

#include "dsp/SharedRandom.h"

namespace orvelle {

namespace {
// A burst longer than this (over 20 s at 48 kHz) is no longer heard as a pluck; the cap keeps the
// conversion to an integer count defined for the lowest frequencies.
constexpr float kLongestBurst = 1048576.0f;
} // namespace

void PluckExciter::Start(float position, float frequency, float cutoff) {
  float d = (0.9f * position + 0.05f) / frequency;
  if (!(d >= 0.0f)) {
    d = 0.0f;
  }
  d = std::min(d, kLongestBurst);
  mBurstCounter = static_cast<uint32_t>(d);
  while (d >= 255.0f) {
    d *= 0.5f;
  }
  mCombDelay = d;
  mCombFeedback = (1.0f - position) * 0.8f;
  mFilter.SetCoefficientsFast(8.0f * cutoff, 1.0f);
}

void PluckExciter::Process(float* out, int n) {
  constexpr unsigned kMask = kCombSize - 1;
  const unsigned k = static_cast<unsigned>(mCombDelay);
  const float t = mCombDelay - static_cast<float>(k);
  for (int i = 0; i < n; ++i) {
    float d = 0.0f;
    if (mBurstCounter != 0) {
      d = 2.0f * SharedRandom::NextUniform() - 1.0f;
      --mBurstCounter;
    }
    const float a = mComb[(mWriteIndex + k) & kMask];
    const float b = mComb[(mWriteIndex + k + 1) & kMask];
    const float y = (a + (b - a) * t) * mCombFeedback + d;
    out[i] = y;
    mComb[mWriteIndex] = y;
    mWriteIndex = (mWriteIndex - 1u) & kMask;
  }
  mFilter.ProcessLowPass(out, out, n);
}

} // namespace orvelle
