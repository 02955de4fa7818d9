#include "core/modulation/ModLFO.h"

#include <cmath>

#include "core/modulation/ModRandom.h"

namespace orvelle {

namespace {

constexpr float kMaxModRandom = 32767.0f; // NextModRandom's largest value
constexpr float kPi = 3.1415927f;
// The Random shape moves this share of the way to its target per frame (about 100 frames).
constexpr float kRandomSmoothing = 0.01f;

} // namespace

float ModLFO::Tick() {
  phase += rate / sampleRate;
  if (phase >= 1.0f) {
    phase -= 1.0f;
    // Drawn at every wrap whatever the shape, so switching to S&H finds a fresh target.
    randomTarget = static_cast<float>(NextModRandom()) / kMaxModRandom * 2.0f - 1.0f;
  }
  const float p = phase;
  float value = 0.0f;
  switch (shape) {
    case kLFOSine: value = std::sin(2.0f * p * kPi); break;
    case kLFOTriangle: value = p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p; break;
    case kLFOSaw: value = 2.0f * p - 1.0f; break;
    case kLFOSquare: value = p < 0.5f ? 1.0f : -1.0f; break;
    case kLFORandom:
      randomValue += (randomTarget - randomValue) * kRandomSmoothing;
      value = randomValue;
      break;
    case kLFOSampleHold: value = randomTarget; break;
    default: break;
  }
  return value * depth;
}

} // namespace orvelle
