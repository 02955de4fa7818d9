// The pluck of the string models: a noise burst one (position-scaled) period long through a comb
// folded below 255 samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/strings/PluckExciter.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

std::vector<float> RenderPluck(float position, float frequency, int frames) {
  PluckExciter pluck;
  pluck.Start(position, frequency, 0.03125f); // filter at 0.25 cycles: a short tail
  std::vector<float> out(static_cast<size_t>(frames));
  for (int o = 0; o < frames; o += 24) {
    pluck.Process(out.data() + o, std::min(24, frames - o));
  }
  return out;
}

// At position 1 the comb has no feedback: the burst lasts (0.9 + 0.05) / frequency samples.
TEST(StringPluckExciter, BurstLastsOneScaledPeriod) {
  struct Row {
    float frequency;
    long burst;
  };
  const Row rows[] = {{0.01f, 95}, {0.002f, 475}, {0.0005f, 1900}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frequency);
    const std::vector<float> out = RenderPluck(1.0f, row.frequency, 2400);
    const std::span<const float> all(out);
    EXPECT_GT(Rms(all.subspan(static_cast<size_t>(row.burst) - 40, 40)), 0.2);
    EXPECT_LT(Peak(all.subspan(static_cast<size_t>(row.burst) + 16)), 1e-3);
  }
}

// Position 0.5 at 0.001 cycles: 500 noise samples into a comb of 500 folded to 250 with feedback
// 0.4, so after the burst each period repeats the one before at 0.4 times its level.
TEST(StringPluckExciter, CombFoldsBelowItsLengthAndFeedsBack) {
  const std::vector<float> out = RenderPluck(0.5f, 0.001f, 1500);
  const std::span<const float> all(out);
  const double lastBurstPeriod = Rms(all.subspan(250, 250));
  const double echo = Rms(all.subspan(500, 250));
  const double secondEcho = Rms(all.subspan(750, 250));
  EXPECT_NEAR(echo / lastBurstPeriod, 0.4, 0.05);
  EXPECT_NEAR(secondEcho / echo, 0.4, 0.02);
}

TEST(StringPluckExciter, ExtremeFrequenciesStayFinite) {
  for (float frequency : {0.0f, 1e-7f, 9.4f}) {
    SCOPED_TRACE(frequency);
    const std::vector<float> out = RenderPluck(0.9995f, frequency, 4800);
    EXPECT_TRUE(AllFinite(out));
    EXPECT_LE(Peak(out), 4.0);
  }
}

} // namespace
} // namespace orvelle::test
