#include "engine/exciters/ExciterRenderers.h"

#include <algorithm>

#include "dsp/EngineTables.h"
#include "dsp/SharedRandom.h"

namespace orvelle {

namespace {

constexpr float kParticleSecondsPerSpacing = 0.15f; // a spacing of 1 is 150 ms at 48 kHz
constexpr float kMinParticleSpacing = 0.02f;
constexpr uint32_t kLengthenAbove = 0xB3333300u; // 0.7 * 2^32: about 30 % of particles lengthen
constexpr uint32_t kShortenBelow = 0x4CCCCD00u;  // 0.3 * 2^32 of the rest shorten

void WriteSilence(float* out, int n) { std::fill(out, out + n, 0.0f); }

// The strike level of the block: falls from about 0.667 to 0.0093 as the timbre (0.3..1) rises.
float StrikeLevel(const ExciterState& state) {
  const int i = static_cast<int>(std::clamp(state.mTimbre, 0.0f, 1.0f) * 256.0f);
  return kStrikeLevels[static_cast<size_t>(i)];
}

} // namespace

void RenderMallet(ExciterState& state, uint8_t flags, float* out, int n) {
  WriteSilence(out, n);
  if (flags & kExciterTrigger) {
    out[0] = StrikeLevel(state);
  }
}

void RenderPlectrum(ExciterState& state, uint8_t flags, float* out, int n) {
  const float level = StrikeLevel(state);
  float pending = 0.0f;
  if (flags & kExciterTrigger) {
    pending = -0.05f * level; // the small pre-pulse of the string catching the plectrum
    const float p = std::clamp(state.mParameter, 0.0f, 1.0f);
    state.mPluckCountdown = static_cast<int>(4096.0f * p * p) + 64;
  }
  for (int i = 0; i < n; ++i) {
    if (state.mPluckCountdown > 0) {
      if (--state.mPluckCountdown == 0) {
        pending = level;
      }
    }
    out[i] = pending;
    pending = 0.0f;
  }
}

void RenderParticles(ExciterState& state, uint8_t flags, float* out, int n) {
  if (flags & kExciterTrigger) {
    const float u = SharedRandom::NextUniform();
    state.mParticleCountdown = 0;
    state.mAmplitude = 1.0f;
    state.mSpacing = 1.0f - 0.6f * u * u;
  }
  WriteSilence(out, n);
  if (!(flags & kExciterGateHeld)) {
    return; // the train waits, frozen, until a key is held again
  }
  const float level = StrikeLevel(state);
  const float q = 1.0f - std::clamp(state.mParameter, 0.0f, 1.0f);
  const float decay = 1.0f - 0.5f * q * q;
  for (int i = 0; i < n; ++i) {
    if (state.mParticleCountdown > 0) {
      --state.mParticleCountdown;
      continue;
    }
    const float u1 = SharedRandom::NextUniform();
    const float e = 0.5f * u1 * u1 + 1.05f;
    float s = state.mSpacing;
    if (SharedRandom::Next() > kLengthenAbove) {
      s *= e;
      if (s >= state.mAmplitude + 0.25f) {
        s = state.mAmplitude + 0.25f;
      }
    } else if (SharedRandom::Next() < kShortenBelow) {
      s /= e;
      if (s <= kMinParticleSpacing) {
        s = kMinParticleSpacing;
      }
    }
    state.mSpacing = s;
    // Flow shares the spacing field and may leave it negative: such a spacing waits no samples.
    state.mParticleCountdown = static_cast<int>(std::max(0.0f, s * kParticleSecondsPerSpacing * 48000.0f));
    const float a = state.mAmplitude;
    out[i] = (1.0f - (1.0f - a) * (1.0f - a)) * s * level;
    state.mAmplitude = a * decay;
  }
}

void RenderFlow(ExciterState& state, uint8_t flags, float* out, int n) {
  const float p = std::clamp(state.mParameter, 0.0f, 1.0f);
  const float d = p * p * p * p;
  const float threshold = 0.125f * d + 0.0001f;
  if (flags & kExciterTrigger) {
    state.mSpacing = 0.5f;
  }
  float s = state.mSpacing;
  for (int i = 0; i < n; ++i) {
    const float u = SharedRandom::NextUniform();
    if (threshold > u) {
      s = -s;
    }
    out[i] = (u - 0.5f - s) * d + s;
  }
  state.mSpacing = s;
}

void RenderNoise(ExciterState&, uint8_t, float* out, int n) {
  for (int i = 0; i < n; ++i) {
    out[i] = SharedRandom::NextUniform() - 0.5f;
  }
}

} // namespace orvelle
