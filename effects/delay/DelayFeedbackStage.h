#pragma once
// Feedback gain, tone filter (low-pass then high-pass state-variable sections) and output drive
// of one delay path. The feedback path and the output path filter with separate states.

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

  // What a line's read contributes to the line's input: filtered when the filter is on, times
  // the feedback gain, non-finite → 0 with the states cleared.
  double FeedbackPath(double x);

  // What a line's read contributes to the delay output: filtered when the filter is on, driven
  // through tanh when the drive is above 0.001, non-finite → 0 with the states cleared.
  double ShapeOutput(double x);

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

} // namespace orvelle
