/*
 * Holds each line's fade-mode logic: SetTarget picks a jump or a crossfade, TickFade moves it one
 * frame per call, and ReadCrossfaded blends the reads at the old and new times. Tape mode uses
 * only the inline glide.
 */
#include "effects/delay/DelayTimeSmoother.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvelle {

void DelayTimeSmoother::Init(double sampleRate) {
  mSampleRate = sampleRate;
  // The glide has a 50 ms time constant: at 48 kHz, exp(-1/2400) ≈ 0.99958 per frame. Crossfades
  // last 10 ms, which is 480 frames.
  mGlide = std::exp(-1.0 / (sampleRate * 0.05));
  mCrossfadeLength = std::max(1, static_cast<int>(sampleRate * 0.01));
  Reset();
}

void DelayTimeSmoother::Reset() {
  mCurrent = mTarget;
  mCrossfadeActive = false;
  mCrossfadeCounter = 0;
  mOldDelay = 0.0;
  mNewDelay = 0.0;
  mProgress = 1.0;
}

void DelayTimeSmoother::SetMode(EDelayTimeMode mode) {
  if (mode != mMode && mCrossfadeActive) {
    mCurrent = mNewDelay;
    mCrossfadeActive = false;
    mCrossfadeCounter = 0;
    mProgress = 1.0;
  }
  mMode = mode;
}

void DelayTimeSmoother::SetTarget(double samples) {
  mTarget = samples >= 1.0 ? std::min(samples, kMaxDelaySamples) : 1.0;
  if (mMode != kDelayFade) return;
  // The 1 ms threshold in samples is 48 at 48 kHz, so a move of 48 samples or fewer jumps when no
  // crossfade runs.
  if (std::fabs(mTarget - mCurrent) > mSampleRate * 0.001) {
    if (!mCrossfadeActive) {
      mOldDelay = mCurrent;
      mNewDelay = mTarget;
      mCrossfadeActive = true;
      mCrossfadeCounter = 0;
    }
  } else if (!mCrossfadeActive) {
    mCurrent = mTarget;
  }
}

void DelayTimeSmoother::TickFade() {
  if (!mCrossfadeActive) {
    mCurrent = mTarget;
    return;
  }
  ++mCrossfadeCounter;
  mProgress = std::clamp(static_cast<double>(mCrossfadeCounter) / mCrossfadeLength, 0.0, 1.0);
  if (mProgress >= 1.0) {
    mCurrent = mNewDelay;
    mProgress = 1.0;
    mCrossfadeActive = false;
  }
}

double DelayTimeSmoother::ReadCrossfaded(const DelayLine& line) const {
  const double a = line.ReadHermite(mNewDelay);
  const double b = line.ReadHermite(mOldDelay);
  const double p = mProgress * std::numbers::pi * 0.5;
  // Equal power: at the midpoint both reads are weighted by about 0.707.
  return std::sin(p) * a + std::cos(p) * b;
}

} // namespace orvelle
