#pragma once
// Test inputs: mono lines and stereo pairs of silence, impulses, noise and sines.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvelle::test {

// `level` at frame `at`, silence elsewhere.
std::vector<float> MonoImpulse(size_t frames, size_t at, float level);

// A sine starting at phase 0.
std::vector<float> MonoSine(size_t frames, double hz, double sampleRate, float level);

struct Stereo {
  std::vector<float> left, right;
};

Stereo Silence(size_t frames);

// `level` on both inputs at frame `at`, silence elsewhere.
Stereo Impulse(size_t frames, size_t at = 0, float level = 0.5f);

// Uniform noise in -level..level, a different sequence on each side, the same for one seed.
Stereo Noise(size_t frames, float level, uint32_t seed = 1);

// The same sine on both sides.
Stereo Sine(size_t frames, double hz, double sampleRate, float level);

} // namespace orvelle::test
