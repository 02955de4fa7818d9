#pragma once
// The working LFO of one modulation slot. Rate, shape, depth and retrigger are written by
// slot loads (UI thread, or audio thread during a preset) and by tempo changes; the running
// state belongs to the audio thread.
#include <cstdint>

#include "core/modulation/ModTypes.h"
#include "core/modulation/RelaxedValue.h"

namespace orvelle {

struct ModLFO {
  // Advances the phase by one frame and returns the shape value times depth, -1..1.
  // Audio thread; no allocation, no lock.
  float Tick();

  float sampleRate = 48000.0f;
  RelaxedValue<float> rate{1.0f};  // Hz, 0.001..50
  RelaxedValue<int32_t> shape{kLFOSine};
  RelaxedValue<float> depth{1.0f};
  RelaxedValue<bool> retrigger{false};
  float phase = 0.0f;         // 0 <= phase < 1 after every tick
  float randomValue = 0.0f;   // smoothed output of the Random shape
  float randomTarget = 0.0f;  // drawn at each wrap; S&H output and Random's goal
};

} // namespace orvelle
