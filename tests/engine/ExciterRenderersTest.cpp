// The five exciter renderers, block by block as the engine calls them: impulse, pluck lag,
// particle trains, flow and noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/EngineTables.h"
#include "engine/exciters/ExciterRenderers.h"

namespace orvelle::test {
namespace {

constexpr uint8_t kTrigger = kExciterTrigger | kExciterGateHeld;

struct Pulse {
  long frame;
  float value;
};

// Runs a renderer over blocks of n samples, the first with firstFlags and the rest with
// laterFlags, and returns the whole output.
std::vector<float> RenderBlocks(ExciterRenderer render, ExciterState& state, int blocks, uint8_t firstFlags,
                                uint8_t laterFlags, int n = kEngineBlockSize) {
  std::vector<float> out(static_cast<size_t>(blocks * n));
  for (int b = 0; b < blocks; ++b) {
    render(state, b == 0 ? firstFlags : laterFlags, out.data() + b * n, n);
  }
  return out;
}

std::vector<Pulse> NonZero(const std::vector<float>& x) {
  std::vector<Pulse> pulses;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] != 0.0f) {
      pulses.push_back({static_cast<long>(i), x[i]});
    }
  }
  return pulses;
}

// The strike level falls as the timbre (Friction knob x 0.7 + 0.3) rises.
struct TimbreRow {
  float timbre;
  float level;
};
constexpr TimbreRow kTimbres[] = {{0.3125f, 0.6532829f}, {0.5f, 0.5023562f}, {1.0f, 0.009337055f}};

TEST(ExciterRenderers, MalletIsOneImpulsePerNote) {
  for (const TimbreRow& row : kTimbres) {
    for (int n : {24, 7}) {
      SCOPED_TRACE(testing::Message() << "timbre " << row.timbre << ", block " << n);
      ExciterState state;
      state.mTimbre = row.timbre;
      state.mParameter = 0.7f; // no effect on the sound
      const std::vector<Pulse> pulses = NonZero(RenderBlocks(RenderMallet, state, 40, kTrigger, kExciterGateHeld, n));
      ASSERT_EQ(pulses.size(), 1u);
      EXPECT_EQ(pulses[0].frame, 0);
      EXPECT_NEAR(pulses[0].value, row.level, 1e-5f);
    }
  }
}

TEST(ExciterRenderers, PlectrumPullsThenReleasesAfterItsDelay) {
  struct Row {
    float parameter;
    long lag; // samples from the pre-pulse to the main pulse
  };
  const Row rows[] = {{0.0f, 63}, {0.5f, 1087}, {1.0f, 4159}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "parameter " << row.parameter);
    ExciterState state;
    state.mTimbre = 0.5f;
    state.mParameter = row.parameter;
    const std::vector<Pulse> pulses = NonZero(RenderBlocks(RenderPlectrum, state, 200, kTrigger, kExciterGateHeld));
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].frame, 0);
    EXPECT_NEAR(pulses[0].value, -0.05f * 0.5023562f, 1e-6f);
    EXPECT_EQ(pulses[1].frame, row.lag);
    EXPECT_NEAR(pulses[1].value, 0.5023562f, 1e-5f);
  }
}

TEST(ExciterRenderers, PlectrumMainPulseTakesTheLevelOfItsOwnBlock) {
  ExciterState state;
  state.mParameter = 1.0f;
  state.mTimbre = 0.3125f;
  std::vector<float> out(24);
  RenderPlectrum(state, kTrigger, out.data(), 24);
  state.mTimbre = 1.0f; // the Friction knob turned while the plectrum is drawn
  std::vector<Pulse> pulses;
  for (int b = 1; b < 200; ++b) {
    RenderPlectrum(state, kExciterGateHeld, out.data(), 24);
    for (const Pulse& p : NonZero(out)) {
      pulses.push_back({p.frame + 24L * b, p.value});
    }
  }
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].frame, 4159);
  EXPECT_NEAR(pulses[0].value, 0.009337055f, 1e-6f);
}

// Particle heights and gaps: a particle of spacing s is s x level x (1 - (1 - a)^2) high and the
// next one follows int(s x 7200) samples later.
TEST(ExciterRenderers, ParticleTrainFollowsItsSpacingAndAmplitude) {
  struct Row {
    float parameter;
    float decayPerParticle;
  };
  const Row rows[] = {{1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.875f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "parameter " << row.parameter);
    ExciterState state;
    state.mTimbre = 0.5f;
    state.mParameter = row.parameter;
    const std::vector<Pulse> pulses =
        NonZero(RenderBlocks(RenderParticles, state, 4000, kTrigger, kExciterGateHeld)); // 2 s
    ASSERT_GE(pulses.size(), 6u);
    EXPECT_EQ(pulses[0].frame, 0);
    float amplitude = 1.0f;
    for (size_t k = 0; k + 1 < pulses.size(); ++k) {
      SCOPED_TRACE(k);
      const long gap = pulses[k + 1].frame - pulses[k].frame;
      EXPECT_GE(gap, 145); // spacing at least 0.02: 144 silent samples
      const float s = static_cast<float>(gap - 1) / 7200.0f; // the spacing, to 1/7200
      const float expected = (1.0f - (1.0f - amplitude) * (1.0f - amplitude)) * s * 0.5023562f;
      EXPECT_NEAR(pulses[k].value, expected, 0.5023562f / 7200.0f + 1e-6f);
      amplitude *= row.decayPerParticle;
    }
  }
}

TEST(ExciterRenderers, ParticlesWaitWhileTheGateIsOpen) {
  ExciterState state;
  state.mParameter = 1.0f;
  RenderBlocks(RenderParticles, state, 100, kTrigger, kExciterGateHeld);
  const ExciterState before = state;
  const std::vector<float> gap = RenderBlocks(RenderParticles, state, 300, kExciterGateFell, 0);
  EXPECT_TRUE(std::all_of(gap.begin(), gap.end(), [](float x) { return x == 0.0f; }));
  EXPECT_EQ(state.mParticleCountdown, before.mParticleCountdown);
  EXPECT_EQ(state.mSpacing, before.mSpacing);
  EXPECT_EQ(state.mAmplitude, before.mAmplitude);
  // Held again, the train resumes where it stopped: the next particle after the rest of the wait.
  const std::vector<Pulse> resumed =
      NonZero(RenderBlocks(RenderParticles, state, 400, kExciterGateHeld, kExciterGateHeld));
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed[0].frame, before.mParticleCountdown);
}

// A spacing left negative by Flow (the modes share the field) must not stall the train.
TEST(ExciterRenderers, ParticlesAfterFlowStillEmit) {
  ExciterState state;
  state.mParameter = 1.0f;
  RenderBlocks(RenderParticles, state, 1, kTrigger, 0);
  // Flow without a trigger flips the particle spacing until it is negative.
  for (int b = 0; b < 100 && state.mSpacing > 0.0f; ++b) {
    RenderBlocks(RenderFlow, state, 1, kExciterGateHeld, 0);
  }
  ASSERT_LT(state.mSpacing, 0.0f);
  // 300 ms: past the wait of the particle before, at most 1.25 x 150 ms.
  const std::vector<float> out = RenderBlocks(RenderParticles, state, 600, kExciterGateHeld, kExciterGateHeld);
  EXPECT_GE(NonZero(out).size(), 3u);
}

// Flow is a telegraph signal of +-0.5 flipping at 0.125 p^4 + 0.0001 per sample, with p^4 of
// white noise mixed in.
TEST(ExciterRenderers, FlowFlipsAtItsDensity) {
  struct Row {
    float parameter;
    double flipRate;
  };
  const Row rows[] = {{0.0f, 0.0001}, {0.8f, 0.125 * 0.4096 + 0.0001}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "parameter " << row.parameter);
    ExciterState state;
    state.mParameter = row.parameter;
    const std::vector<float> out = RenderBlocks(RenderFlow, state, 20000, kTrigger, kExciterGateHeld);
    long flips = 0;
    for (size_t i = 1; i < out.size(); ++i) {
      flips += (out[i] > 0.0f) != (out[i - 1] > 0.0f);
    }
    const double d = std::pow(row.parameter, 4.0);
    for (float x : out) {
      ASSERT_LE(std::fabs(x), 0.5 * (1.0 - d) + 0.5 * d + 1e-6);
      ASSERT_GE(std::fabs(x), 0.5 * (1.0 - d) - 0.5 * d - 1e-6);
    }
    // Binomial count over 480000 samples: within 5 standard deviations.
    const double expected = row.flipRate * static_cast<double>(out.size());
    EXPECT_NEAR(static_cast<double>(flips), expected, 5.0 * std::sqrt(expected) + 1.0);
  }
}

TEST(ExciterRenderers, NoiseIsUniformWithinHalfAUnit) {
  ExciterState state;
  const std::vector<float> out = RenderBlocks(RenderNoise, state, 4000, kTrigger, 0);
  double sum = 0.0;
  double squares = 0.0;
  for (float x : out) {
    ASSERT_GE(x, -0.5f);
    ASSERT_LE(x, 0.5f);
    sum += x;
    squares += static_cast<double>(x) * x;
  }
  const double n = static_cast<double>(out.size());
  EXPECT_NEAR(sum / n, 0.0, 0.01);
  EXPECT_NEAR(std::sqrt(squares / n), std::sqrt(1.0 / 12.0), 0.005);
}

} // namespace
} // namespace orvelle::test
