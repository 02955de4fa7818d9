/*
 * Reads an LFO's output at its current phase without advancing it, then scales it by depth; an
 * unknown shape gives 0.
 */
#include "core/modulation/ModLFO.h"

#include <cmath>

namespace orvelle {

namespace {

constexpr float kPi = 3.1415927f;

} // namespace

float ModLFO::Value() const {
  const float p = phase;
  float value = 0.0f;
  switch (shape) {
    case kLFOSine: value = std::sin(2.0f * p * kPi); break;
    // Triangle runs from -1 at phase 0 to +1 at 0.5 and back to -1 at 1.
    case kLFOTriangle: value = p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p; break;
    case kLFOSaw: value = 2.0f * p - 1.0f; break;
    case kLFOSquare: value = p < 0.5f ? 1.0f : -1.0f; break;
    case kLFORandom: value = randomValue; break;
    case kLFOSampleHold: value = randomTarget; break;
    default: break;
  }
  return value * depth;
}

} // namespace orvelle
