#include "effects/reverb/CloudyReverb.h"

#include <cmath>

namespace orvelle {

namespace {

// Write and read offsets of the lines in the memory (read - write = delay in samples).
constexpr int32_t kInputAllpass[4][2] = {{0, 149}, {151, 364}, {366, 684}, {686, 1212}};
constexpr int32_t kLoop1Allpass1[2] = {1214, 3395};
constexpr int32_t kLoop1Allpass2[2] = {3397, 6086};
constexpr int32_t kLoop1Delay = 6088;
constexpr float kLoop1DelaySamples = 4460.0f;
constexpr float kLoop1SweepSamples = 40.0f;
constexpr int32_t kLoop2Allpass1[2] = {10590, 13114};
constexpr int32_t kLoop2Allpass2[2] = {13116, 15312};
constexpr int32_t kLoop2Delay = 15314;
constexpr float kLoop2DelaySamples = 6261.0f;
constexpr float kLoop2SweepSamples = 50.0f;

// The oscillators advance once per this many samples (about 0.5 Hz and 0.3 Hz at 48 kHz).
constexpr int32_t kLfoStepMask = 31;

} // namespace

void CloudyReverb::Init(int16_t* memory) {
  mMemory.mMemory = memory;
  mMemory.Clear();
  mLfo[0].Init(1.0f / 3000.0f);
  mLfo[1].Init(1.0f / 5000.0f);
  mLowPass = 0.7f;
  mDiffusion = 0.625f;
  mModulation = 1.0f;
}

float CloudyReverb::AllpassA(float x, int32_t writeOffset, int32_t readOffset) {
  const float z = mMemory.Read(readOffset);
  const float v = x + mDiffusion * z;
  mMemory.Write(writeOffset, v);
  return z - mDiffusion * v;
}

float CloudyReverb::AllpassB(float x, int32_t writeOffset, int32_t readOffset) {
  const float z = mMemory.Read(readOffset);
  const float v = x - mDiffusion * z;
  mMemory.Write(writeOffset, v);
  return z + mDiffusion * v;
}

void CloudyReverb::Process(float* left, float* right, int n) {
  for (int i = 0; i < n; ++i) {
    mMemory.Advance();
    if ((mMemory.mWriteIndex & kLfoStepMask) == 0) {
      mLfo[0].Next();
      mLfo[1].Next();
    }

    float d = (left[i] + right[i]) * mInputGain;
    for (const auto& line : kInputAllpass) {
      d = AllpassA(d, line[0], line[1]);
    }

    // Loop 1 reads the loop 2 delay; loop 2 reads the loop 1 delay at least 4460 samples back,
    // so never the value loop 1 writes in this sample.
    const float r1 = mMemory.ReadLinear(
        kLoop2Delay, kLoop2DelaySamples + kLoop2SweepSamples * mModulation * (mLfo[1].mValue + 0.5f));
    mLowPassState1 += (r1 * mReverbTime + d - mLowPassState1) * mLowPass;
    float y1 = AllpassB(mLowPassState1, kLoop1Allpass1[0], kLoop1Allpass1[1]);
    y1 = AllpassA(y1, kLoop1Allpass2[0], kLoop1Allpass2[1]);
    mMemory.Write(kLoop1Delay, y1);
    left[i] += (2.0f * y1 - left[i]) * mAmount;

    const float r2 = mMemory.ReadLinear(
        kLoop1Delay, kLoop1DelaySamples + kLoop1SweepSamples * mModulation * (mLfo[0].mValue + 0.5f));
    mLowPassState2 += (r2 * mReverbTime + d - mLowPassState2) * mLowPass;
    float y2 = AllpassA(mLowPassState2, kLoop2Allpass1[0], kLoop2Allpass1[1]);
    y2 = AllpassB(y2, kLoop2Allpass2[0], kLoop2Allpass2[1]);
    mMemory.Write(kLoop2Delay, y2);
    right[i] += (2.0f * y2 - right[i]) * mAmount;
  }

  // A non-finite input would otherwise stay in the low-pass states for good; the memory itself
  // never holds one (Write stores NaN as silence and saturates infinities).
  if (!std::isfinite(mLowPassState1)) {
    mLowPassState1 = 0.0f;
  }
  if (!std::isfinite(mLowPassState2)) {
    mLowPassState2 = 0.0f;
  }
}

} // namespace orvelle
