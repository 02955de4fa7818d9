#include "effects/FXSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "params/ParamRanges.h"
#include "params/ParamTypes.h"

namespace orvelle {

namespace {
constexpr float kMinTempoBpm = 20.0f;
constexpr double kMixSmoothingSeconds = 0.02;
constexpr double kMsPerMinute = 60000.0;
// Feedback gain is (x / kFeedbackKnee)² × kFeedbackKnee, x the feedback as a fraction.
constexpr double kFeedbackKnee = 1.25;
// Delay Tone sweeps a low-pass down from the top below 0 and a high-pass up from the bottom
// above 0.
constexpr double kToneTopHz = 20000.0;
constexpr double kToneLowPassBottomHz = 800.0;
constexpr double kToneBottomHz = 20.0;
constexpr double kToneHighPassTopHz = 2000.0;
// Closer than this, the mix smoother is taken to have arrived: the delay's share of the output
// then differs from its settled value by under 2e-7 (-134 dB).
constexpr double kMixArrived = 1e-7;

// One side's delay time in ms: the stored time, or with sync the length of the division that
// the stored time picks at the tempo.
double SideTimeMs(double storedMs, bool sync, float tempo) {
  if (!sync) return ClampParameter(storedMs, kDelayTimeRangeMs);
  const float beatMs = static_cast<float>(kMsPerMinute) / std::max(tempo, kMinTempoBpm);
  return static_cast<double>(beatMs * kSyncDivisions[static_cast<size_t>(DelayTimeToSyncIndex(storedMs))].beats);
}
} // namespace

void FXSection::Init(float sampleRate) {
  mDelay.Init(sampleRate, kDelayMaxSeconds);
  mDelay.SetMode(kDelayPingPong);
  mDelay.SetTimeMode(kDelayTape);
  mDelay.SetFilterOn(true);
  mMixCoefficient = std::exp(-1.0 / (mDelay.SampleRate() * kMixSmoothingSeconds));
  mMixTarget.store(0.0, std::memory_order_relaxed);
  mMixCurrent = 0.0;
  mWetGain = 0.0;
  mDryGain = 1.0;
  mDelayResting = false;
  ResetDelay();
  mReverb.Init(sampleRate);
}

void FXSection::ResetDelay() {
  mTimesDirty.store(false, std::memory_order_relaxed);
  UpdateDelayTimes();
  mDelay.Reset();
}

void FXSection::SetDelayTimeL(double ms) {
  mTimeL.store(ClampParameter(ms, kDelayTimeRangeMs), std::memory_order_relaxed);
  mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::SetDelayTimeR(double ms) {
  mTimeR.store(ClampParameter(ms, kDelayTimeRangeMs), std::memory_order_relaxed);
  mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::SetDelayFeedback(double percent) {
  const double x = ClampParameter(percent / 100.0, 0.0, kDelayFeedbackRangePercent.max / 100.0);
  const double a = std::clamp(x / kFeedbackKnee, 0.0, 1.0);
  mDelay.SetFeedbackGain(a * a * kFeedbackKnee);
}

void FXSection::SetDelayTone(double value) {
  const double t = ClampParameter(value, kBipolarToneRange) / kBipolarToneRange.max;
  const double lowPassHz =
    t <= 0.0 ? (t + 1.0) * (kToneTopHz - kToneLowPassBottomHz) + kToneLowPassBottomHz : kToneTopHz;
  const double highPassHz = t <= 0.0 ? kToneBottomHz : t * (kToneHighPassTopHz - kToneBottomHz) + kToneBottomHz;
  mDelay.SetFilterCutoffs(std::max(0.0, lowPassHz), std::max(0.0, highPassHz));
}

void FXSection::SetDelayMix(double percent) {
  mMixTarget.store(ClampParameter(percent / kPercentRange.max, kUnitRange), std::memory_order_relaxed);
}

void FXSection::SetDelaySync(double value) {
  mSync.store(value >= 0.5, std::memory_order_relaxed);
  mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::SetDelayLink(double value) {
  mLink.store(value >= 0.5, std::memory_order_relaxed);
  mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::SetTempo(double bpm) {
  if (!(bpm > 1.0)) return;
  mTempo.store(std::max(static_cast<float>(bpm), kMinTempoBpm), std::memory_order_relaxed);
  if (mSync.load(std::memory_order_relaxed)) mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::UpdateDelayTimes() {
  const bool sync = mSync.load(std::memory_order_relaxed);
  const float tempo = mTempo.load(std::memory_order_relaxed);
  const double sampleRate = mDelay.SampleRate();
  const double leftMs = SideTimeMs(mTimeL.load(std::memory_order_relaxed), sync, tempo);
  mDelay.SetLeftDelay(leftMs * sampleRate / 1000.0);
  const double rightMs = mLink.load(std::memory_order_relaxed)
                             ? leftMs
                             : SideTimeMs(mTimeR.load(std::memory_order_relaxed), sync, tempo);
  mDelay.SetRightDelay(rightMs * sampleRate / 1000.0);
}

void FXSection::ApplyPendingTimes() {
  // The times are worked out on the audio thread only, so a setter racing the tempo update
  // cannot leave the lines at a time computed from a sync state that has since changed.
  if (mTimesDirty.load(std::memory_order_relaxed) && mTimesDirty.exchange(false, std::memory_order_acquire))
    UpdateDelayTimes();
}

void FXSection::AdvanceMix(double target) {
  if (mMixCurrent == target) return;
  mMixCurrent = mMixCoefficient * mMixCurrent + (1.0 - mMixCoefficient) * target;
  if (std::fabs(mMixCurrent - target) < kMixArrived) mMixCurrent = target;
  const double angle = mMixCurrent * std::numbers::pi * 0.5;
  mWetGain = std::sin(angle);
  mDryGain = std::cos(angle);
}

FXFrame FXSection::DelayAndMix(double dryLeft, double dryRight) {
  ApplyPendingTimes();
  const double target = mMixTarget.load(std::memory_order_relaxed);
  if (mMixCurrent == 0.0 && target == 0.0 && !mDelay.HoldsLoop()) {
    // Exactly what a silent delay mixed in at gain 0 gives.
    mDelayResting = true;
    return {static_cast<float>(dryLeft), static_cast<float>(dryRight)};
  }
  if (mDelayResting) {
    // What the lines held when the delay came to rest is long out of date: start empty.
    mDelay.Reset();
    mDelayResting = false;
  }
  const DelayFrame wet = mDelay.Process(dryLeft, dryRight);
  AdvanceMix(target);
  return {static_cast<float>(wet.left * mWetGain + dryLeft * mDryGain),
          static_cast<float>(wet.right * mWetGain + dryRight * mDryGain)};
}

void FXSection::Process(float* left, float* right, int n) {
  for (int i = 0; i < n; ++i) {
    const FXFrame frame = DelayAndMix(left[i], right[i]);
    left[i] = frame.left;
    right[i] = frame.right;
  }
  mReverb.Process(left, right, n);
}

} // namespace orvelle
