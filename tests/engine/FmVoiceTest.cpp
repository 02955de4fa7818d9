// The FM voice driven directly: strikes, decay against Damping, the drone at top Damping, the
// modulator ratio by Structure, the index by Brightness, and loud input that must not run away.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/DenormalGuard.h"
#include "engine/fm/FmVoice.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 24;
constexpr float kFrequency = 0.005f; // 240 Hz

struct FmSettings {
  float structure = 0.234f; // 30/128: modulator at the carrier frequency
  float brightness = 0.5f;
  float damping = 0.5f;
  float position = 0.5f; // no feedback
};

struct FmOut {
  std::vector<float> main;
  std::vector<float> aux;
};

// A voice struck in its first block (both followers set to 1), then fed with input (or silence).
FmOut Strike(const FmSettings& settings, double seconds, const std::vector<float>* input = nullptr,
             bool strike = true) {
  DenormalGuard flush;
  FmVoice voice;
  voice.Reset();
  const size_t frames = static_cast<size_t>(seconds * kRate) / kBlock * kBlock;
  FmOut out{std::vector<float>(frames), std::vector<float>(frames)};
  const std::vector<float> silence(kBlock, 0.0f);
  for (size_t o = 0; o < frames; o += kBlock) {
    voice.mFrequency = kFrequency;
    voice.mStructure = settings.structure;
    voice.mBrightness = settings.brightness;
    voice.mDamping = settings.damping;
    voice.mPosition = settings.position;
    if (o == 0 && strike) {
      voice.mLevelFollower = 1.0f;
      voice.mBrightnessFollower = 1.0f;
    }
    const float* in = input ? input->data() + o : silence.data();
    voice.Process(in, out.main.data() + o, out.aux.data() + o, kBlock);
  }
  return out;
}

std::span<const float> Window(const std::vector<float>& x, double from, double to) {
  return std::span<const float>(x).subspan(static_cast<size_t>(from * kRate),
                                           static_cast<size_t>((to - from) * kRate));
}

TEST(FmVoice, StrikeDecaysFasterAtLowDamping) {
  double previous = 0.0;
  for (float damping : {0.2f, 0.5f, 0.8f}) {
    SCOPED_TRACE(damping);
    FmSettings settings;
    settings.damping = damping;
    const FmOut out = Strike(settings, 3.0);
    const double t60 = EstimateT60(out.main, kRate);
    // The level follower falls 60 dB in 0.1 x 2^(8 damping) s; the amplitude lags it a little.
    const double nominal = 0.1 * std::pow(2.0, 8.0 * damping);
    if (nominal < 2.0) {
      EXPECT_NEAR(t60, nominal, 0.35 * nominal);
    }
    EXPECT_GT(t60, previous);
    previous = t60;
  }
}

TEST(FmVoice, SilentWithoutStrikeOrInput) {
  const FmOut out = Strike(FmSettings{}, 0.2, nullptr, false);
  EXPECT_EQ(Peak(out.main), 0.0);
  EXPECT_EQ(Peak(out.aux), 0.0);
}

// Above 0.9 Damping sustains the tone: at the largest patch value it drones without input.
TEST(FmVoice, TopDampingDrones) {
  FmSettings settings;
  settings.damping = 0.9995f;
  const FmOut out = Strike(settings, 2.0, nullptr, false);
  EXPECT_GT(Rms(Window(out.main, 1.8, 2.0)), 0.3);
}

// The modulator alone reaches aux: its pitch is the carrier's times the ratio chosen by Structure.
TEST(FmVoice, StructureChoosesTheModulatorRatio) {
  struct Row {
    float structure;
    double semitones;
  };
  const Row rows[] = {{0.0f, -12.0}, {0.234f, 0.0}, {61.0f / 128.0f, 12.0}, {43.0f / 128.0f, 6.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.structure);
    FmSettings settings;
    settings.structure = row.structure;
    settings.damping = 0.9995f; // a steady tone
    const FmOut out = Strike(settings, 0.5);
    const double expected = kFrequency * kRate * std::pow(2.0, row.semitones / 12.0);
    const double hz = EstimatePitchHz(Window(out.aux, 0.3, 0.5), kRate, expected * 0.8, expected * 1.25);
    EXPECT_NEAR(CentsBetween(hz, expected), 0.0, 3.0);
  }
}

// Brightness 0 leaves the carrier unmodulated: main - aux is a pure sine at the carrier.
TEST(FmVoice, ZeroBrightnessLeavesThePlainCarrier) {
  FmSettings settings;
  settings.brightness = 0.0f;
  settings.structure = 61.0f / 128.0f; // modulator an octave up, out of the carrier's way
  settings.damping = 0.9995f;
  const FmOut out = Strike(settings, 0.5);
  std::vector<float> carrier(out.main.size());
  for (size_t i = 0; i < carrier.size(); ++i) {
    carrier[i] = out.main[i] - out.aux[i];
  }
  const std::span<const float> tail = Window(carrier, 0.3, 0.5);
  const double fundamental = ToneMagnitude(tail, kRate, kFrequency * kRate);
  for (int k = 2; k <= 4; ++k) {
    EXPECT_LT(ToneMagnitude(tail, kRate, k * kFrequency * kRate), 1e-3 * fundamental);
  }
}

// Loud, lasting input (as the Noise and Flow exciters give) keeps the voice sounding, finite and
// bounded, at every feedback setting.
TEST(FmVoice, LoudInputDoesNotRunAway) {
  std::vector<float> noise(static_cast<size_t>(2.0 * kRate));
  uint32_t x = 1;
  for (float& v : noise) {
    x = x * 1664525u + 1013904223u;
    v = 24.0f * (static_cast<float>(x >> 8) * 0x1p-24f - 0.5f);
  }
  const std::vector<float> flow(noise.size(), 24.0f);
  const std::vector<float>* inputs[] = {&noise, &flow};
  for (const std::vector<float>* input : inputs) {
    for (float position : {0.0f, 0.5f, 0.9995f}) {
      for (float brightness : {0.0f, 0.9995f}) {
        SCOPED_TRACE(testing::Message() << (input == &noise ? "noise" : "constant") << ", position " << position
                                        << ", brightness " << brightness);
        FmSettings settings;
        settings.position = position;
        settings.brightness = brightness;
        const FmOut out = Strike(settings, 2.0, input);
        ASSERT_TRUE(AllFinite(out.main));
        EXPECT_GT(Rms(Window(out.main, 1.8, 2.0)), 0.1);
        EXPECT_LT(Peak(out.main), 100.0);
      }
    }
  }
}

} // namespace
} // namespace orvelle::test
