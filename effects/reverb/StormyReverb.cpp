#include "effects/reverb/StormyReverb.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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

// The line each of a span's reads reads, in their order: the smear (in input allpass 1's line),
// the four input allpasses, per tank side the other side's delay and its two allpasses, then per
// side the two grains, which read the other side's delay.
constexpr int32_t kReadBase[] = {
  0, kInputAllpassBase[0], kInputAllpassBase[1], kInputAllpassBase[2], kInputAllpassBase[3],
  kTankSides[0].mReadBase, kTankSides[0].mAllpass1Base, kTankSides[0].mAllpass2Base,
  kTankSides[1].mReadBase, kTankSides[1].mAllpass1Base, kTankSides[1].mAllpass2Base,
  kTankSides[0].mReadBase, kTankSides[0].mReadBase, kTankSides[1].mReadBase, kTankSides[1].mReadBase,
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

float StormyReverb::Allpass(float x, int32_t base, float z, float gain) {
  const float v = x + gain * z;
  mMemory.Write(base, v);
  return z - gain * v;
}

float StormyReverb::ReadAt(const Span& span, size_t read, int i) const {
  return mMemory.ReadHermiteSplit(span.mFirstCells[read][i], span.mFractions[read][i]);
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

void StormyReverb::AdvanceDrift(const LoopSettings& loop, int count, DriftOffsets& offsets) {
  RefreshDriftRates(loop.mDriftStep);
  if (MoveDriftWithinSegments(count, offsets)) {
    DriftValues(loop.mDepth, count, offsets);
    return;
  }
  for (int i = 0; i < count; ++i) {
    AdvanceDriftOneSample(loop, offsets, i);
  }
}

void StormyReverb::RefreshDriftRates(float step) {
  // A rate depends on the step and the segment, so it is worked out again only when one changed
  // (a segment that ended at the last sample moves at its new rate from this one).
  if (!(step == mDriftStep)) {
    for (DriftModulator& drift : mDrift) {
      drift.SetStep(step);
    }
    mDriftStep = step;
  }
}

bool StormyReverb::MoveDriftWithinSegments(int count, DriftOffsets& phases) {
  // Moves every source over the span, keeping its phase at each sample, unless a segment would
  // end in it: then nothing moves, as its end draws from SharedRandom in sample and source order.
  // A phase only grows within its segment, so the last one tells.
  std::array<float, kDriftSources> phase;
  std::array<float, kDriftSources> rate;
  for (size_t k = 0; k < kDriftSources; ++k) {
    phase[k] = mDrift[k].mPhase;
    rate[k] = mDrift[k].mRate;
  }
  for (int i = 0; i < count; ++i) {
    for (size_t k = 0; k < kDriftSources; ++k) {
      phase[k] += rate[k];
      phases[k][i] = phase[k];
    }
  }
  for (size_t k = 0; k < kDriftSources; ++k) {
    if (phase[k] > 1.0f) {
      return false;
    }
  }
  for (size_t k = 0; k < kDriftSources; ++k) {
    mDrift[k].mPhase = phase[k];
  }
  return true;
}

void StormyReverb::DriftValues(float depth, int count, DriftOffsets& phasesToOffsets) {
  // Without depth the reads sit at their nominal delays and no value is needed.
  for (size_t k = 0; k < kDriftSources; ++k) {
    std::array<float, kSpanFrames>& row = phasesToOffsets[k];
    const DriftModulator& drift = mDrift[k];
    const float scale = k == kDriftSmear ? kSmearDepthShare * depth : depth;
    if (depth == 0.0f) {
      std::fill_n(row.begin(), count, 0.0f);
    } else if (DriftModulator::AtStart(row[static_cast<size_t>(count - 1)])) {
      std::fill_n(row.begin(), count, scale * drift.mStart);
    } else {
      for (int i = 0; i < count; ++i) {
        row[i] = scale * drift.ValueAt(row[i]);
      }
    }
  }
}

void StormyReverb::AdvanceDriftOneSample(const LoopSettings& loop, DriftOffsets& offsets, int i) {
  RefreshDriftRates(loop.mDriftStep);
  // Every source moves first, in source order, as each segment's end draws from SharedRandom.
  bool ended = false;
  for (DriftModulator& drift : mDrift) {
    ended |= drift.Move();
  }
  if (ended) {
    EndDriftSegments();
  }
  const float depth = loop.mDepth;
  if (depth == 0.0f) {
    for (auto& source : offsets) {
      source[i] = 0.0f;
    }
    return;
  }
  offsets[kDriftSmear][i] = kSmearDepthShare * depth * mDrift[kDriftSmear].Value();
  for (size_t k = kDriftSmear + 1; k < kDriftSources; ++k) {
    offsets[k][i] = depth * mDrift[k].Value();
  }
}

void StormyReverb::EndDriftSegments() {
  for (DriftModulator& drift : mDrift) {
    if (drift.mPhase > 1.0f) {
      drift.EndSegment();
    }
  }
  mDriftStep = kNoDriftStep; // the new segments need their rates at the next sample
}

void StormyReverb::PrepareSpan(int count, const LoopSettings& loop, Span& span) {
  // The size glide, the grains and the drift move sample by sample (the drift draws from
  // SharedRandom in this order); the read delays they give are then worked out for the span.
  std::array<float, kSpanFrames> sizes;
  std::array<std::array<float, kSpanFrames>, 2> grains;
  DriftOffsets offsets;
  for (int i = 0; i < count; ++i) {
    mSize += (mSizeTarget - mSize) * kSizeGlidePerSample;
    sizes[i] = mSize;
    if (loop.mShimmer != 0.0f) {
      const Grains g = AdvanceGrains(mSize);
      grains[0][i] = g.mFirst;
      grains[1][i] = g.mSecond;
      span.mFirstGrainGain[i] = g.mFirstGain;
    }
  }
  AdvanceDrift(loop, count, offsets);

  // Each read is held to 1..its longest delay; a drifting one wanders around its sized delay.
  const auto sized = [&](size_t read, float length, const std::array<float, kSpanFrames>& offset) {
    for (int i = 0; i < count; ++i) {
      span.SetRead(read, i, DelayWithin(sizes[i] * length + offset[i], length));
    }
  };
  for (int i = 0; i < count; ++i) {
    span.SetRead(kSmearRead, i, DelayWithin(kSmearDelay + offsets[kDriftSmear][i], kInputAllpassLength[0]));
  }
  for (size_t k = 0; k < 4; ++k) {
    sized(kInputAllpassRead + k, kInputAllpassLength[k], offsets[kDriftInputAllpass1 + k]);
  }
  for (size_t side = 0; side < 2; ++side) {
    const TankSide& tank = kTankSides[side];
    const size_t first = kTankRead + kTankReadsPerSide * side;
    sized(first, tank.mReadLength, offsets[tank.mReadDrift]);
    sized(first + 1, tank.mAllpass1Length, offsets[tank.mAllpass1Drift]);
    for (int i = 0; i < count; ++i) {
      span.SetRead(first + 2, i, DelayWithin(sizes[i] * tank.mAllpass2Length, tank.mAllpass2Length));
    }
    if (loop.mShimmer != 0.0f) {
      for (size_t g = 0; g < 2; ++g) {
        for (int i = 0; i < count; ++i) {
          span.SetRead(kGrainRead + 2 * side + g, i, DelayWithin(grains[g][i], tank.mReadLength));
        }
      }
    }
  }
}

void StormyReverb::Span::SetRead(size_t read, int i, float delay) {
  static_assert(std::size(kReadBase) == kReadCount);
  const int32_t whole = static_cast<int32_t>(delay);
  mFirstCells[read][i] = kReadBase[read] + whole - 1;
  mFractions[read][i] = delay - static_cast<float>(whole);
}

float StormyReverb::Diffuse(float input, const Span& span, int i) {
  // The smear copies a short, wandering read of input allpass 1 back into its own line.
  mMemory.Write(kSmearWrite, ReadAt(span, kSmearRead, i));

  float d = input;
  for (size_t k = 0; k < 4; ++k) {
    d = Allpass(d, kInputAllpassBase[k], ReadAt(span, kInputAllpassRead + k, i), mDiffusion);
  }
  return d;
}

template <int kSide>
float StormyReverb::RunTankSide(float input, const Span& span, int i, const LoopSettings& loop) {
  // Each side reads the other side's delay; shimmer replaces part of that read by the two grains.
  constexpr TankSide tank = kTankSides[kSide];
  constexpr size_t side = kSide;
  constexpr size_t first = kTankRead + kTankReadsPerSide * side;
  const float main = ReadAt(span, first, i);
  float sum;
  if (loop.mShimmer != 0.0f) {
    const float g1 = ReadAt(span, kGrainRead + 2 * side, i);
    const float g2 = ReadAt(span, kGrainRead + 2 * side + 1, i);
    const float h = span.mFirstGrainGain[i];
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
  y = Allpass(y, tank.mAllpass1Base, ReadAt(span, first + 1, i), gain);
  y = Allpass(y, tank.mAllpass2Base, ReadAt(span, first + 2, i), -gain);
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
  loop.mInputGain = frozen ? 0.0f : mInputGain;
  const float rate2 = mDriftRate * mDriftRate;
  loop.mDriftStep = frozen ? 0.0f : rate2 * rate2 * rate2 / kDriftStepDivisor;
  // Without shimmer the grains are neither heard nor run; they wait where a reset followed by
  // samples without shimmer leaves them, so shimmer rising from 0 always starts them alike.
  if (loop.mShimmer == 0.0f && n > 0) {
    mPitchPhase = kIdlePitchPhase;
  }

  Span span;
  for (int start = 0; start < n; start += kSpanFrames) {
    const int count = std::min(kSpanFrames, n - start);
    PrepareSpan(count, loop, span);
    RunSpan(left + start, right + start, count, loop, span);
  }
}

// Everything it calls is inlined, so the stages of a sample cost no calls.
[[gnu::flatten]] void StormyReverb::RunSpan(float* left, float* right, int count, const LoopSettings& loop,
                                            const Span& span) {
  for (int i = 0; i < count; ++i) {
    mMemory.Advance();
    const float d = Diffuse((left[i] + right[i]) * loop.mInputGain, span, i);
    const float y1 = RunTankSide<0>(d, span, i, loop);
    left[i] += (2.0f * y1 - left[i]) * mAmount;
    const float y2 = RunTankSide<1>(d, span, i, loop);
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
