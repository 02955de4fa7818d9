// The state-variable low-pass, the DC blocker and the cosine oscillator, measured on signals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/DcBlocker.h"
#include "dsp/EngineTables.h"
#include "dsp/IirCosineOscillator.h"
#include "dsp/StateVariableFilter.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle {
namespace {

using test::Rms;

std::vector<float> Sine(double cyclesPerSample, int n) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<float>(std::sin(2.0 * M_PI * cyclesPerSample * i));
  }
  return x;
}

// Steady-state gain of a filter for a sine, from the RMS of the second half of the output.
template <typename Run>
double SteadyGain(double cyclesPerSample, Run run) {
  constexpr int kLength = 48000;
  std::vector<float> x = Sine(cyclesPerSample, kLength);
  std::vector<float> y = x;
  run(y);
  std::span<const float> tailIn(x.data() + kLength / 2, kLength / 2);
  std::span<const float> tailOut(y.data() + kLength / 2, kLength / 2);
  return Rms(tailOut) / Rms(tailIn);
}

TEST(StateVariableFilter, LowPassFollowsTheTwoPoleResponse) {
  // A trapezoidal two-pole maps the analogue response at w = tan(pi f)/g exactly.
  struct Row {
    const char* label;
    float cutoff;
    float damping;
    double testFrequency;
  } rows[] = {
      {"well below a 1 kHz cutoff", 1000.0f / 48000, 1.41421f, 100.0 / 48000},
      {"at a 1 kHz cutoff", 1000.0f / 48000, 1.41421f, 1000.0 / 48000},
      {"two octaves above 1 kHz", 1000.0f / 48000, 1.41421f, 4000.0 / 48000},
      {"resonant peak", 0.05f, 0.2f, 0.05},
      {"exciter damping at a high cutoff", 0.3f, 1.0f / 1.5f, 0.1},
      {"cutoff capped near Nyquist", 0.7f, 2.0f, 0.2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    StateVariableFilter filter;
    filter.SetCoefficientsFast(row.cutoff, row.damping);
    const double w = std::tan(M_PI * row.testFrequency) / filter.mG;
    const double expected = 1.0 / std::sqrt((1.0 - w * w) * (1.0 - w * w) + row.damping * row.damping * w * w);
    const double gain = SteadyGain(row.testFrequency, [&](std::vector<float>& y) {
      filter.ProcessLowPass(y.data(), y.data(), static_cast<int>(y.size()));
    });
    EXPECT_NEAR(gain / expected, 1.0, 0.01);
  }
}

TEST(StateVariableFilter, FastTangentTracksTheTrueCutoff) {
  // The cubic tangent keeps the -3 dB point within 1 % of the asked cutoff up to a fifth of the
  // sample rate, and caps the cutoff at 0.499.
  for (float c : {0.001f, 0.01f, 0.05f, 0.1f, 0.2f}) {
    StateVariableFilter filter;
    filter.SetCoefficientsFast(c, 1.41421f);
    EXPECT_NEAR(std::atan(filter.mG) / M_PI / c, 1.0, 0.01) << "cutoff " << c;
    EXPECT_FLOAT_EQ(filter.mH, 1.0f / (1.0f + 1.41421f * filter.mG + filter.mG * filter.mG));
  }
  StateVariableFilter capped;
  capped.SetCoefficientsFast(3.0f, 1.0f);
  StateVariableFilter atCap;
  atCap.SetCoefficientsFast(0.499f, 1.0f);
  EXPECT_EQ(capped.mG, atCap.mG);
}

TEST(StateVariableFilter, TableCoefficientsGiveUnityGainAtDc) {
  // The exciter form: g from the cutoff table, r = 2, h from the gain table.
  for (int i : {0, 76, 128, 200, 256}) {
    StateVariableFilter filter{kSvfCutoff[i], 2.0f, kSvfGain[i], 0.0f, 0.0f};
    std::vector<float> y(48000, 1.0f);
    filter.ProcessLowPass(y.data(), y.data(), static_cast<int>(y.size()));
    if (i == 0) {
      EXPECT_EQ(y.back(), 0.0f); // a closed filter passes nothing
    } else {
      EXPECT_NEAR(y.back(), 1.0f, 1e-4f) << "entry " << i;
    }
  }
}

TEST(DcBlocker, RemovesOffsetAndPassesTones) {
  struct Row {
    const char* label;
    float pole;
  } rows[] = {{"section pole", 0.99979168f}, {"string pole", 0.9995833f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    DcBlocker blocker{row.pole, 0.0f, 0.0f};
    std::vector<float> offset(4 * 48000, 0.5f);
    blocker.Process(offset.data(), static_cast<int>(offset.size()));
    EXPECT_LT(std::fabs(offset.back()), 1e-3f);

    const double gain = SteadyGain(1000.0 / 48000, [&](std::vector<float>& y) {
      DcBlocker fresh{row.pole, 0.0f, 0.0f};
      fresh.Process(y.data(), static_cast<int>(y.size()));
    });
    EXPECT_NEAR(gain, 1.0, 0.005);
  }
}

TEST(IirCosineOscillator, ExactPointsOfTheCoefficient) {
  struct Row {
    const char* label;
    float frequency;
    float coefficient;
    float values[5];
  } rows[] = {
      {"still", 0.0f, 2.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {"quarter", 0.25f, 0.0f, {0.5f, 0.0f, -0.5f, 0.0f, 0.5f}},
      {"half", 0.5f, -2.0f, {0.5f, -0.5f, 0.5f, -0.5f, 0.5f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    IirCosineOscillator osc;
    osc.Init(row.frequency);
    EXPECT_EQ(osc.mCoefficient, row.coefficient);
    for (float v : row.values) {
      EXPECT_EQ(osc.Next(), v);
    }
  }
}

TEST(IirCosineOscillator, SwingsAtTheFrequencyOfItsCoefficient) {
  // The parabola stands in for 2 cos(2 pi f); the recurrence must run at exactly the frequency
  // that coefficient implies, with a swing of 0.5, and stay near f itself.
  for (float f : {1.0f / 5000, 1.0f / 3000, 0.001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.45f}) {
    IirCosineOscillator osc;
    osc.Init(f);
    const double implied = std::acos(static_cast<double>(osc.mCoefficient) / 2.0) / (2.0 * M_PI);
    const int steps = static_cast<int>(200.0 / implied);
    int crossings = 0;
    float previous = osc.Next();
    float swing = std::fabs(previous);
    for (int i = 1; i < steps; ++i) {
      const float v = osc.Next();
      crossings += (previous < 0.0f) != (v < 0.0f);
      swing = std::max(swing, std::fabs(v));
      previous = v;
    }
    SCOPED_TRACE(f);
    EXPECT_NEAR(crossings / 2.0, 200.0, 1.0);
    EXPECT_NEAR(swing, 0.5f, 0.01f);
    EXPECT_NEAR(implied / f, 1.0, 0.12);
  }
}

} // namespace
} // namespace orvelle
