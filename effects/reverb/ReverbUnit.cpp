#include "effects/reverb/ReverbUnit.h"

#include "params/ParamRanges.h"
#include "dsp/SemitonesToRatio.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

constexpr float kPreDelayGlidePerFrame = 0.001f;
constexpr float kPreDelayBypassSamples = 0.5f;
constexpr float kToneOffBelow = 0.01f;
constexpr float kToneMinCoefficient = 0.0001f;
constexpr float kShimmerDeadZone = 0.08f;
constexpr float kShimmerMaxSemitones = 12.0f;
// The shimmer curve is raised to this power on its way to semitones.
constexpr float kShimmerSemitoneCurve = 1.75f;
// The share of the Stormy feedback the pitch shifter takes at full shimmer.
constexpr float kShimmerMaxAmount = 0.35f;

// Reverb Tone: below 0 a low-pass falls from kToneTopHz by up to this many e-folds (about 4.6
// octaves); above 0 a high-pass rises from 20 Hz to 2 kHz.
constexpr float kToneTopHz = 20000.0f;
constexpr float kToneLowPassFall = 3.2f;
constexpr float kTwoPi = 6.2832f;
constexpr float kToneMaxCoefficient = 0.99f;

// A control's linear map onto a setting: x × scale + offset.
template <typename T>
struct LinearMap {
  T mScale;
  T mOffset;
  T At(T x) const { return x * mScale + mOffset; }
};

constexpr LinearMap<float> kToneHighPassHz{1980.0f, 20.0f};
// Size to the Misty and Cloudy input gain.
constexpr LinearMap<float> kInputGain{0.1f, 0.2f};

// Misty: Size sets the room (10..200 ms) and the decay (0.1..8 s), Width the early level and the
// modulation rate, Damping the high cut (18 kHz down to 2 kHz) and how fast highs decay.
constexpr LinearMap<double> kMistyRoomMs{190.0, 10.0};
constexpr LinearMap<double> kMistyDecayS{7.9, 0.1};
constexpr LinearMap<double> kMistyEarlyLevel{2.0, 0.5};
constexpr double kMistyModulationRatePerWidth = 20.0;
constexpr LinearMap<double> kMistyHighCutHz{16000.0, 2000.0}; // of 1 - Damping
constexpr LinearMap<double> kMistyHighDecayExponent{8.0, 1.0};

// Cloudy: Width sets the diffusion, Size the loop gain, Damping closes the in-loop low-pass.
constexpr LinearMap<float> kCloudyDiffusion{0.5f, 0.4f};
constexpr LinearMap<float> kCloudyReverbTime{0.78f, 0.2f};
constexpr float kCloudyLowPassPerDamping = 0.6f;

// Stormy: Size sets the line scale, loop gain and drift (rate and depth, times Modulation),
// Width the diffusion, 1 - Damping the in-loop low-pass and low-cut.
constexpr LinearMap<float> kStormySize{0.94f, 0.05f};
constexpr LinearMap<float> kStormyDiffusion{0.5f, 0.3f};
constexpr LinearMap<float> kStormyReverbTime{0.72f, 0.25f};
constexpr LinearMap<float> kStormyLoopLowPass{0.9f, 0.03f};
constexpr float kStormyLoopLowPassMax = 0.93f;
constexpr LinearMap<float> kStormyLoopLowCut{0.12f, 0.01f};
constexpr float kStormyLoopLowCutMax = 0.2f;
constexpr LinearMap<float> kStormyDriftRate{0.22f, 0.04f};
constexpr LinearMap<float> kStormyDriftDepth{72.0f, 6.0f};
constexpr float kStormyInputGain = 0.5f;

// The pre-delay line holds half a second; longer settings are held to it.
constexpr double kPreDelayLineSeconds = 0.5;
constexpr ParamRange kPreDelayLineRangeMs{0.0, kPreDelayLineSeconds * 1000.0};

float Clamped(double value, ParamRange range) { return static_cast<float>(ClampParameter(value, range)); }

// Smoothstep of the part of |a| beyond the dead zone: 0 at the zone's edge, 1 at |a| = 1.
float ShimmerCurve(float magnitude) {
  const float c = Clamped((magnitude - kShimmerDeadZone) / (1.0f - kShimmerDeadZone), kUnitRange);
  return (3.0f - 2.0f * c) * c * c;
}

float Finite(float x) { return std::isfinite(x) ? x : 0.0f; }

// The line between two cells, a fraction of the way from a to b.
float Interpolate(float a, float b, float fraction) { return a + (b - a) * fraction; }

} // namespace

float ShimmerSemitones(double value) {
  const double centred = 2.0 * value - 1.0;
  if (std::isnan(centred)) {
    return 0.0f;
  }
  const float a = static_cast<float>(std::clamp(centred, -1.0, 1.0));
  if (std::fabs(a) <= kShimmerDeadZone) {
    return 0.0f;
  }
  const float semitones = kShimmerMaxSemitones * std::pow(ShimmerCurve(std::fabs(a)), kShimmerSemitoneCurve);
  return a < 0.0f ? -semitones : semitones;
}

void ReverbUnit::Init(float sampleRate) {
  mSampleRate = sampleRate;
  mStormy.Init(mStormyMemory.data(), mStormySpare.data());
  mCloudy.Init(mCloudyMemory.data(), mCloudySpare.data());
  mMisty.Init(sampleRate);

  // Half a second of line within the fixed storage, and at least one cell whatever rate the
  // host reports.
  mPreDelayLength = static_cast<int32_t>(ClampParameter(sampleRate * kPreDelayLineSeconds, 1.0, kPreDelayCapacity));
  ClearPreDelayLines();
  mPreDelayWriteIndex = 0;
  mPreDelaySmoothed = 0.0f;
  mResting = false;
  mToneStateLeft = 0.0f;
  mToneStateRight = 0.0f;

  UpdateParams();
  mEnabled = true;
}

void ReverbUnit::Clear() {
  if (!mEnabled) {
    return;
  }
  mStormy.Reset();
  mCloudy.Clear();
  mMisty.Reset();
  ClearPreDelayLines();
  mToneStateLeft = 0.0f;
  mToneStateRight = 0.0f;
}

void ReverbUnit::SetParam(int param, double value) {
  switch (param) {
  case kReverbSize:
    mSize.store(Clamped(value, kUnitRange), std::memory_order_relaxed);
    break;
  case kReverbDamping:
    mDamping.store(Clamped(value, kUnitRange), std::memory_order_relaxed);
    break;
  case kReverbPreDelay:
    mPreDelayMs.store(Clamped(value, kPreDelayLineRangeMs), std::memory_order_relaxed);
    break;
  case kReverbTone:
    mTone.store(Clamped(value, kBipolarToneRange) / static_cast<float>(kBipolarToneRange.max), std::memory_order_relaxed);
    break;
  case kReverbWidth:
    mWidth.store(Clamped(value, kUnitRange), std::memory_order_relaxed);
    break;
  case kReverbModulation:
    mModulation.store(Clamped(value, kUnitRange), std::memory_order_relaxed);
    break;
  case kReverbMix:
    mMix.store(Clamped(value / kPercentRange.max, kUnitRange), std::memory_order_relaxed);
    return;
  case kReverbMode:
    mRequestedMode.store(static_cast<int>(ClampParameter(value, kReverbMisty, kReverbStormy)),
                         std::memory_order_relaxed);
    return;
  case kReverbShimmer:
    mShimmer.store(ShimmerSemitones(value), std::memory_order_relaxed);
    break;
  case kReverbFreeze:
    mFreeze.store(value >= 0.5, std::memory_order_relaxed);
    break;
  default:
    return;
  }
  mDirty.store(true, std::memory_order_release);
}

void ReverbUnit::Process(float* left, float* right, int n) {
  if (!mEnabled) {
    return;
  }
  const int requested = mRequestedMode.load(std::memory_order_relaxed);
  if (requested != mCurrentMode) {
    mCurrentMode = requested;
    ResetCurrentAlgorithm();
    mDirty.store(false, std::memory_order_relaxed);
    UpdateParams();
  }
  // The refresh tick comes at the start of every 128th frame; the frames up to the next one form
  // a run.
  for (int done = 0; done < n;) {
    if (++mRefreshCounter == kRefreshFrames) {
      mRefreshCounter = 0;
      if (mDirty.exchange(false, std::memory_order_acquire)) {
        UpdateParams();
      }
    }
    const int run = std::min(n - done, kRefreshFrames - mRefreshCounter);
    mRefreshCounter += run - 1;
    ProcessRun(left + done, right + done, run);
    done += run;
  }
}

void ReverbUnit::ProcessRun(float* left, float* right, int n) {
  const float mix = mMix.load(std::memory_order_relaxed);
  if (mix == 0.0f && !(mCurrentMode == kReverbStormy && mFreeze.load(std::memory_order_relaxed))) {
    mResting = true;
    return;
  }
  if (mResting) {
    mResting = false;
    ResetCurrentAlgorithm();
    ClearPreDelayLines();
    mToneStateLeft = 0.0f;
    mToneStateRight = 0.0f;
  }

  // A non-finite input would stay in the algorithms' loops for good; the dry path keeps it.
  float wetLeft[kRefreshFrames];
  float wetRight[kRefreshFrames];
  for (int i = 0; i < n; ++i) {
    wetLeft[i] = Finite(left[i]);
    wetRight[i] = Finite(right[i]);
  }

  PreDelay(wetLeft, wetRight, n);

  switch (mCurrentMode) {
  case kReverbMisty:
    mMisty.Process(wetLeft, wetRight, n);
    break;
  case kReverbCloudy:
    mCloudy.Process(wetLeft, wetRight, n);
    break;
  default:
    mStormy.Process(wetLeft, wetRight, n);
    break;
  }

  const bool toneOn = mToneCoefficient > kToneMinCoefficient;
  const bool lowPass = mTone.load(std::memory_order_relaxed) < 0.0f;
  for (int i = 0; i < n; ++i) {
    float l = Finite(wetLeft[i]);
    float r = Finite(wetRight[i]);
    if (toneOn) {
      mToneStateLeft += (l - mToneStateLeft) * mToneCoefficient;
      mToneStateRight += (r - mToneStateRight) * mToneCoefficient;
      l = lowPass ? mToneStateLeft : l - mToneStateLeft;
      r = lowPass ? mToneStateRight : r - mToneStateRight;
    }
    left[i] += (l - left[i]) * mix;
    right[i] += (r - right[i]) * mix;
  }
}

// Inline: once per run inside ProcessRun.
inline void ReverbUnit::PreDelay(float* left, float* right, int n) {
  if (!(mPreDelayTarget > kPreDelayBypassSamples)) { // NaN counts as bypassed
    // What the lines hold must not be replayed when the pre-delay is taken up again.
    ClearPreDelayLines();
    return;
  }
  for (int k = 0; k < n; ++k) {
    mPreDelaySmoothed += (mPreDelayTarget - mPreDelaySmoothed) * kPreDelayGlidePerFrame;
    mPreDelayLeft[mPreDelayWriteIndex] = left[k];
    mPreDelayRight[mPreDelayWriteIndex] = right[k];

    float position = static_cast<float>(mPreDelayWriteIndex) - mPreDelaySmoothed;
    if (position < 0.0f) {
      position += static_cast<float>(mPreDelayLength);
    }
    int32_t i = static_cast<int32_t>(position);
    const float fraction = position - static_cast<float>(i);
    if (i >= mPreDelayLength) {
      i -= mPreDelayLength; // rounding can land the position exactly on the length
    }
    const int32_t next = i + 1 == mPreDelayLength ? 0 : i + 1;
    if (mPreDelayWritten < mPreDelayLength) {
      ++mPreDelayWritten;
      ReadFillingPreDelay(i, next, fraction, left[k], right[k]);
    } else {
      left[k] = Interpolate(mPreDelayLeft[i], mPreDelayLeft[next], fraction);
      right[k] = Interpolate(mPreDelayRight[i], mPreDelayRight[next], fraction);
    }
    mPreDelayWriteIndex = mPreDelayWriteIndex + 1 == mPreDelayLength ? 0 : mPreDelayWriteIndex + 1;
  }
}

void ReverbUnit::ReadFillingPreDelay(int32_t i, int32_t next, float fraction, float& left, float& right) const {
  // Cells further from the one just written than the frames written since the clear read 0.
  const auto written = [this](int32_t cell) {
    const int32_t age = mPreDelayWriteIndex - cell;
    return (age < 0 ? age + mPreDelayLength : age) < mPreDelayWritten;
  };
  const bool nowWritten = written(i);
  const bool nextWritten = written(next);
  left = Interpolate(nowWritten ? mPreDelayLeft[i] : 0.0f, nextWritten ? mPreDelayLeft[next] : 0.0f, fraction);
  right = Interpolate(nowWritten ? mPreDelayRight[i] : 0.0f, nextWritten ? mPreDelayRight[next] : 0.0f, fraction);
}

void ReverbUnit::ResetCurrentAlgorithm() {
  switch (mCurrentMode) {
  case kReverbMisty:
    mMisty.Reset();
    break;
  case kReverbCloudy:
    mCloudy.Clear();
    break;
  default:
    mStormy.Reset();
    break;
  }
}

void ReverbUnit::UpdateParams() {
  const float s = mSize.load(std::memory_order_relaxed);
  const float d = mDamping.load(std::memory_order_relaxed);
  const float w = mWidth.load(std::memory_order_relaxed);
  const float m = mModulation.load(std::memory_order_relaxed);
  const bool freeze = mFreeze.load(std::memory_order_relaxed);

  switch (mCurrentMode) {
  case kReverbMisty:
    UpdateMisty(s, d, w);
    break;
  case kReverbCloudy:
    mCloudy.SetAmount(1.0f);
    mCloudy.SetDiffusion(kCloudyDiffusion.At(w));
    mCloudy.SetInputGain(kInputGain.At(s));
    mCloudy.SetReverbTime(kCloudyReverbTime.At(s));
    mCloudy.SetLowPass(1.0f - d * kCloudyLowPassPerDamping);
    mCloudy.SetModulation(freeze ? 0.0f : m);
    break;
  default:
    UpdateStormy(s, d, w, m, freeze);
    break;
  }

  mPreDelayTarget = std::min(mPreDelayMs.load(std::memory_order_relaxed) * 0.001f * mSampleRate,
                             static_cast<float>(mPreDelayLength - 1));

  const float tone = mTone.load(std::memory_order_relaxed);
  const float magnitude = std::fabs(tone);
  if (magnitude < kToneOffBelow) {
    mToneCoefficient = 0.0f;
  } else {
    const float cornerHz = tone < 0.0f ? kToneTopHz * std::exp(-kToneLowPassFall * magnitude)
                                       : kToneHighPassHz.At(tone);
    mToneCoefficient = std::clamp(cornerHz * kTwoPi / mSampleRate, kToneMinCoefficient, kToneMaxCoefficient);
  }
}

void ReverbUnit::UpdateMisty(float s, float d, float w) {
  const double size = s, damping = d, width = w;
  MultiChannelReverb& core = mMisty.Core();
  core.mDryLevel.mValue = 0.0;
  core.mWetLevel.mValue = 1.0;
  core.mRoomSizeMs.mValue = kMistyRoomMs.At(size);
  core.mDecayTimeS.mValue = kMistyDecayS.At(size);
  core.mEarlyLevel.mValue = kMistyEarlyLevel.At(width);
  core.mModulationRate.mValue = width * kMistyModulationRatePerWidth;
  core.mHighCutHz.mValue = kMistyHighCutHz.At(1.0 - damping);
  core.mHighDecayExponent.mValue = kMistyHighDecayExponent.At(damping);
  mMisty.SetInputGain(kInputGain.At(s));
}

void ReverbUnit::UpdateStormy(float s, float d, float w, float m, bool freeze) {
  mStormy.SetSizeTarget(kStormySize.At(s));
  mStormy.SetDiffusion(kStormyDiffusion.At(w));
  mStormy.SetAmount(1.0f);
  mStormy.SetFreeze(freeze);
  if (freeze) {
    mStormy.SetReverbTime(1.0f);
    mStormy.SetLoopLowPass(1.0f);
    mStormy.SetLoopLowCut(0.0f);
    mStormy.SetDriftRate(0.0f);
    mStormy.SetDriftDepth(0.0f);
    mStormy.SetInputGain(0.0f);
  } else {
    mStormy.SetReverbTime(kStormyReverbTime.At(s));
    mStormy.SetLoopLowPass(std::clamp(kStormyLoopLowPass.At(1.0f - d), kStormyLoopLowPass.mOffset, kStormyLoopLowPassMax));
    mStormy.SetLoopLowCut(std::clamp(kStormyLoopLowCut.At(1.0f - d), kStormyLoopLowCut.mOffset, kStormyLoopLowCutMax));
    mStormy.SetDriftRate(kStormyDriftRate.At(s) * m);
    mStormy.SetDriftDepth(kStormyDriftDepth.At(s) * m);
    mStormy.SetInputGain(kStormyInputGain);
  }
  const float t = std::clamp(mShimmer.load(std::memory_order_relaxed), -kShimmerMaxSemitones, kShimmerMaxSemitones);
  const float u = std::fabs(t) / kShimmerMaxSemitones;
  if (u <= kShimmerDeadZone) {
    mStormy.SetPitchRatio(1.0f);
    mStormy.SetShimmerAmount(0.0f);
  } else {
    mStormy.SetPitchRatio(SemitonesToRatio(t));
    mStormy.SetShimmerAmount(ShimmerCurve(u) * kShimmerMaxAmount);
  }
}

} // namespace orvelle
