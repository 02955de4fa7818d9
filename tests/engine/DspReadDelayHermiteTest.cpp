// The Hermite read of the 2048-sample string ring: exact cells, polynomial exactness, clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dsp/ReadDelayHermite.h"

namespace orvelle {
namespace {

TEST(ReadDelayHermite, IntegerDelayReadsItsCellAcrossTheWrap) {
  auto ring = std::make_unique<DelayRing>();
  for (unsigned i = 0; i < kDelayRingSize; ++i) {
    ring->mSamples[i] = std::sin(0.37f * static_cast<float>(i)) + 0.001f * static_cast<float>(i);
  }
  for (unsigned writeIndex : {0u, 5u, 2040u, 2047u}) {
    ring->mWriteIndex = writeIndex;
    for (unsigned d = 0; d < kDelayRingSize; ++d) {
      ASSERT_EQ(ReadDelayHermite(*ring, static_cast<float>(d)), ring->mSamples[(writeIndex + d) & kDelayRingMask])
          << "write index " << writeIndex << " delay " << d;
    }
  }
}

TEST(ReadDelayHermite, ReproducesQuadraticsBetweenCells) {
  // Delay d reads the sample written d writes ago (delay 0 is the cell written next), so the ring
  // is filled oldest first with the polynomial of each sample's age.
  struct Row {
    const char* label;
    double c0, c1, c2;
  } rows[] = {
      {"constant", 0.75, 0.0, 0.0},
      {"ramp", -0.4, 0.01, 0.0},
      {"parabola", 0.2, -0.03, 0.0004},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto ring = std::make_unique<DelayRing>();
    ring->mWriteIndex = 30; // the reads below cross the end of the array
    constexpr int kAges = 100;
    for (int age = kAges; age >= 1; --age) {
      ring->Write(static_cast<float>(row.c0 + row.c1 * age + row.c2 * age * age));
    }
    for (double delay = 2.0; delay < kAges - 2; delay += 0.37) {
      const double expected = row.c0 + row.c1 * delay + row.c2 * delay * delay;
      ASSERT_NEAR(ReadDelayHermite(*ring, static_cast<float>(delay)), expected, 2e-5) << "delay " << delay;
    }
  }
}

TEST(ReadDelayHermite, OutOfRangeDelaysStayInTheRing) {
  auto ring = std::make_unique<DelayRing>();
  for (unsigned i = 0; i < kDelayRingSize; ++i) {
    ring->mSamples[i] = static_cast<float>(i);
  }
  ring->mWriteIndex = 100;
  struct Row {
    const char* label;
    float delay;
    float expected;
  } rows[] = {
      {"NaN reads delay zero", NAN, 100.0f},
      {"negative reads delay zero", -3.5f, 100.0f},
      {"beyond the ring reads delay 2047", 1e9f, ring->mSamples[(100 + 2047) & kDelayRingMask]},
      {"infinity reads delay 2047", INFINITY, ring->mSamples[(100 + 2047) & kDelayRingMask]},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ReadDelayHermite(*ring, row.delay), row.expected);
  }
}

} // namespace
} // namespace orvelle
