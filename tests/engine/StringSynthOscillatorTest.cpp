// The string-synth voices' band-limited oscillator on its own: pitch, aliasing against a plain
// saw, and the fade to silence toward a quarter of the sample rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/stringsynth/PolyBlepOscillator.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;

enum class EWave { kFundamental, kOvertone };

// Renders seconds of one oscillator in engine blocks with constant targets.
std::vector<float> Render(EWave wave, float f, float squareWeight, float sawWeight, double seconds) {
  PolyBlepOscillator oscillator;
  std::vector<float> out(static_cast<size_t>(seconds * kRate), 0.0f);
  for (size_t at = 0; at < out.size(); at += kEngineBlockSize) {
    const int n = static_cast<int>(std::min<size_t>(kEngineBlockSize, out.size() - at));
    if (wave == EWave::kFundamental) {
      oscillator.Render(f, squareWeight, sawWeight, out.data() + at, n);
    } else {
      oscillator.RenderOvertone(f, squareWeight, sawWeight, out.data() + at, n);
    }
  }
  return out;
}

// Both waveforms of both kinds sound at the frequency asked for (the fundamental glides to it
// from its resting increment within the first block).
TEST(StringSynthOscillator, SoundsAtItsFrequency) {
  struct Row {
    EWave wave;
    float square, saw;
    double hz;
  };
  const Row rows[] = {{EWave::kFundamental, 1, 0, 110}, {EWave::kFundamental, 0, 1, 440},
                      {EWave::kOvertone, 1, 0, 220},    {EWave::kOvertone, 0, 1, 880}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hz);
    const std::vector<float> out = Render(row.wave, static_cast<float>(row.hz / kRate), row.square, row.saw, 0.2);
    ASSERT_TRUE(AllFinite(out));
    // 2 cents: the estimator's own error on a stable tone.
    EXPECT_NEAR(CentsBetween(EstimatePitchHz(out, kRate, 50.0, 4000.0), row.hz), 0.0, 2.0);
  }
}

// The edge corrections keep the saw's folded partials far below those of a plain saw, the more
// so the further down they fold: at 4497.6 Hz the 11th, 10th, 9th and 8th partials fold back to
// 1473.6, 3024, 7521.6 and 12019.2 Hz, between the harmonics.
TEST(StringSynthOscillator, SawAliasesFarBelowAPlainSaw) {
  const double hz = 4497.6;
  struct Alias {
    double hz;
    double share; // of the plain saw's fold, relative to each fundamental
  };
  const Alias aliases[] = {{1473.6, 0.01}, {3024.0, 0.01}, {7521.6, 0.05}, {12019.2, 0.15}};
  for (EWave wave : {EWave::kFundamental, EWave::kOvertone}) {
    const std::vector<float> out = Render(wave, static_cast<float>(hz / kRate), 0.0f, 1.0f, 0.5);
    std::vector<float> plain(out.size());
    double phase = 0.0;
    for (float& x : plain) {
      phase += hz / kRate;
      phase -= std::floor(phase);
      x = static_cast<float>(2.0 * phase - 1.0);
    }
    const double fundamental = ToneMagnitude(out, kRate, hz);
    const double plainFundamental = ToneMagnitude(plain, kRate, hz);
    for (const Alias& alias : aliases) {
      SCOPED_TRACE(alias.hz);
      const double ours = ToneMagnitude(out, kRate, alias.hz) / fundamental;
      const double theirs = ToneMagnitude(plain, kRate, alias.hz) / plainFundamental;
      EXPECT_LT(ours, alias.share * theirs);
    }
  }
}

// From 0.17 cycle per sample the square's weight falls linearly, to 0 at 0.25, while the saw
// keeps its weight; from 0.25 on the oscillator is silent and keeps its state.
TEST(StringSynthOscillator, FadesAndFallsSilentTowardAQuarterOfTheRate) {
  struct Row {
    EWave wave;
    float f;
    bool square; // else the saw
    double level; // RMS relative to the same waveform at 0.17
  };
  const Row rows[] = {
      {EWave::kFundamental, 0.2f, true, 0.625},  {EWave::kFundamental, 0.23f, true, 0.25},
      {EWave::kFundamental, 0.245f, true, 0.0625}, {EWave::kFundamental, 0.25f, true, 0.0},
      {EWave::kOvertone, 0.2f, true, 0.625},
      {EWave::kOvertone, 0.26f, true, 0.0},       {EWave::kFundamental, 0.245f, false, 1.0},
      {EWave::kOvertone, 0.245f, false, 1.0},     {EWave::kFundamental, 0.25f, false, 0.0},
  };
  auto rms = [](EWave wave, float f, bool square) {
    const std::vector<float> out = Render(wave, f, square ? 1.0f : 0.0f, square ? 0.0f : 1.0f, 0.05);
    return Rms(std::span<const float>(out).subspan(480));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.f << (row.wave == EWave::kFundamental ? " fundamental" : " overtone")
                                    << (row.square ? " square" : " saw"));
    const double level = rms(row.wave, row.f, row.square) / rms(row.wave, 0.17f, row.square);
    // 15 %: besides the fade, the filtered square and the band-limited saw lose a little level as
    // their partials thin out toward a quarter of the rate.
    EXPECT_NEAR(level, row.level, 0.15 * row.level);
  }
  PolyBlepOscillator silent;
  float out[kEngineBlockSize] = {};
  silent.Render(0.3f, 1.0f, 1.0f, out, kEngineBlockSize);
  EXPECT_EQ(silent.mPhase, 0.0f);
  EXPECT_EQ(silent.mIncrement, PolyBlepOscillator{}.mIncrement);
}

} // namespace
} // namespace orvelle::test
