#pragma once
// The voice engine's own generator (friction noise, impact burst); reset by the engine's Init.
#include <cstdint>

namespace orvelle {

struct EngineRandom {
  uint32_t mState = 1;

  void Reset() { mState = 1; }

  // A draw in [-1, 1): the top 23 bits of the new state scaled around zero.
  float Next() {
    mState = mState * 1664525u + 1013904223u;
    return static_cast<float>(mState >> 9) * 0x1p-22f - 1.0f;
  }
};

} // namespace orvelle
