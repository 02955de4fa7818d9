#include "effects/FXSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "params/ParamTypes.h"
#include "effects/delay/ParameterClamp.h"

namespace orvelle {

namespace {
constexpr double kMinTimeMs = 1.0;
constexpr double kMaxTimeMs = 2000.0;
constexpr float kMinTempoBpm = 20.0f;
constexpr double kMixSmoothingSeconds = 0.02;

// One side's delay time in ms: the stored time, or with sync the length of the division that
// the stored time picks at the tempo.
double SideTimeMs(double storedMs, bool sync, float tempo) {
  if (!sync) return ClampParameter(storedMs, kMinTimeMs, kMaxTimeMs);
  const float beatMs = 60000.0f / std::max(tempo, kMinTempoBpm);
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
  ResetDelay();
  mReverb.Init(sampleRate);
}

void FXSection::ResetDelay() {
  mTimesDirty.store(false, std::memory_order_relaxed);
  UpdateDelayTimes();
  mDelay.Reset();
}

void FXSection::SetDelayTimeL(double ms) {
  mTimeL.store(ClampParameter(ms, kMinTimeMs, kMaxTimeMs), std::memory_order_relaxed);
  mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::SetDelayTimeR(double ms) {
  mTimeR.store(ClampParameter(ms, kMinTimeMs, kMaxTimeMs), std::memory_order_relaxed);
  mTimesDirty.store(true, std::memory_order_release);
}

void FXSection::SetDelayFeedback(double percent) {
  const double x = ClampParameter(percent / 100.0, 0.0, 1.1);
  const double a = std::clamp(x / 1.25, 0.0, 1.0);
  mDelay.SetFeedbackGain(a * a * 1.25);
}

void FXSection::SetDelayTone(double value) {
  const double t = ClampParameter(value, -100.0, 100.0) / 100.0;
  const double lowPassHz = t <= 0.0 ? (t + 1.0) * 19200.0 + 800.0 : 20000.0;
  const double highPassHz = t <= 0.0 ? 20.0 : t * 1980.0 + 20.0;
  mDelay.SetFilterCutoffs(std::max(0.0, lowPassHz), std::max(0.0, highPassHz));
}

void FXSection::SetDelayMix(double percent) {
  mMixTarget.store(ClampParameter(percent / 100.0, 0.0, 1.0), std::memory_order_relaxed);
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

FXFrame FXSection::ProcessSample(double dryLeft, double dryRight) {
  ApplyPendingTimes();
  const DelayFrame wet = mDelay.Process(dryLeft, dryRight);
  const double target = mMixTarget.load(std::memory_order_relaxed);
  mMixCurrent = mMixCoefficient * mMixCurrent + (1.0 - mMixCoefficient) * target;
  const double angle = mMixCurrent * std::numbers::pi * 0.5;
  const double wetGain = std::sin(angle);
  const double dryGain = std::cos(angle);
  FXFrame out{static_cast<float>(wet.left * wetGain + dryLeft * dryGain),
              static_cast<float>(wet.right * wetGain + dryRight * dryGain)};
  mReverb.Process(out.left, out.right);
  return out;
}

} // namespace orvelle
