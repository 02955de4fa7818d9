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
    c.k = k;
    c.a1 = 1.0 / (1.0 + g * (g + k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
  };
  design(mLowPassHz, mLowPass);
  design(mHighPassHz, mHighPass);
}

double DelayFeedbackStage::Filter(double x, FilterState& s) const {
  const SectionCoefficients& lp = mLowPass;
  double w3 = x - s.lowIc2;
  double w1 = lp.a1 * s.lowIc1 + lp.a2 * w3;
  double w2 = s.lowIc2 + lp.a2 * s.lowIc1 + lp.a3 * w3;
  s.lowIc1 = 2.0 * w1 - s.lowIc1;
  s.lowIc2 = 2.0 * w2 - s.lowIc2;
  const double u = w2 * lp.k;

  const SectionCoefficients& hp = mHighPass;
  w3 = u - s.highIc2;
  w1 = hp.a1 * s.highIc1 + hp.a2 * w3;
  w2 = s.highIc2 + hp.a2 * s.highIc1 + hp.a3 * w3;
  s.highIc1 = 2.0 * w1 - s.highIc1;
  s.highIc2 = 2.0 * w2 - s.highIc2;
  return u - hp.k * w1 - w2;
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
