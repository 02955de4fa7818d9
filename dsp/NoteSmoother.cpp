/*
 * Init turns the times into per-block coefficients and starts every note state at 69. Each Process
 * call either snaps all state to a jumped note, or feeds the note through the window, follows the
 * window's middle mean with a coefficient gliding from fast toward slow, and follows that with the
 * lagged note stored for DelayedNote.
 */
#include "dsp/NoteSmoother.h"

namespace orvelle {

void NoteSmoother::Init(float rate, float fast, float slow, float settle, float delay) {
  // s seconds becomes the fraction 1/(rate s) moved per block: 1000 blocks/s and 0.01 s give 0.1.
  mFastCoefficient = 1.0f / (rate * fast);
  mSlowCoefficient = 1.0f / (rate * slow);
  mSettleCoefficient = 1.0f / (rate * settle);
  for (float& h : mHistory) {
    h = 0.0f;
  }
  mHistoryIndex = 0;
  // Clamped before the conversion so any argument gives a valid history age.
  const float blocks = rate * delay;
  mDelay = blocks >= 15.0f ? 15u : (blocks >= 0.0f ? static_cast<unsigned>(blocks) : 0u);
  mSmoothedNote = 69.0f;
  mLaggedNote = 69.0f;
  mSmoothingCoefficient = mFastCoefficient;
  mLagCoefficient = mSlowCoefficient;
  for (float& w : mWindow) {
    w = 69.0f;
  }
}

float NoteSmoother::Process(float note, bool strum) {
  const float jump = note - mSmoothedNote;
  if (jump > 0.4f || jump < -0.4f || strum) {
    mSmoothingCoefficient = mFastCoefficient;
    mLagCoefficient = mSlowCoefficient;
    mSmoothedNote = note;
    mLaggedNote = note;
    for (float& w : mWindow) {
      w = note;
    }
    return note;
  }

  mWindow[0] = mWindow[1];
  mWindow[1] = mWindow[2];
  mWindow[2] = mWindow[3];
  mWindow[3] = note;
  // Mean of the two middle values: the sum less the smallest and the largest, halved.
  float lo = mWindow[0];
  float hi = mWindow[0];
  float sum = mWindow[0];
  for (int i = 1; i < 4; ++i) {
    lo = mWindow[i] < lo ? mWindow[i] : lo;
    hi = mWindow[i] > hi ? mWindow[i] : hi;
    sum += mWindow[i];
  }
  const float median = (sum - lo - hi) * 0.5f;

  const float a = mSmoothingCoefficient;
  // Each block the coefficient moves the settle fraction of its way toward slow, while this block
  // still uses the old value.
  mSmoothingCoefficient = a + (mSlowCoefficient - a) * mSettleCoefficient;
  mSmoothedNote = mSmoothedNote + (median - mSmoothedNote) * a;

  const float b = mLagCoefficient;
  mLagCoefficient = b + (mSettleCoefficient - b) * mSettleCoefficient;
  mLaggedNote = mLaggedNote + (mSmoothedNote - mLaggedNote) * b;

  mHistory[mHistoryIndex] = mLaggedNote;
  // The index moves down, so DelayedNote's + mDelay reaches older writes; mDelay 1 reads the note
  // just written.
  mHistoryIndex = (mHistoryIndex - 1u) & 15u;
  return mSmoothedNote;
}

} // namespace orvelle
