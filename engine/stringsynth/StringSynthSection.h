#pragma once
// Placeholder section of the string-synth models 6..11: silent until the section is built.
#include <cstdint>

#include "engine/EngineTypes.h"

namespace orvelle {

class StringSynthSection {
public:
  // Binds the section to the engine's shared effect memory and resets it.
  void Init(int16_t* sharedMemory);
  // Chord groups played, 1, 2 or 4.
  void SetPolyphony(int count);
  // The effect, model - 6.
  void SetFx(int fx);
  // Renders n (1..24) samples into main and aux (written, not added). Audio thread.
  void Process(const PerformanceInput& performance, const ResonatorPatch& patch, const float* in, float* main,
               float* aux, int n);
};

} // namespace orvelle
