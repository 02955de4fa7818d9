#pragma once
// The second-order sections of the Misty network: output high- and low-pass, and the shelves
// that set how fast low and high bands decay in the feedback loop.
#include <array>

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
};

// N sections that share one set of coefficients, each with its own state, stepped together (the
// shelves of the eight feedback channels, the output filters of the two sides). Lane k computes
// exactly what a BiquadSection with these coefficients and lane k's state would.
template <int N> struct BiquadBank {
  using Lanes = std::array<float, N>;

  float mA1 = 0.0f;
  float mA2 = 0.0f;
  float mB0 = 1.0f;
  float mB1 = 0.0f;
  float mB2 = 0.0f;
  Lanes mX1{};
  Lanes mX2{};
  Lanes mY1{};
  Lanes mY2{};

  // In place, one frame of every lane.
  void Process(Lanes& x) {
    // Whole-array steps on local copies: nothing aliases, so the lanes run side by side.
    const Lanes in = x;
    Lanes y;
    for (int k = 0; k < N; ++k) {
      y[k] = mB0 * in[k] + mB1 * mX1[k] + mB2 * mX2[k] - mA1 * mY1[k] - mA2 * mY2[k];
    }
    mX2 = mX1;
    mX1 = in;
    mY2 = mY1;
    mY1 = y;
    x = y;
  }

  void ClearState() { mX1 = mX2 = mY1 = mY2 = Lanes{}; }

  // Takes a designed section's coefficients and keeps the lanes' states.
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
