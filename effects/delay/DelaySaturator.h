#pragma once
// The delay's input stage: a 4:1 compressor above 0.5 with a 5 ms attack and 50 ms release,
// followed by tanh, so the lines only ever receive soft-clipped input. One envelope serves both
// channels.

namespace orvelle {

class DelaySaturator {
public:
  // Audio stopped: coefficients for the rate, envelope 0.
  void Init(double sampleRate);
  void Reset() { mEnvelope = 0.0; }

  // x must be finite (the delay replaces a non-finite input first).
  double Process(double x);

private:
  static constexpr double kThreshold = 0.5;
  static constexpr double kRatio = 4.0;

  double mAttack = 0.0;
  double mRelease = 0.0;
  double mEnvelope = 0.0;
};

} // namespace orvelle
