#pragma once
// One band-limited oscillator of a string-synth voice: a square and a saw whose edges carry
// polynomial corrections (one sample late), mixed by two weights. The fundamental plays the
// square through a one-pole low-pass (rounded toward a triangle); the octave and double-octave
// overtones play it high-passed (a thin pulse). Audio thread; no allocation.
#include <cstdint>

namespace orvelle {

struct PolyBlepOscillator {
  // Above this frequency (cycles per sample) the square's weight fades out, reaching 0 at
  // kSilentFrequency; from kSilentFrequency on the oscillator is silent and keeps its state.
  static constexpr float kFadeFrequency = 0.17f;
  static constexpr float kSilentFrequency = 0.25f;

  // The fundamental: adds n samples of weight 1 x filtered square + weight 2 x saw to out. The
  // increment and both weights glide from their stored values to f, b and c over the block.
  void Render(float f, float b, float c, float* out, int n);

  // An overtone: adds n samples of weight 1 x high-passed square + weight 2 x saw to out. The
  // increment is f throughout (the stored increment is neither read nor changed); the weights
  // glide as in Render.
  void RenderOvertone(float f, float b, float c, float* out, int n);

  uint8_t mSquareHigh = 0;
  float mPhase = 0.0f;      // 0..1
  float mIncrement = 0.01f; // cycles per sample
  float mNextSquare = 0.0f;
  float mNextSaw = 0.0f;
  float mFilter = 0.0f;
  float mWeight1 = 0.0f;    // square
  float mWeight2 = 0.0f;    // saw

private:
  // Advances the phase by increment and gives the corrected square (0..1) and saw (0..1) values
  // of the previous step.
  void Step(float increment, float& square, float& saw);
  // The block loop both shapes share; the overtone holds its increment at f and high-passes
  // the square, the fundamental glides the increment and low-passes it.
  template <bool kOvertone>
  void RenderShape(float f, float b, float c, float* out, int n);
};

} // namespace orvelle
