// The two linear congruential generators: their sequences and the ranges of their draws.
#include <gtest/gtest.h>

#include <cstdint>

#include "dsp/EngineRandom.h"
#include "dsp/SharedRandom.h"

namespace orvelle {
namespace {

uint32_t Step(uint32_t x) { return static_cast<uint32_t>((uint64_t{x} * 1664525u + 1013904223u) & 0xffffffffu); }

TEST(SharedRandom, ContinuesOneSequenceForAllUsers) {
  uint32_t expected = SharedRandom::State();
  for (int i = 0; i < 1000; ++i) {
    expected = Step(expected);
    ASSERT_EQ(SharedRandom::Next(), expected);
  }
  for (int i = 0; i < 1000; ++i) {
    expected = Step(expected);
    const float u = SharedRandom::NextUniform();
    ASSERT_EQ(u, static_cast<float>(expected) * 0x1p-32f);
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
}

TEST(EngineRandom, StartsAtOneAndDrawsInMinusOneToOne) {
  EngineRandom random;
  random.Next();
  random.Next();
  random.Reset();
  uint32_t state = 1;
  double sum = 0.0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    state = Step(state);
    const float w = random.Next();
    ASSERT_EQ(w, static_cast<float>(state >> 9) / 4194304.0f - 1.0f);
    ASSERT_GE(w, -1.0f);
    ASSERT_LT(w, 1.0f);
    sum += w;
  }
  // A uniform draw's mean over 10^5 samples lies within about 0.0018 (one standard error) of 0.
  EXPECT_NEAR(sum / kDraws, 0.0, 0.01);
  EXPECT_FLOAT_EQ(EngineRandom{}.Next(), static_cast<float>(Step(1) >> 9) / 4194304.0f - 1.0f);
}

} // namespace
} // namespace orvelle
