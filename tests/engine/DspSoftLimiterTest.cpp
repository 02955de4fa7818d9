// The output soft limiter: its curve, its peak follower and the bound it keeps on loud input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/SoftLimiter.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle {
namespace {

// Both channels carry the same full-scale sample, with the follower at the level given in braces;
// the value checked below is what a single sample at that level comes out as.
TEST(SoftLimiter, QuietPeakMapsFullScaleToTheCurve) {
  SoftLimiter limiter{0.5f};
  float main = 1.0f;
  float aux = 1.0f;
  limiter.Process(&main, &aux, 1, 1.0f);
  EXPECT_FLOAT_EQ(main, 0.6749694f); // 0.8 * 27.64 / 32.76
  EXPECT_FLOAT_EQ(aux, 0.6749694f);
}

TEST(SoftLimiter, SideSignalRaisesThePeak) {
  SoftLimiter limiter{0.5f};
  for (int i = 0; i < 5; ++i) {
    const float before = limiter.mPeak;
    float main = 1.0f;
    float aux = -1.0f;
    limiter.Process(&main, &aux, 1, 1.0f);
    // Each sample moves mPeak 5 % of the way toward 2 when the channels carry opposite unit
    // samples; from 1.0 it would step to 1.05.
    ASSERT_FLOAT_EQ(limiter.mPeak, before + 0.05f * (2.0f - before));
    // Opposite inputs must stay mirrored after limiting, so both channels get the same treatment.
    EXPECT_FLOAT_EQ(main, -aux);
  }
}

TEST(SoftLimiter, LoudSustainedSignalsStayBounded) {
  // Once the follower has caught the level, both outputs stay within the curve's value at 0.8,
  // whatever the input level and the stereo spread.
  struct Row {
    const char* label;
    float amplitude;
    float gain;
    float auxSign;
  } rows[] = {
      {"mono at unit level", 1.0f, 1.4f, 1.0f},
      {"mono 30 dB hot", 30.0f, 1.4f, 1.0f},
      {"wide 60 dB hot", 1000.0f, 1.0f, -1.0f},
      {"enormous", 1e8f, 0.7f, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SoftLimiter limiter{0.5f};
    constexpr int kLength = 24000;
    std::vector<float> main(kLength);
    std::vector<float> aux(kLength);
    for (int i = 0; i < kLength; ++i) {
      main[i] = row.amplitude * std::sin(2.0f * static_cast<float>(M_PI) * 440.0f * i / 48000.0f);
      aux[i] = row.auxSign * main[i];
    }
    // Blocks of 24 samples, as in a host callback, so the follower updates between calls.
    for (int start = 0; start < kLength; start += 24) {
      limiter.Process(main.data() + start, aux.data() + start, 24, row.gain);
    }
    // The first 4800 samples (0.1 s at 48 kHz) are skipped while the follower catches the level.
    std::span<const float> tailMain(main.data() + 4800, kLength - 4800);
    std::span<const float> tailAux(aux.data() + 4800, kLength - 4800);
    // 0.68 sits just above the 0.6749694 that a full-scale sample gives in the first test.
    EXPECT_LE(test::Peak(tailMain), 0.68);
    EXPECT_LE(test::Peak(tailAux), 0.68);
    EXPECT_GT(test::Peak(tailMain), 0.3); // limited, not silenced
  }
}

TEST(SoftLimiter, QuietSignalsPassNearlyLinearly) {
  SoftLimiter limiter{0.5f};
  std::vector<float> main(4800);
  std::vector<float> aux(4800);
  for (size_t i = 0; i < main.size(); ++i) {
    main[i] = 0.1f * std::sin(0.05f * static_cast<float>(i));
    aux[i] = -main[i];
  }
  const std::vector<float> in = main;
  // At a tenth of full scale the output stays within 0.002 of 0.8 times the input, which is nearly
  // linear.
  limiter.Process(main.data(), aux.data(), static_cast<int>(main.size()), 1.0f);
  for (size_t i = 0; i < main.size(); ++i) {
    ASSERT_NEAR(main[i], 0.8f * in[i], 0.002f) << "sample " << i;
  }
}

TEST(SoftLimiter, NonFiniteSamplesAreSilencedWithoutStallingTheFollower) {
  SoftLimiter limiter{0.5f};
  float main[6] = {0.5f, NAN, INFINITY, 0.5f, -INFINITY, 0.5f};
  float aux[6] = {0.5f, 0.5f, 0.5f, NAN, 0.5f, 0.5f};
  limiter.Process(main, aux, 6, 1.0f);
  EXPECT_TRUE(std::isfinite(limiter.mPeak));
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(std::isfinite(main[i]) && std::isfinite(aux[i])) << "sample " << i;
  }
  EXPECT_EQ(main[1], 0.0f);
  EXPECT_EQ(aux[3], 0.0f);
  // Equal finite inputs before and after the bad samples give matching outputs, so the non-finite
  // values left no lasting mark on the follower.
  EXPECT_FLOAT_EQ(main[5], main[0]);
}

} // namespace
} // namespace orvelle
