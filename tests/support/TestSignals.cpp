/*
 * Builds test inputs as float vectors. The stereo helpers reuse the mono ones or fill a silent
 * pair.
 */
#include "tests/support/TestSignals.h"

#include <cmath>
#include <numbers>

namespace orvelle::test {

std::vector<float> MonoImpulse(size_t frames, size_t at, float level) {
  std::vector<float> x(frames, 0.0f);
  // at must be less than frames.
  x[at] = level;
  return x;
}

std::vector<float> MonoSine(size_t frames, double hz, double sampleRate, float level) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) {
    // The phase is computed afresh from i on every sample, so no rounding builds up over long
    // signals.
    x[i] = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / sampleRate));
  }
  return x;
}

Stereo Silence(size_t frames) { return {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)}; }

Stereo Impulse(size_t frames, size_t at, float level) {
  return {MonoImpulse(frames, at, level), MonoImpulse(frames, at, level)};
}

Stereo Noise(size_t frames, float level, uint32_t seed) {
  Stereo s = Silence(frames);
  for (size_t i = 0; i < frames; ++i) {
    // A linear congruential step. The top 24 bits, scaled by 2^-23, span 0 to just under 2, and
    // subtracting 1 centres them; a state of 0 gives -1.
    seed = seed * 1103515245u + 12345u;
    s.left[i] = level * (static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f);
    // Left and right take alternate draws from one sequence, so the two sides differ but repeat
    // for the same seed.
    seed = seed * 1103515245u + 12345u;
    s.right[i] = level * (static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f);
  }
  return s;
}

Stereo Sine(size_t frames, double hz, double sampleRate, float level) {
  const std::vector<float> x = MonoSine(frames, hz, sampleRate, level);
  return {x, x};
}

} // namespace orvelle::test
