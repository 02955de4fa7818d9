#include "effects/reverb/DriftModulator.h"

#include "dsp/SharedRandom.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

// Segments cover this share of the way left to +1 or -1 at the least; a random share of the
// rest is added.
constexpr float kMinSegmentShare = 0.3f;
// The rate never lets a segment shorter than this take longer than one sample per step.
constexpr float kMinSegmentSpan = 0.001f;

} // namespace

void DriftModulator::Restart() {
  mPhase = 0.0f;
  mRate = 0.0f;
  mStart = 0.0f;
  mRising = false;
  mTarget = 2.0f * SharedRandom::NextUniform() - 1.0f;
}

void DriftModulator::SetStep(float step) {
  mRate = std::min(1.0f, step / std::max(kMinSegmentSpan, std::fabs(mTarget - mStart)));
}

void DriftModulator::EndSegment() {
  mStart = mTarget;
  mRising = !mRising;
  mPhase -= 1.0f;
  const float share = kMinSegmentShare + (1.0f - kMinSegmentShare) * SharedRandom::NextUniform();
  mTarget = mRising ? mStart + (1.0f - mStart) * share : mStart - (mStart + 1.0f) * share;
}

} // namespace orvelle
