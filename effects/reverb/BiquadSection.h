#pragma once
// The second-order sections of the Misty network: output high- and low-pass, and the shelves
// that set how fast low and high bands decay in the feedback loop.
namespace orvelle {

enum EBiquadType : int {
  kBiquadHighPass = 0,
  kBiquadLowPass,
  kBiquadHighShelf,
  kBiquadLowShelf,
};

struct BiquadSection {
  // Coefficients normalised so that a0 = 1; pass-through by default.
  float mA1 = 0.0f;
  float mA2 = 0.0f;
  float mB0 = 1.0f;
  float mB1 = 0.0f;
  float mB2 = 0.0f;
  // The two previous inputs and outputs.
  float mX1 = 0.0f;
  float mX2 = 0.0f;
  float mY1 = 0.0f;
  float mY2 = 0.0f;

  float Process(float x) {
    const float y = mB0 * x + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = y;
    return y;
  }

  void ClearState() { mX1 = mX2 = mY1 = mY2 = 0.0f; }

  // Takes another section's coefficients and keeps its own state.
  void CopyCoefficients(const BiquadSection& from) {
    mA1 = from.mA1;
    mA2 = from.mA2;
    mB0 = from.mB0;
    mB1 = from.mB1;
    mB2 = from.mB2;
  }
};

// Designs a section by the audio-EQ cookbook formulas at angular frequency w (radians per sample,
// 0 < w < pi) with alpha = sin(w) x qFactor (1 gives a non-resonant high- or low-pass) and, for
// the shelves, a gain of shelfA^2 at the shelved end. Audio thread, once per block.
void DesignBiquad(BiquadSection& section, EBiquadType type, double w, double qFactor, double shelfA);

} // namespace orvelle
