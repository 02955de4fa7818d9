#include "effects/reverb/MistyReverb.h"

namespace orvelle {

void MistyReverb::Init(float sampleRate) {
  mCore.SetupSampleRate(sampleRate);
  mCore.Reset();
  mInputLeft.fill(0.0f);
  mInputRight.fill(0.0f);
  mCore.RunFaded(mInputLeft.data(), mInputRight.data(), mOutputLeft.data(), mOutputRight.data(), kBlockFrames);
  mFillCount = 0;
  mOutputIndex = 0;
  mSecondHalfPending = false;
}

void MistyReverb::Reset() {
  mCore.Reset();
  mFillCount = 0;
  mOutputIndex = kBlockFrames;
  mSecondHalfPending = false;
  mInputLeft.fill(0.0f);
  mInputRight.fill(0.0f);
  mOutputLeft.fill(0.0f);
  mOutputRight.fill(0.0f);
}

void MistyReverb::Process(float* left, float* right, int n) {
  for (int i = 0; i < n; ++i) {
    mInputLeft[mFillCount] = left[i] * mInputGain;
    mInputRight[mFillCount] = right[i] * mInputGain;
    ++mFillCount;
    if (mFillCount == kBlockFrames) {
      // Started on the frame that completes the block, whose first frame leaves at once.
      mCore.StartFaded(kBlockFrames);
      RenderHalf(0);
      mFillCount = 0;
      mOutputIndex = 0;
      mSecondHalfPending = true;
    } else if (mFillCount == kHalfBlockFrames && mSecondHalfPending) {
      // Playback reaches the second half; the next block has only overwritten the first half of
      // the input buffer so far.
      RenderHalf(kHalfBlockFrames);
      mSecondHalfPending = false;
    }
    if (mOutputIndex < kBlockFrames) {
      left[i] = mOutputLeft[mOutputIndex];
      right[i] = mOutputRight[mOutputIndex];
      ++mOutputIndex;
    } else {
      left[i] = right[i] = 0.0f;
    }
  }
}

void MistyReverb::RenderHalf(unsigned first) {
  mCore.RenderFrames(mInputLeft.data(), mInputRight.data(), mOutputLeft.data(), mOutputRight.data(), first,
                     kHalfBlockFrames);
}

} // namespace orvelle
