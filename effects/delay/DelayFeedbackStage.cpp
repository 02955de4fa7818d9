/*
 * Turns the sample rate and the two tone cutoffs into the coefficients of the inline Filter's
 * low-pass and high-pass sections. The coefficients are rebuilt whenever the rate is set or a
 * cutoff changes.
 */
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
    // Clamping to 1 Hz..0.495 × rate keeps tan below its pole. At 48 kHz a 20 kHz cutoff gives g =
    // tan(pi × 20000 / 48000) ≈ 3.73.
    const double g = std::tan(std::numbers::pi * std::clamp(cutoff, 1.0, fmax) / fs);
    c.mK = k;
    c.mA1 = 1.0 / (1.0 + g * (g + k));
    c.mA2 = g * c.mA1;
    c.mA3 = g * c.mA2;
  };
  design(mLowPassHz, mLowPass);
  design(mHighPassHz, mHighPass);
}

} // namespace orvelle
