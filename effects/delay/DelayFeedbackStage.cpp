#include "effects/delay/DelayFeedbackStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvelle {

void DelayFeedbackStage::SetSampleRate(double sampleRate) {
  mSampleRate = std::max(1.0, sampleRate);
  UpdateCoefficients();
}

void DelayFeedbackStage::SetCutoffs(double lowPassHz, double highPassHz) {
  if (lowPassHz == mLowPassHz && highPassHz == mHighPassHz) return;
  mLowPassHz = lowPassHz;
  mHighPassHz = highPassHz;
  UpdateCoefficients();
}

void DelayFeedbackStage::ClearState() {
  mFeedbackState = {};
  mOutputState = {};
}

void DelayFeedbackStage::UpdateCoefficients() {
  const double fs = std::max(1.0, mSampleRate);
  const double fmax = std::max(1.0, 0.495 * fs);
  const double k = 1.0 / (2.0 * kResonance + 0.5);
  auto design = [&](double cutoff, SectionCoefficients& c) {
    const double g = std::tan(std::numbers::pi * std::clamp(cutoff, 1.0, fmax) / fs);
    c.mK = k;
    c.mA1 = 1.0 / (1.0 + g * (g + k));
    c.mA2 = g * c.mA1;
    c.mA3 = g * c.mA2;
  };
  design(mLowPassHz, mLowPass);
  design(mHighPassHz, mHighPass);
}

double DelayFeedbackStage::Filter(double x, FilterState& s) const {
  const SectionCoefficients& lp = mLowPass;
  double w3 = x - s.mLowIc2;
  double w1 = lp.mA1 * s.mLowIc1 + lp.mA2 * w3;
  double w2 = s.mLowIc2 + lp.mA2 * s.mLowIc1 + lp.mA3 * w3;
  s.mLowIc1 = 2.0 * w1 - s.mLowIc1;
  s.mLowIc2 = 2.0 * w2 - s.mLowIc2;
  const double u = w2 * lp.mK;

  const SectionCoefficients& hp = mHighPass;
  w3 = u - s.mHighIc2;
  w1 = hp.mA1 * s.mHighIc1 + hp.mA2 * w3;
  w2 = s.mHighIc2 + hp.mA2 * s.mHighIc1 + hp.mA3 * w3;
  s.mHighIc1 = 2.0 * w1 - s.mHighIc1;
  s.mHighIc2 = 2.0 * w2 - s.mHighIc2;
  return u - hp.mK * w1 - w2;
}

double DelayFeedbackStage::GuardNonFinite(double x) {
  if (std::isfinite(x)) return x;
  ClearState();
  return 0.0;
}

double DelayFeedbackStage::FeedbackPath(double x) {
  const double f = mFilterOn ? Filter(x, mFeedbackState) : x;
  return GuardNonFinite(f * mFeedbackGain);
}

double DelayFeedbackStage::ShapeOutput(double x) {
  if (mFilterOn) x = Filter(x, mOutputState);
  if (mDrive > 0.001) x = std::tanh((15.0 * mDrive + 1.0) * x);
  return GuardNonFinite(x);
}

} // namespace orvelle
