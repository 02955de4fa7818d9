#pragma once
// Feedback gain, tone filter (low-pass then high-pass state-variable sections) and output drive
// of one delay path. The feedback path and the output path filter with separate states.
// The per-frame paths are inline: the delay runs them up to four times a frame.
#include <cmath>

#include "effects/delay/SoftBound.h"

namespace orvelle {

class DelayFeedbackStage {
public:
  // Audio stopped (delay Init): max(1, sampleRate), coefficients recomputed.
  void SetSampleRate(double sampleRate);
  void SetFilterOn(bool on) { mFilterOn = on; }

  // Audio thread (the delay applies its pending settings) or audio stopped.
  void SetFeedbackGain(double gain) { mFeedbackGain = gain; }
  void SetDrive(double drive) { mDrive = drive; }
  // Recomputes the coefficients only when a cutoff changed.
  void SetCutoffs(double lowPassHz, double highPassHz);

  // The eight filter states 0.
  void ClearState();

  // What a line's read contributes to the line's input: filtered when the filter is on, bounded
  // to full scale, times the feedback gain, non-finite → 0 with the states cleared.
  double FeedbackPath(double x);

  // What a line's read contributes to the delay output: filtered when the filter is on, bounded
  // to full scale, driven through tanh when the drive is above 0.001, non-finite → 0 with the
  // states cleared.
  double ShapeOutput(double x);

  // The bound on the filtered read, in both paths. The filter's pass band doubles the read, so
  // above about 79 % feedback the loop gain passes 1 and the sound grows until a bound stops it;
  // a bound on the line alone let the filter's gain and overshoot carry the oscillation to eight
  // times full scale. Bounding the filtered read that both paths share keeps the output within
  // full scale however high the feedback, and the oscillation settles just below it. Echoes
  // under the knee keep the feedback law exactly.
  static constexpr double kOutputKnee = 0.8;
  static constexpr double kOutputCeiling = 1.0;

private:
  struct FilterState {
    double mLowIc1 = 0.0, mLowIc2 = 0.0, mHighIc1 = 0.0, mHighIc2 = 0.0;
  };
  struct SectionCoefficients {
    double mA1 = 0.0, mA2 = 0.0, mA3 = 0.0, mK = 2.0;
  };

  void UpdateCoefficients();
  double Filter(double x, FilterState& s) const;
  double GuardNonFinite(double x);

  // k = 1 / (2 × resonance + 0.5): with no resonance the low-pass output is scaled by 2, so the
  // pass band of the feedback path has twice the feedback gain.
  static constexpr double kResonance = 0.0;

  double mSampleRate = 48000.0;
  bool mFilterOn = false;
  double mFeedbackGain = 0.3;
  double mDrive = 0.0;
  double mLowPassHz = 20000.0;
  double mHighPassHz = 20.0;
  SectionCoefficients mLowPass;
  SectionCoefficients mHighPass;
  FilterState mFeedbackState;
  FilterState mOutputState;
};

inline double DelayFeedbackStage::Filter(double x, FilterState& s) const {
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

inline double DelayFeedbackStage::GuardNonFinite(double x) {
  if (std::isfinite(x)) return x;
  ClearState();
  return 0.0;
}

inline double DelayFeedbackStage::FeedbackPath(double x) {
  const double f = mFilterOn ? Filter(x, mFeedbackState) : x;
  return GuardNonFinite(SoftBound(f, kOutputKnee, kOutputCeiling) * mFeedbackGain);
}

inline double DelayFeedbackStage::ShapeOutput(double x) {
  if (mFilterOn) x = Filter(x, mOutputState);
  x = SoftBound(x, kOutputKnee, kOutputCeiling);
  if (mDrive > 0.001) x = std::tanh((15.0 * mDrive + 1.0) * x);
  return GuardNonFinite(x);
}

} // namespace orvelle
