#pragma once
// Three-phase stereo ensemble of the "StrSyn Ensemble" model: both channels run through one
// 4096-sample 16-bit line at the start of the engine's shared memory (left in one half, right in
// the other), each read by three taps around 1024 samples back, swept by a slow (about 0.75 Hz)
// and a fast (about 6.6 Hz) sine 120 degrees apart. Audio thread; no allocation.
#include <cstdint>

#include "engine/stringsynth/SharedInt16Line.h"

namespace orvelle {

class StringSynthEnsemble {
public:
  static constexpr int kLineCells = 4096;

  // Binds the line to the first kLineCells cells of memory and zeroes them; write index and
  // phases restart at 0.
  void Init(int16_t* memory);

  // Wet share, 0..1: out = wet x amount + dry x (1 - amount / 2).
  void SetAmount(float amount) { mAmount = amount; }
  // Sweep depth in samples, 0..128.
  void SetDepth(float samples) { mDepth = samples; }

  // Processes n samples of main and aux in place.
  void Process(float* main, float* aux, int n);

private:
  SharedInt16Line<kLineCells> mLine; // left in one half, right in the other
  float mAmount = 0.0f;
  float mDepth = 0.0f;
  float mSlowPhase = 0.0f; // turns
  float mFastPhase = 0.0f;
};

} // namespace orvelle
