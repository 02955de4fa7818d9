#include "effects/reverb/BiquadSection.h"
#include "effects/reverb/MultiChannelDelayLine.h"
#include "effects/reverb/MersenneTwister32.h"

#include "tests/support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvelle::test {
namespace {

TEST(MersenneTwister32, GivesTheStandardSequence) {
  // The 10000th draw after seeding with 5489 is the generator's published check value.
  MersenneTwister32 random(5489u);
  uint32_t x = 0;
  for (int i = 0; i < 10000; ++i) {
    x = random.Next();
  }
  EXPECT_EQ(x, 4123659995u);
  EXPECT_EQ(MersenneTwister32(5489u).Next(), 3499211612u);
}

TEST(MersenneTwister32, BoundedDrawsStayInRangeAndCoverItEvenly) {
  for (uint32_t bound : {1u, 2u, 3u, 7u, 8u}) {
    SCOPED_TRACE(bound);
    MersenneTwister32 random(0x6DD09EE5u);
    std::vector<int> counts(bound, 0);
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
      const uint32_t j = random.NextBelow(bound);
      ASSERT_LT(j, bound);
      ++counts[j];
    }
    for (int count : counts) {
      EXPECT_NEAR(count, kDraws / static_cast<double>(bound), 0.05 * kDraws / bound);
    }
  }
}

// A line long enough for 400-frame delays, with channel k reporting through its taps.
struct Line {
  MultiChannelDelayLine line;
  Line() { line.Allocate(400.0, 1.0); }

  // Feeds `frames` frames of `value(t)` into every channel and returns what each channel reads.
  template <typename F>
  std::vector<MultiChannelDelayLine::Frame> Run(int frames, F value) {
    std::vector<MultiChannelDelayLine::Frame> out;
    for (int t = 0; t < frames; ++t) {
      MultiChannelDelayLine::Frame x;
      x.fill(value(t));
      line.Advance();
      line.Write(x);
      out.push_back(line.Read());
    }
    return out;
  }

  // Frames from an impulse written at t = 0 to its arrival on each channel.
  std::array<int, 8> Delays() {
    line.Clear();
    const auto out = Run(600, [](int t) { return t == 0 ? 1.0f : 0.0f; });
    std::array<int, 8> delays;
    delays.fill(-1);
    for (int k = 0; k < 8; ++k) {
      for (int t = 0; t < static_cast<int>(out.size()); ++t) {
        if (out[t][k] != 0.0f) {
          delays[k] = t;
          break;
        }
      }
    }
    return delays;
  }
};

TEST(MultiChannelDelayLine, TapsDelayEachChannelAndWrapAroundTheRing) {
  Line l;
  l.line.SetTaps({0, -1, -2, -7, -100, -250, -399, -33});
  // Run long enough for the position to wrap the ring several times before measuring.
  l.Run(20000, [](int t) { return std::sin(0.01f * t); });
  EXPECT_EQ(l.Delays(), (std::array<int, 8>{0, 1, 2, 7, 100, 250, 399, 33}));
}

TEST(MultiChannelDelayLine, CrossfadedReadsBlendPreviousAndCurrentTaps) {
  Line l;
  l.line.SetTaps({-10, -10, -10, -10, -10, -10, -10, -10});
  l.line.SetTaps({-20, -20, -20, -20, -20, -20, -20, -20});
  l.Run(100, [](int t) { return static_cast<float>(t); });
  // The newest frame holds 99: the previous taps see 89, the current 79.
  for (float p : {0.0f, 0.25f, 1.0f}) {
    SCOPED_TRACE(p);
    const auto x = l.line.ReadCrossfaded(p);
    EXPECT_FLOAT_EQ(x[3], 89.0f + (79.0f - 89.0f) * p);
    const auto m = l.line.ReadModulatedCrossfaded({0.0, 0.5, 2.25}, p);
    // Lagrange reads sit three cells further back, plus the offset.
    EXPECT_NEAR(m[0], 86.0f + (76.0f - 86.0f) * p, 1e-3);
    EXPECT_NEAR(m[1], 85.5f + (75.5f - 85.5f) * p, 1e-3);
    EXPECT_NEAR(m[2], 83.75f + (73.75f - 83.75f) * p, 1e-3);
    EXPECT_FLOAT_EQ(m[5], x[5]);
  }
}

TEST(MultiChannelDelayLine, LagrangeReadFollowsSmoothSignalsBetweenCells) {
  struct Row {
    const char* label;
    double (*signal)(double);
    double tolerance; // float rounding of the cells and the weights
  };
  const Row rows[] = {
      {"constant", [](double) { return 0.75; }, 1e-6},
      {"cubic", [](double t) { return 1e-6 * (t - 300.0) * (t - 310.0) * (t - 290.0); }, 2e-5},
      {"sine at a tenth of the rate", [](double t) { return std::sin(2.0 * std::numbers::pi * 0.1 * t); }, 2e-4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Line l;
    constexpr int kFrames = 300;
    l.Run(kFrames, [&](int t) { return static_cast<float>(row.signal(t)); });
    for (float f : {0.0f, 0.25f, 0.5f, 0.9f}) {
      SCOPED_TRACE(f);
      // Between the cells 3 and 4 frames old: the frame written 3 + f frames before the newest.
      const float read = LagrangeInterpolator8(l.line.LagrangeWeights(), l.line.CellsBack(0, 0), f);
      EXPECT_NEAR(read, row.signal(kFrames - 1 - 3 - f), row.tolerance);
    }
  }
}

TEST(MultiChannelDelayLine, RandomLengthsAreStratifiedShuffledAndRepeatable) {
  struct Row {
    const char* label;
    uint32_t seed;
    double room; // longest length in frames (the line's factor is 1)
    bool shortestZero;
  };
  const Row rows[] = {{"seed A, 300 frames", 0x6DD09EE5u, 300.0, false},
                      {"seed D, 397 frames, shortest made 0", 0x8CDBF7E6u, 397.0, true},
                      {"early seed, 60 frames, shortest made 0", 0x0BDDE171u, 60.0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Line l;
    l.line.SetRandomLengths(DrawRandomLengths(row.seed), row.room, row.shortestZero);
    const std::array<int, 8> delays = l.Delays();
    Line again;
    again.line.SetRandomLengths(DrawRandomLengths(row.seed), row.room, row.shortestZero);
    EXPECT_EQ(again.Delays(), delays);
    EXPECT_FALSE(std::is_sorted(delays.begin(), delays.end())) << "the channels are shuffled";

    // One delay per eighth of the room, all moved down by the shortest when it is made 0.
    std::array<int, 8> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const double eighth = row.room / 8.0;
    const double shift = row.shortestZero ? eighth : 0.0;
    if (row.shortestZero) {
      EXPECT_EQ(sorted[0], 0);
    }
    for (int i = 0; i < 8; ++i) {
      EXPECT_GE(sorted[i], std::floor(i * eighth - shift));
      EXPECT_LT(sorted[i], (i + 1) * eighth);
    }
  }
}

TEST(DesignBiquad, CornersAndShelvesHaveTheirGains) {
  // Steady-state gain measured by running a sine (or DC, or the Nyquist alternation) through.
  constexpr double kRate = 48000.0;
  const auto gainAt = [&](BiquadSection section, double hz) {
    std::vector<float> out(9600);
    for (size_t i = 0; i < out.size(); ++i) {
      const double x = hz == 0.0 ? 1.0 : hz == kRate / 2.0 ? (i % 2 ? -1.0 : 1.0)
                                                             : std::sin(2.0 * std::numbers::pi * hz * i / kRate);
      out[i] = section.Process(static_cast<float>(x));
    }
    const std::span<const float> tail = std::span<const float>(out).last(4800);
    return hz == 0.0 || hz == kRate / 2.0 ? Peak(tail) : Rms(tail) * std::numbers::sqrt2;
  };
  struct Row {
    const char* label;
    EBiquadType type;
    double cornerHz;
    double q;
    double shelfA;
    double probeHz;
    double expectedGain;
  };
  const double lowShelfQ = 1.0, highShelfQ = 0.70710678;
  const Row rows[] = {
      {"high-pass at its corner", kBiquadHighPass, 1000.0, 1.0, 1.0, 1000.0, 0.5},
      {"high-pass far above", kBiquadHighPass, 100.0, 1.0, 1.0, 10000.0, 1.0},
      {"low-pass at its corner", kBiquadLowPass, 1000.0, 1.0, 1.0, 1000.0, 0.5},
      {"low-pass at DC", kBiquadLowPass, 1000.0, 1.0, 1.0, 0.0, 1.0},
      {"low shelf at DC", kBiquadLowShelf, 180.0, lowShelfQ, 0.5, 0.0, 0.25},
      {"low shelf far above", kBiquadLowShelf, 180.0, lowShelfQ, 0.5, 8000.0, 1.0},
      {"high shelf at Nyquist", kBiquadHighShelf, 5000.0, highShelfQ, 0.1, kRate / 2.0, 0.01},
      {"high shelf far below", kBiquadHighShelf, 5000.0, highShelfQ, 0.1, 100.0, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BiquadSection section;
    DesignBiquad(section, row.type, 2.0 * std::numbers::pi * row.cornerHz / kRate, row.q, row.shelfA);
    EXPECT_NEAR(gainAt(section, row.probeHz), row.expectedGain, 0.02 * row.expectedGain + 0.002);
  }
}

} // namespace
} // namespace orvelle::test
