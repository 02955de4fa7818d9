#pragma once
// Mono-in, stereo-out chorus of the "StrSyn Chorus" model: the mid signal runs through a
// 2048-sample 16-bit line at the start of the engine's shared memory, read by two taps per side
// (around 1200 and 800 samples back) that two slow sine LFOs (about 0.2 and 0.26 Hz) sweep,
// in quadrature between the sides. Audio thread; no allocation.
#include <cstdint>

#include "engine/stringsynth/SharedInt16Line.h"

namespace orvelle {

class StringSynthChorus {
public:
  static constexpr int kLineCells = 2048;

  // Binds the line to the first kLineCells cells of memory and zeroes them; write index and
  // phases restart at 0.
  void Init(int16_t* memory);

  // Wet share, 0..1: out = wet x amount + dry x (1 - amount / 2).
  void SetAmount(float amount) { mAmount = amount; }
  // Sweep depth in samples, 0..249.6.
  void SetDepth(float samples) { mDepth = samples; }

  // Processes n samples of main and aux in place.
  void Process(float* main, float* aux, int n);

private:
  // The line's sample written delay (>= 0) samples ago, interpolated linearly.
  float Tap(float delay) const;

  SharedInt16Line<kLineCells> mLine;
  float mAmount = 0.0f;
  float mDepth = 0.0f;
  float mPhase1 = 0.0f; // turns
  float mPhase2 = 0.0f;
};

} // namespace orvelle
