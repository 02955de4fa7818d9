#include "effects/reverb/StormyReverb.h"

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
constexpr size_t kDriftSmear = 0;
constexpr size_t kDriftInputAllpass1 = 1;
constexpr size_t kDriftLoop2DelayRead = 5;
constexpr size_t kDriftLoop1Allpass1 = 6;
constexpr size_t kDriftLoop1DelayRead = 7;
constexpr size_t kDriftLoop2Allpass1 = 8;

// Where the pitch phase rests while shimmer is 0: where a reset's phase of 0 goes at the first
// sample without a shift and stays.
constexpr float kIdlePitchPhase = 1.0f;

// Drift step per sample = rate^6 / kDriftStepDivisor.
constexpr float kDriftStepDivisor = 200.0f;

// One side of the tank: it reads the other side's delay, runs two allpasses of opposite sign
// and writes its own delay.
struct TankSide {
  int32_t mReadBase;
  float mReadLength;
  size_t mReadDrift;
  int32_t mAllpass1Base;
  float mAllpass1Length;
  size_t mAllpass1Drift;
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

// A read delay held to 1..longest; NaN reads at 1, so no read leaves the line. (A maximum, then a
// minimum: both compile to one instruction, and NaN loses the first.)
float DelayWithin(float delay, float longest) {
  const float atLeastOne = delay > 1.0f ? delay : 1.0f;
  return atLeastOne < longest ? atLeastOne : longest;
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
  mDriftStep = kNoDriftStep;
}

float StormyReverb::Allpass(float x, int32_t base, float delay, float gain) {
  const float z = mMemory.ReadHermite(base, delay);
  const float v = x + gain * z;
  mMemory.Write(base, v);
  return z - gain * v;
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

void StormyReverb::AdvanceDrift(float depth, std::array<float, kDriftSources>& offsets) {
  // Every source moves first, in source order, as each segment's end draws from SharedRandom.
  // Without depth the reads sit at their nominal delays and no value is needed.
  bool ended = false;
  for (DriftModulator& drift : mDrift) {
    ended |= drift.Move();
  }
  if (ended) {
    EndDriftSegments();
  }
  if (depth == 0.0f) {
    offsets.fill(0.0f);
    return;
  }
  offsets[kDriftSmear] = kSmearDepthShare * depth * mDrift[kDriftSmear].Value();
  for (size_t k = kDriftSmear + 1; k < kDriftSources; ++k) {
    offsets[k] = depth * mDrift[k].Value();
  }
}

void StormyReverb::EndDriftSegments() {
  for (DriftModulator& drift : mDrift) {
    if (drift.mPhase > 1.0f) {
      drift.EndSegment();
    }
  }
  mDriftStep = kNoDriftStep; // the new segments need their rates at the next call
}

float StormyReverb::Diffuse(float input, float size, const std::array<float, kDriftSources>& offsets) {
  // The smear copies a short, wandering read of input allpass 1 back into its own line.
  const float smearDelay = DelayWithin(kSmearDelay + offsets[kDriftSmear], kInputAllpassLength[0]);
  mMemory.Write(kSmearWrite, mMemory.ReadHermite(0, smearDelay));

  float d = input;
  for (int k = 0; k < 4; ++k) {
    const float length = kInputAllpassLength[k];
    const float delay = DelayWithin(size * length + offsets[kDriftInputAllpass1 + k], length);
    d = Allpass(d, kInputAllpassBase[k], delay, mDiffusion);
  }
  return d;
}

template <int kSide>
float StormyReverb::RunTankSide(float input, float size, const std::array<float, kDriftSources>& offsets,
                                const Grains* grains, const LoopSettings& loop) {
  // Each side reads the other side's delay; shimmer replaces part of that read by the two grains.
  constexpr TankSide tank = kTankSides[kSide];
  constexpr size_t side = kSide;
  const float main =
      mMemory.ReadHermite(tank.mReadBase, DelayWithin(size * tank.mReadLength + offsets[tank.mReadDrift], tank.mReadLength));
  float sum;
  if (grains != nullptr) {
    const float g1 = mMemory.ReadHermite(tank.mReadBase, DelayWithin(grains->mFirst, tank.mReadLength));
    const float g2 = mMemory.ReadHermite(tank.mReadBase, DelayWithin(grains->mSecond, tank.mReadLength));
    const float h = grains->mFirstGain;
    sum = input + loop.mReverbTime * ((1.0f - loop.mShimmer) * main + loop.mShimmer * (h * g1 + (1.0f - h) * g2));
  } else {
    // The same sum at shimmer 0: (1 - 0) * main + 0 * grains is main.
    sum = input + loop.mReverbTime * main;
  }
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
              DelayWithin(size * tank.mAllpass1Length + offsets[tank.mAllpass1Drift], tank.mAllpass1Length), gain);
  y = Allpass(y, tank.mAllpass2Base, DelayWithin(size * tank.mAllpass2Length, tank.mAllpass2Length), -gain);
  mMemory.Write(tank.mDelayBase, y);
  return y;
}

// Everything it calls is inlined, so the stages of a sample cost no calls.
[[gnu::flatten]] void StormyReverb::Process(float* left, float* right, int n) {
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
  // A rate depends on the step and the segment, so it is worked out again only when one changed.
  if (!(driftStep == mDriftStep)) {
    for (DriftModulator& drift : mDrift) {
      drift.SetStep(driftStep);
    }
    mDriftStep = driftStep;
  }
  // Without shimmer the grains are neither heard nor run; they wait where a reset followed by
  // samples without shimmer leaves them, so shimmer rising from 0 always starts them alike.
  const bool shimmer = loop.mShimmer != 0.0f;
  if (!shimmer && n > 0) {
    mPitchPhase = kIdlePitchPhase;
  }

  std::array<float, kDriftSources> offsets;
  for (int i = 0; i < n; ++i) {
    mMemory.Advance();
    mSize += (mSizeTarget - mSize) * kSizeGlidePerSample;
    const float s = mSize;
    Grains grains;
    if (shimmer) {
      grains = AdvanceGrains(s);
    }
    AdvanceDrift(loop.mDepth, offsets);
    const float d = Diffuse((left[i] + right[i]) * inputGain, s, offsets);
    const Grains* running = shimmer ? &grains : nullptr;
    const float y1 = RunTankSide<0>(d, s, offsets, running, loop);
    left[i] += (2.0f * y1 - left[i]) * mAmount;
    const float y2 = RunTankSide<1>(d, s, offsets, running, loop);
    right[i] += (2.0f * y2 - right[i]) * mAmount;
    // A non-finite input would otherwise stay in the filter states for good; the memory never
    // holds one (it stores NaN as silence and saturates infinities). A side whose state is not
    // finite puts out a value that is not finite either, so one test of the two outputs tells
    // when to look.
    if (!std::isfinite(y1 + y2)) {
      ClearNonFiniteStates();
    }
  }
}

void StormyReverb::ClearNonFiniteStates() {
  for (int side = 0; side < 2; ++side) {
    mLowPassState[side] = FiniteOrZero(mLowPassState[side]);
    mLowCutState[side] = FiniteOrZero(mLowCutState[side]);
  }
}

} // namespace orvelle
