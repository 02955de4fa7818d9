#include "effects/reverb/StormyReverb.h"

#include "dsp/Hermite4.h"
#include "dsp/SharedRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvelle {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Memory map: write offsets (bases) and longest read delays, in samples of the 48 kHz design.
constexpr int32_t kInputAllpassBase[4] = {0, 114, 277, 519};
constexpr float kInputAllpassLength[4] = {112.0f, 161.0f, 240.0f, 398.0f};
constexpr int32_t kSmearWrite = 100;
constexpr float kSmearDelay = 10.0f;
constexpr float kSmearDepthShare = 0.2f;
constexpr int32_t kLoop1Allpass1Base = 919;
constexpr float kLoop1Allpass1Length = 1252.0f;
constexpr int32_t kLoop1Allpass2Base = 2173;
constexpr float kLoop1Allpass2Length = 1737.0f;
constexpr int32_t kLoop1DelayBase = 3912;
constexpr float kLoop1DelayLength = 3410.0f;
constexpr int32_t kLoop2Allpass1Base = 7324;
constexpr float kLoop2Allpass1Length = 1512.0f;
constexpr int32_t kLoop2Allpass2Base = 8838;
constexpr float kLoop2Allpass2Length = 1362.0f;
constexpr int32_t kLoop2DelayBase = 10202;
constexpr float kLoop2DelayLength = 4781.0f;

constexpr float kSizeGlidePerSample = 0.01f;
// Pitch-shifter window: size x 3282 + 128 samples.
constexpr float kGrainWindowPerSize = 3282.0f;
constexpr float kGrainWindowMin = 128.0f;

// Drift source indices.
constexpr int kDriftSmear = 0;
constexpr int kDriftInputAllpass1 = 1;
constexpr int kDriftLoop2DelayRead = 5;
constexpr int kDriftLoop1Allpass1 = 6;
constexpr int kDriftLoop1DelayRead = 7;
constexpr int kDriftLoop2Allpass1 = 8;

// A read delay held to 1..longest; NaN reads at 1, so no read leaves the line.
float DelayWithin(float delay, float longest) {
  if (!(delay >= 1.0f)) {
    return 1.0f;
  }
  return delay > longest ? longest : delay;
}

// Soft saturator: linear near 0, 1 at 3.
float Saturate(float y) { return y * (y * y + 27.0f) / (9.0f * y * y + 27.0f); }

float FiniteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

} // namespace

void DriftModulator::Restart() {
  mPhase = 0.0f;
  mRate = 0.0f;
  mStart = 0.0f;
  mRising = false;
  mTarget = 2.0f * SharedRandom::NextUniform() - 1.0f;
}

void DriftModulator::SetStep(float step) {
  mRate = std::min(1.0f, step / std::max(0.001f, std::fabs(mTarget - mStart)));
}

void DriftModulator::Advance() {
  mPhase += mRate;
  if (mPhase > 1.0f) {
    mStart = mTarget;
    mRising = !mRising;
    mPhase -= 1.0f;
    const float share = 0.3f + 0.7f * SharedRandom::NextUniform();
    mTarget = mRising ? mStart + (1.0f - mStart) * share : mStart - (mStart + 1.0f) * share;
  }
}

float DriftModulator::Value() const {
  return mStart + (mTarget - mStart) * (0.5f - 0.5f * std::cos(kPi * mPhase));
}

void StormyReverb::Init(int16_t* memory) {
  mMemory.mMemory = memory;
  mMemory.Clear();
  mDiffusion = 0.625f;
  mDriftRate = 0.0f;
  mShimmerAmount = 0.0f;
  mPitchPhase = 0.0f;
  mFreeze = false;
  mLowPassState1 = mLowPassState2 = mLowCutState1 = mLowCutState2 = 0.0f;
  mSizeTarget = 0.5f;
  mSize = 0.5f;
  mDriftDepth = 0.0f;
  mInputGain = 0.5f;
  mReverbTime = 0.5f;
  mLoopLowPass = 1.0f;
  mLoopLowCut = 0.0f;
  mAmount = 1.0f;
  mPitchRatio = 1.0f;
  RestartDrift();
}

void StormyReverb::Reset() {
  mMemory.Clear();
  mSize = mSizeTarget;
  mLowPassState1 = mLowPassState2 = mLowCutState1 = mLowCutState2 = 0.0f;
  mPitchPhase = 0.0f;
  RestartDrift();
}

void StormyReverb::RestartDrift() {
  // In source order: each restart draws the next SharedRandom value.
  for (DriftModulator& drift : mDrift) {
    drift.Restart();
  }
}

float StormyReverb::ReadHermite(int32_t base, float delay) const {
  const int32_t whole = static_cast<int32_t>(delay);
  const float f = delay - static_cast<float>(whole);
  const int32_t k = base + whole;
  return Hermite4(mMemory.Read(k - 1), mMemory.Read(k), mMemory.Read(k + 1), mMemory.Read(k + 2), f);
}

float StormyReverb::AllpassA(float x, int32_t base, float delay) {
  const float z = ReadHermite(base, delay);
  const float v = x + mDiffusion * z;
  mMemory.Write(base, v);
  return z - mDiffusion * v;
}

float StormyReverb::AllpassB(float x, int32_t base, float delay) {
  const float z = ReadHermite(base, delay);
  const float v = x - mDiffusion * z;
  mMemory.Write(base, v);
  return z + mDiffusion * v;
}

void StormyReverb::Process(float* left, float* right, int n) {
  // While frozen the loops circulate at gain 1 through an open low-pass with no input and no drift.
  const bool frozen = mFreeze;
  const float lowPass = frozen ? 1.0f : mLoopLowPass;
  const float reverbTime = frozen ? 1.0f : mReverbTime;
  const float lowCut = frozen ? 0.0f : mLoopLowCut;
  const float inputGain = frozen ? 0.0f : mInputGain;
  const float depth = frozen ? 0.0f : mDriftDepth;
  const float rate2 = mDriftRate * mDriftRate;
  const float driftStep = frozen ? 0.0f : rate2 * rate2 * rate2 / 200.0f;
  for (DriftModulator& drift : mDrift) {
    drift.SetStep(driftStep);
  }
  const float shimmer = mShimmerAmount;

  // Advances drift source `index` and returns its read delay around `nominal`.
  const auto drifted = [this, depth](int index, float nominal, float longest) {
    mDrift[index].Advance();
    return DelayWithin(nominal + depth * mDrift[index].Value(), longest);
  };

  for (int i = 0; i < n; ++i) {
    mMemory.Advance();
    mSize += (mSizeTarget - mSize) * kSizeGlidePerSample;
    const float s = mSize;

    // Two grains read each loop delay half a window apart, their delays sweeping at
    // (1 - ratio) samples per sample; each grain is silent at the moment its delay wraps.
    const float window = s * kGrainWindowPerSize + kGrainWindowMin;
    mPitchPhase += (1.0f - mPitchRatio) / window;
    if (mPitchPhase >= 1.0f) {
      mPitchPhase -= 1.0f;
    }
    if (mPitchPhase <= 0.0f) {
      mPitchPhase += 1.0f;
    }
    const float t = mPitchPhase < 0.5f ? mPitchPhase : 1.0f - mPitchPhase;
    const float h = 0.5f - 0.5f * std::cos(kPi * std::clamp(2.0f * t, 0.0f, 1.0f));
    const float grain1 = mPitchPhase * window;
    float grain2 = grain1 + 0.5f * window;
    if (grain2 >= window) {
      grain2 -= window;
    }

    // The smear copies a short, wandering read of input allpass 1 back into its own line.
    mDrift[kDriftSmear].Advance();
    const float smearDelay =
        DelayWithin(kSmearDelay + kSmearDepthShare * depth * mDrift[kDriftSmear].Value(), kInputAllpassLength[0]);
    mMemory.Write(kSmearWrite, ReadHermite(0, smearDelay));

    float d = (left[i] + right[i]) * inputGain;
    for (int k = 0; k < 4; ++k) {
      const float length = kInputAllpassLength[k];
      d = AllpassA(d, kInputAllpassBase[k], drifted(kDriftInputAllpass1 + k, s * length, length));
    }

    // Loop 1 reads the loop 2 delay; shimmer replaces part of that read by the two grains.
    {
      const float main = ReadHermite(kLoop2DelayBase, drifted(kDriftLoop2DelayRead, s * kLoop2DelayLength, kLoop2DelayLength));
      const float g1 = ReadHermite(kLoop2DelayBase, DelayWithin(grain1, kLoop2DelayLength));
      const float g2 = ReadHermite(kLoop2DelayBase, DelayWithin(grain2, kLoop2DelayLength));
      const float sum = d + reverbTime * ((1.0f - shimmer) * main + shimmer * (h * g1 + (1.0f - h) * g2));
      mLowPassState1 += (sum - mLowPassState1) * lowPass;
      float y;
      if (frozen) {
        // Subtracting the held low-cut state on every pass at gain 1 would pile up a DC offset.
        y = mLowPassState1;
      } else {
        mLowCutState1 += (mLowPassState1 - mLowCutState1) * lowCut;
        y = Saturate(mLowPassState1 - mLowCutState1);
      }
      y = AllpassB(y, kLoop1Allpass1Base, drifted(kDriftLoop1Allpass1, s * kLoop1Allpass1Length, kLoop1Allpass1Length));
      y = AllpassA(y, kLoop1Allpass2Base, DelayWithin(s * kLoop1Allpass2Length, kLoop1Allpass2Length));
      mMemory.Write(kLoop1DelayBase, y);
      left[i] += (2.0f * y - left[i]) * mAmount;
    }

    // Loop 2, the mirror image: reads the loop 1 delay.
    {
      const float main = ReadHermite(kLoop1DelayBase, drifted(kDriftLoop1DelayRead, s * kLoop1DelayLength, kLoop1DelayLength));
      const float g1 = ReadHermite(kLoop1DelayBase, DelayWithin(grain1, kLoop1DelayLength));
      const float g2 = ReadHermite(kLoop1DelayBase, DelayWithin(grain2, kLoop1DelayLength));
      const float sum = d + reverbTime * ((1.0f - shimmer) * main + shimmer * (h * g1 + (1.0f - h) * g2));
      mLowPassState2 += (sum - mLowPassState2) * lowPass;
      float y;
      if (frozen) {
        y = mLowPassState2;
      } else {
        mLowCutState2 += (mLowPassState2 - mLowCutState2) * lowCut;
        y = Saturate(mLowPassState2 - mLowCutState2);
      }
      y = AllpassA(y, kLoop2Allpass1Base, drifted(kDriftLoop2Allpass1, s * kLoop2Allpass1Length, kLoop2Allpass1Length));
      y = AllpassB(y, kLoop2Allpass2Base, DelayWithin(s * kLoop2Allpass2Length, kLoop2Allpass2Length));
      mMemory.Write(kLoop2DelayBase, y);
      right[i] += (2.0f * y - right[i]) * mAmount;
    }
  }

  // A non-finite input would otherwise stay in the filter states for good; the memory never
  // holds one (it stores NaN as silence and saturates infinities).
  mLowPassState1 = FiniteOrZero(mLowPassState1);
  mLowPassState2 = FiniteOrZero(mLowPassState2);
  mLowCutState1 = FiniteOrZero(mLowCutState1);
  mLowCutState2 = FiniteOrZero(mLowCutState2);
}

} // namespace orvelle
