// The waveguide string on its own: pitch with and without dispersion, decay against damping,
// the reduced internal rate of very low notes, and safety at the ends of its ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/DenormalGuard.h"
#include "engine/strings/StringModel.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/StrongestTone.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 24;

struct StringOut {
  std::vector<float> main;
  std::vector<float> aux;
};

struct StringSettings {
  float frequency = 0.005f;
  float dispersion = 0.0f;
  float brightness = 0.5f;
  float damping = 0.5f;
  float position = 0.3f;
};

// A string struck by an impulse in its first sample, rendered in engine blocks.
StringOut Pluck(bool dispersive, const StringSettings& settings, double seconds, float impulse = 1.0f) {
  DenormalGuard flush;
  auto string = std::make_unique<StringModel>();
  string->Init(dispersive);
  string->mFrequency = settings.frequency;
  string->mDispersion = settings.dispersion;
  string->mBrightness = settings.brightness;
  string->mDamping = settings.damping;
  string->mPosition = settings.position;
  const size_t frames = static_cast<size_t>(seconds * kRate) / kBlock * kBlock;
  StringOut out{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
  std::vector<float> in(frames, 0.0f);
  // The first block ramps the delay in from its initial length: strike once it has settled. Below
  // 1/2044 cycles the loop takes input only on its internal samples, so the strike lasts four.
  std::fill(in.begin() + kBlock, in.begin() + kBlock + 4, impulse);
  for (size_t o = 0; o < frames; o += kBlock) {
    string->Process(in.data() + o, out.main.data() + o, out.aux.data() + o, kBlock);
  }
  return out;
}

std::vector<float> Window(const std::vector<float>& x, double from, double to) {
  return {x.begin() + static_cast<long>(from * kRate), x.begin() + static_cast<long>(to * kRate)};
}

TEST(StringModel, PlaysItsFrequency) {
  struct Row {
    bool dispersive;
    float frequency;
    double cents; // the loop filter's compensation errs more as the note rises
  };
  const Row rows[] = {
      {false, 0.002f, 3.0},    // 96 Hz
      {false, 0.005f, 3.0},    // 240 Hz
      {false, 0.01f, 6.0},     // 480 Hz: one internal sample per output sample
      {false, 0.00045f, 3.0},  // 21.6 Hz: longer than the line, so at a reduced internal rate
      {true, 0.005f, 3.0},     // dispersive process with no dispersion takes the plain path
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.dispersive ? "dispersive " : "plain ") << row.frequency);
    StringSettings settings;
    settings.frequency = row.frequency;
    settings.damping = 0.7f;
    const StringOut out = Pluck(row.dispersive, settings, 0.8);
    const std::vector<float> ring = Window(out.main, 0.2, 0.8);
    ASSERT_TRUE(AllFinite(ring));
    ASSERT_GT(Rms(ring), 1e-4);
    const double hz = row.frequency * kRate;
    EXPECT_NEAR(CentsBetween(EstimatePitchHz(ring, kRate, hz * 0.7, hz * 1.4), hz), 0.0, row.cents);
  }
}

// With no dispersion the dispersive process sounds exactly like the plain one.
TEST(StringModel, ZeroDispersionMatchesThePlainString) {
  StringSettings settings;
  settings.frequency = 0.0031f;
  const StringOut plain = Pluck(false, settings, 0.2);
  const StringOut dispersive = Pluck(true, settings, 0.2);
  EXPECT_EQ(plain.main, dispersive.main);
  EXPECT_EQ(plain.aux, dispersive.aux);
}

// Positive dispersion moves the partials off the harmonic series: a moderate amount stretches
// them upwards; near the top the allpass's phase wraps within the third partial, which then lands
// below 3x (the fundamental stays on the note either way).
TEST(StringModel, DispersionMovesThePartialsOffTheHarmonics) {
  struct Row {
    float dispersion;
    double minCents, maxCents; // third partial against 3x the first
  };
  for (const Row& row : {Row{0.3f, 10.0, 1200.0}, Row{0.9f, -1200.0, -10.0}}) {
    SCOPED_TRACE(row.dispersion);
    StringSettings settings;
    settings.frequency = 0.0025f; // 120 Hz
    settings.dispersion = row.dispersion;
    settings.brightness = 0.9f;
    settings.damping = 0.7f;
    const std::vector<float> ring = Window(Pluck(true, settings, 0.35).main, 0.1, 0.35);
    const double first = StrongestToneNear(ring, kRate, 120.0, 300.0);
    const double third = StrongestToneNear(ring, kRate, 3.0 * first * std::pow(2.0, 50 / 1200.0), 300.0);
    EXPECT_NEAR(CentsBetween(first, 120.0), 0.0, 10.0);
    const double cents = CentsBetween(third, 3.0 * first);
    EXPECT_GT(cents, row.minCents);
    EXPECT_LT(cents, row.maxCents);
  }
}

// The loop loses 60 dB in 0.07 s x 2^(8 d (2 - d)); the loop filters add a little loss of
// their own, so the measured time lies somewhat below the nominal one.
TEST(StringModel, DecayTimeGrowsWithDamping) {
  double previous = 0.0;
  for (float damping : {0.1f, 0.3f, 0.5f}) {
    SCOPED_TRACE(damping);
    StringSettings settings;
    settings.damping = damping;
    settings.brightness = 1.0f;
    const double nominal = 0.07 * std::pow(2.0, 8.0 * damping * (2.0 - damping));
    const StringOut out = Pluck(false, settings, std::min(4.0, 1.2 * nominal));
    const double t60 = EstimateT60(out.main, kRate);
    EXPECT_GT(t60, 0.6 * nominal);
    EXPECT_LT(t60, 1.1 * nominal);
    EXPECT_GT(t60, previous);
    previous = t60;
  }
}

// At the largest patch damping the loop is nearly lossless: it still rings after two seconds.
TEST(StringModel, NearlyLosslessAtTopDamping) {
  StringSettings settings;
  settings.damping = 0.9995f;
  const StringOut out = Pluck(false, settings, 2.1);
  const double early = Rms(Window(out.main, 0.05, 0.15));
  const double late = Rms(Window(out.main, 2.0, 2.1));
  EXPECT_GT(late, 0.5 * early);
}

// Frequencies far outside the musical range, the strongest dispersion and a nearly lossless
// loop hit hard: every output stays finite and bounded.
TEST(StringModel, ExtremeSettingsStayFiniteAndBounded) {
  struct Row {
    const char* label;
    float frequency;
    float dispersion;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {"zero frequency", 0.0f, 0.9993f},       {"NaN frequency", nan, 0.0f},
      {"lowest ratio", 5.6e-6f, 0.9993f},      {"above Nyquist", 9.4f, 0.9993f},
      {"strongest dispersion", 0.0005f, 0.9993f}, {"negative dispersion", 0.004f, -0.99984f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    for (bool dispersive : {false, true}) {
      StringSettings settings;
      settings.frequency = row.frequency;
      settings.dispersion = row.dispersion;
      settings.brightness = 0.9995f;
      settings.damping = 0.9995f;
      settings.position = 0.9995f;
      const StringOut out = Pluck(dispersive, settings, 1.0, 50.0f);
      ASSERT_TRUE(AllFinite(out.main));
      ASSERT_TRUE(AllFinite(out.aux));
      EXPECT_LT(Peak(out.main), 200.0);
      EXPECT_LT(Peak(out.aux), 200.0);
    }
  }
}

} // namespace
} // namespace orvelle::test
