#pragma once
// The working ADSR envelope of one modulation slot. The times and sustain are written by slot
// loads; stage and level belong to the audio thread.
#include <cstdint>

#include "core/modulation/ModTypes.h"
#include "core/modulation/RelaxedValue.h"

namespace orvelle {

struct ModEnvelope {
  // Advances one frame and returns the level, 0..1. Audio thread; no allocation, no lock.
  float Tick();

  float sampleRate = 48000.0f;
  int32_t stage = kEnvIdle;  // EEnvStage
  float level = 0.0f;
  RelaxedValue<float> attack{0.01f};   // seconds, >= 0.001
  RelaxedValue<float> decay{0.3f};     // seconds, >= 0.001
  RelaxedValue<float> sustain{0.6f};   // 0..1
  RelaxedValue<float> release{0.25f};  // seconds, >= 0.001
};

} // namespace orvelle
