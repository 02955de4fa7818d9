/*
 * Rewrites the segments and handles a restart or a finished segment. It then returns the shaped
 * value and moves the phase on by the stage's rate.
 */
#include "engine/stringsynth/StringSynthGroup.h"

namespace orvelle {

float StringSynthGroup::Advance(bool start, float attackRate, float decayRate) {
  mLevels[0] = 0.0f;
  mLevels[1] = 1.0f;
  mLevels[2] = 0.0f;
  mRates[0] = attackRate;
  mRates[1] = decayRate;
  mShapes[0] = kShapeLinear;
  mShapes[1] = kShapeQuartic;
  mSegmentCount = 2;

  if (start) {
    // A restart at 0.6 rises from 0.6, not from 0, so the value does not jump.
    mStart = mStage == kStageFinished ? 0.0f : mValue;
    mStage = kStageAttack;
    mPhase = 0.0f;
  } else if (mStage < mSegmentCount && mPhase >= 1.0f) {
    mStart = mLevels[mStage + 1];
    ++mStage;
    mPhase = 0.0f;
  }

  // A finished envelope rests on its last level; only running segments read the segment arrays.
  if (mStage >= mSegmentCount) {
    mValue = mLevels[mSegmentCount];
    return mValue;
  }
  const float t = mPhase;
  float w = t;
  // At t 0.5 the weight is 0.9375, so the decay falls fastest at first.
  if (mShapes[mStage] == kShapeQuartic) {
    const float u = 1.0f - t;
    w = 1.0f - u * u * u * u;
  }
  mPhase += mRates[mStage];
  mValue = mStart + (mLevels[mStage + 1] - mStart) * w;
  return mValue;
}

} // namespace orvelle
