#pragma once
// The pluck of the string models: a burst of noise one period long (scaled by the pluck position)
// through a comb tuned to that length, folded by octaves below 255 samples, then a low-pass.
// Audio thread only; no allocation.
#include <cstdint>

#include "dsp/StateVariableFilter.h"

namespace orvelle {

struct PluckExciter {
  static constexpr unsigned kCombSize = 256;

  // Silence: filter at rest, comb cleared, no burst.
  void Reset() { *this = PluckExciter{}; }

  // Starts a pluck at position (0..1) of a string at frequency (cycles per sample), low-passed at
  // 8 times the excitation cutoff. The filter keeps its states.
  void Start(float position, float frequency, float cutoff);

  // Writes n samples.
  void Process(float* out, int n);

  StateVariableFilter mFilter{0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};
  unsigned mWriteIndex = 0; // 0..255, moves downwards
  float mComb[kCombSize] = {};
  uint32_t mBurstCounter = 0; // noise samples still to emit
  float mCombDelay = 0.0f;    // samples, below 255
  float mCombFeedback = 0.0f;
};

} // namespace orvelle
