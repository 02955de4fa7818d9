#include "effects/reverb/StormyReverb.h"

#include "dsp/Hermite4.h"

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

// Drift step per sample = rate^6 / kDriftStepDivisor.
constexpr float kDriftStepDivisor = 200.0f;

// One side of the tank: it reads the other side's delay, runs two allpasses of opposite sign
// and writes its own delay.
struct TankSide {
  int32_t mReadBase;
  float mReadLength;
  int mReadDrift;
  int32_t mAllpass1Base;
  float mAllpass1Length;
  int mAllpass1Drift;
  float mFirstAllpassSign; // the second allpass has the other sign
  int32_t mAllpass2Base;
  float mAllpass2Length;
  int32_t mDelayBase;
};

constexpr TankSide kTankSides[2] = {
  {kLoop2DelayBase, kLoop2DelayLength, kDriftLoop2DelayRead, kLoop1Allpass1Base, kLoop1Allpass1Length,
   kDriftLoop1Allpass1, -1.0f, kLoop1Allpass2Base, kLoop1Allpass2Length, kLoop1DelayBase},
  {kLoop1DelayBase, kLoop1DelayLength, kDriftLoop1DelayRead, kLoop2Allpass1Base, kLoop2Allpass1Length,
   kDriftLoop2Allpass1, 1.0f, kLoop2Allpass2Base, kLoop2Allpass2Length, kLoop2DelayBase},
};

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

void StormyReverb::Init(int16_t* memory, int16_t* spare) {
  mMemory.Bind(memory, spare);
  mDiffusion = 0.625f;
  mDriftRate = 0.0f;
  mShimmerAmount = 0.0f;
  mPitchPhase = 0.0f;
  mFreeze = false;
  mLowPassState = {};
  mLowCutState = {};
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
  mLowPassState = {};
  mLowCutState = {};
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

float StormyReverb::Allpass(float x, int32_t base, float delay, float gain) {
  const float z = ReadHermite(base, delay);
  const float v = x + gain * z;
  mMemory.Write(base, v);
  return z - gain * v;
}

float StormyReverb::Drifted(int index, float nominal, float longest, float depth) {
  mDrift[static_cast<size_t>(index)].Advance();
  return DelayWithin(nominal + depth * mDrift[static_cast<size_t>(index)].Value(), longest);
}

StormyReverb::Grains StormyReverb::AdvanceGrains(float size) {
  // Two grains read each loop delay half a window apart, their delays sweeping at
  // (1 - ratio) samples per sample; each grain is silent at the moment its delay wraps.
  const float window = size * kGrainWindowPerSize + kGrainWindowMin;
  mPitchPhase += (1.0f - mPitchRatio) / window;
  if (mPitchPhase >= 1.0f) {
    mPitchPhase -= 1.0f;
  }
  if (mPitchPhase <= 0.0f) {
    mPitchPhase += 1.0f;
  }
  const float t = mPitchPhase < 0.5f ? mPitchPhase : 1.0f - mPitchPhase;
  Grains grains;
  grains.mFirstGain = 0.5f - 0.5f * std::cos(kPi * std::clamp(2.0f * t, 0.0f, 1.0f));
  grains.mFirst = mPitchPhase * window;
  grains.mSecond = grains.mFirst + 0.5f * window;
  if (grains.mSecond >= window) {
    grains.mSecond -= window;
  }
  return grains;
}

float StormyReverb::Diffuse(float input, float size, float depth) {
  // The smear copies a short, wandering read of input allpass 1 back into its own line.
  mDrift[kDriftSmear].Advance();
  const float smearDelay =
      DelayWithin(kSmearDelay + kSmearDepthShare * depth * mDrift[kDriftSmear].Value(), kInputAllpassLength[0]);
  mMemory.Write(kSmearWrite, ReadHermite(0, smearDelay));

  float d = input;
  for (int k = 0; k < 4; ++k) {
    const float length = kInputAllpassLength[k];
    d = Allpass(d, kInputAllpassBase[k], Drifted(kDriftInputAllpass1 + k, size * length, length, depth), mDiffusion);
  }
  return d;
}

float StormyReverb::RunTankSide(int side, float input, float size, const Grains& grains, const LoopSettings& loop) {
  // Each side reads the other side's delay; shimmer replaces part of that read by the two grains.
  const TankSide& tank = kTankSides[side];
  const float main = ReadHermite(tank.mReadBase, Drifted(tank.mReadDrift, size * tank.mReadLength, tank.mReadLength, loop.mDepth));
  const float g1 = ReadHermite(tank.mReadBase, DelayWithin(grains.mFirst, tank.mReadLength));
  const float g2 = ReadHermite(tank.mReadBase, DelayWithin(grains.mSecond, tank.mReadLength));
  const float h = grains.mFirstGain;
  const float sum = input + loop.mReverbTime * ((1.0f - loop.mShimmer) * main + loop.mShimmer * (h * g1 + (1.0f - h) * g2));
  float& lowPassState = mLowPassState[side];
  float& lowCutState = mLowCutState[side];
  lowPassState += (sum - lowPassState) * loop.mLowPass;
  float y;
  if (loop.mFrozen) {
    // Subtracting the held low-cut state on every pass at gain 1 would pile up a DC offset.
    y = lowPassState;
  } else {
    lowCutState += (lowPassState - lowCutState) * loop.mLowCut;
    y = Saturate(lowPassState - lowCutState);
  }
  const float gain = tank.mFirstAllpassSign * mDiffusion;
  y = Allpass(y, tank.mAllpass1Base,
              Drifted(tank.mAllpass1Drift, size * tank.mAllpass1Length, tank.mAllpass1Length, loop.mDepth), gain);
  y = Allpass(y, tank.mAllpass2Base, DelayWithin(size * tank.mAllpass2Length, tank.mAllpass2Length), -gain);
  mMemory.Write(tank.mDelayBase, y);
  return y;
}

void StormyReverb::Process(float* left, float* right, int n) {
  // While frozen the loops circulate at gain 1 through an open low-pass with no input and no drift.
  const bool frozen = mFreeze;
  LoopSettings loop;
  loop.mFrozen = frozen;
  loop.mLowPass = frozen ? 1.0f : mLoopLowPass;
  loop.mReverbTime = frozen ? 1.0f : mReverbTime;
  loop.mLowCut = frozen ? 0.0f : mLoopLowCut;
  loop.mDepth = frozen ? 0.0f : mDriftDepth;
  loop.mShimmer = mShimmerAmount;
  const float inputGain = frozen ? 0.0f : mInputGain;
  const float rate2 = mDriftRate * mDriftRate;
  const float driftStep = frozen ? 0.0f : rate2 * rate2 * rate2 / kDriftStepDivisor;
  for (DriftModulator& drift : mDrift) {
    drift.SetStep(driftStep);
  }

  for (int i = 0; i < n; ++i) {
    mMemory.Advance();
    mSize += (mSizeTarget - mSize) * kSizeGlidePerSample;
    const float s = mSize;
    const Grains grains = AdvanceGrains(s);
    const float d = Diffuse((left[i] + right[i]) * inputGain, s, loop.mDepth);
    float* outputs[2] = {left + i, right + i};
    for (int side = 0; side < 2; ++side) {
      const float y = RunTankSide(side, d, s, grains, loop);
      *outputs[side] += (2.0f * y - *outputs[side]) * mAmount;
    }
  }

  // A non-finite input would otherwise stay in the filter states for good; the memory never
  // holds one (it stores NaN as silence and saturates infinities).
  for (int side = 0; side < 2; ++side) {
    mLowPassState[side] = FiniteOrZero(mLowPassState[side]);
    mLowCutState[side] = FiniteOrZero(mLowCutState[side]);
  }
}

} // namespace orvelle
