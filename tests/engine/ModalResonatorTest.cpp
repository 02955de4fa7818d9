// The modal bank measured by rendering: partial frequencies, decay against damping and
// brightness, position weights and channel split, and its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/EngineTables.h"
#include "engine/modal/ModalResonator.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle {
namespace {

constexpr double kRate = 48000.0; // the bank works in cycles per sample at the design rate
constexpr int kBlock = 24;

struct Settings {
  float frequency = 0.005f;
  float structure = 0.27f; // no stretch: harmonic partials
  float brightness = 1.0f;
  float position = 0.0f;   // every mode at full weight
  float damping = 0.5f;
  int resolution = 60;
};

struct Rendered {
  std::vector<float> main;
  std::vector<float> aux;
};

// A resonator in the state the section's set-up leaves it, then the settings; the position ramp
// is already complete, so the first block uses the given position.
ModalResonator MakeResonator(const Settings& s) {
  ModalResonator r;
  for (StateVariableFilter& mode : r.mModes) {
    mode = {0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};
  }
  r.mFrequency = s.frequency;
  r.mStructure = s.structure;
  r.mBrightness = s.brightness;
  r.mPosition = s.position;
  r.mPreviousPosition = s.position;
  r.mDamping = s.damping;
  r.mResolution = s.resolution;
  return r;
}

// Strikes the bank with a unit impulse and renders in section-sized blocks.
Rendered Strike(const Settings& s, double seconds) {
  ModalResonator r = MakeResonator(s);
  const int length = static_cast<int>(seconds * kRate) / kBlock * kBlock;
  std::vector<float> in(length, 0.0f);
  in[0] = 1.0f;
  Rendered out{std::vector<float>(length), std::vector<float>(length)};
  for (int start = 0; start < length; start += kBlock) {
    r.Process(in.data() + start, out.main.data() + start, out.aux.data() + start, kBlock);
  }
  return out;
}

// The bank is linear and the first modes' coefficients do not depend on how many follow, so the
// difference of two renders that differ by one pair of modes holds that pair alone: mode 2p on
// main, mode 2p + 1 on aux.
Rendered IsolatePair(Settings s, int pair, double seconds) {
  s.resolution = 2 * pair + 2;
  Rendered with = Strike(s, seconds);
  s.resolution = 2 * pair;
  const Rendered without = Strike(s, seconds);
  for (size_t i = 0; i < with.main.size(); ++i) {
    with.main[i] -= without.main[i];
    with.aux[i] -= without.aux[i];
  }
  return with;
}

const std::vector<float>& ModeSignal(const Rendered& pair, int mode) { return mode % 2 == 0 ? pair.main : pair.aux; }

// Partial k (k = 0 the fundamental) as the stretch law describes it: each step between partials
// adds the stretch, which shrinks by 2 % a mode (7 % while negative).
std::vector<double> ExpectedPartials(float frequency, float structure, int count) {
  const double x = structure * 256.0;
  const int i = static_cast<int>(x);
  double stretch = kStiffness[i] + (kStiffness[i + 1] - kStiffness[i]) * (x - i);
  double harmonic = 1.0;
  std::vector<double> partials;
  for (int n = 1; n <= count; ++n) {
    partials.push_back(n * frequency * harmonic);
    harmonic += stretch;
    stretch *= stretch < 0.0 ? 0.93 : 0.98;
  }
  return partials;
}

TEST(ModalResonator, RingsAtTheStretchedPartials) {
  struct Row {
    const char* label;
    float frequency;
    float structure;
  } rows[] = {
      {"harmonic at 240 Hz", 0.005f, 0.27f},
      {"compressed", 0.005f, 0.1f},
      {"slightly spread", 0.004f, 0.5f},
      {"bell-like spread", 0.003f, 0.8f},
      {"harmonic at 110 Hz", 110.0f / 48000, 0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.frequency = row.frequency;
    s.structure = row.structure;
    const std::vector<double> expected = ExpectedPartials(row.frequency, row.structure, 6);
    for (int pair = 0; pair < 3; ++pair) {
      const Rendered isolated = IsolatePair(s, pair, 0.3);
      for (int mode = 2 * pair; mode < 2 * pair + 2; ++mode) {
        const double hz = test::EstimatePitchHz(ModeSignal(isolated, mode), kRate, 50.0, 4000.0);
        // The polynomial tangent of the mode filters keeps partials below 0.05 cycles per sample
        // within about a cent of the law.
        EXPECT_NEAR(test::CentsBetween(hz, expected[mode] * kRate), 0.0, 3.0) << "mode " << mode;
      }
    }
  }
}

// T60 in samples of a mode at c cycles per sample with quality q: the filter's damping
// r = 1/(c q + 1) sets an amplitude decay of pi c r per sample.
double ModeT60Seconds(double c, double q) { return std::log(1000.0) * (c * q + 1.0) / (M_PI * c) / kRate; }

TEST(ModalResonator, DecayGrowsTenfoldPerQuarterOfDamping) {
  // Quality 500 x 10^(4 x damping): the fundamental's T60 follows it through the filter damping.
  struct Row {
    const char* label;
    float damping;
    double seconds;
    double windowSec;
  } rows[] = {
      {"damping 0", 0.0f, 0.2, 0.002},
      {"damping 0.25", 0.25f, 0.6, 0.01},
      {"damping 0.5", 0.5f, 2.0, 0.01},
      {"damping 0.6", 0.6f, 4.5, 0.02},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.frequency = 0.02f;
    s.damping = row.damping;
    const Rendered fundamental = IsolatePair(s, 0, row.seconds);
    const double q = 500.0 * std::pow(10.0, 4.0 * row.damping);
    const double measured = test::EstimateT60(fundamental.main, kRate, row.windowSec);
    EXPECT_NEAR(measured / ModeT60Seconds(0.02, q), 1.0, 0.05);
  }
}

TEST(ModalResonator, LowBrightnessShortensTheUpperModes) {
  // Each mode's quality is the previous one's times a loss factor that starts at
  // 0.15 + 0.85 b (2 - b) and moves towards 1 by (2 - S) S / 10 per mode.
  struct Row {
    const char* label;
    float brightness;
    int mode;
  } rows[] = {
      {"dull, fundamental", 0.0f, 0}, {"dull, third partial", 0.0f, 2},
      {"dull, fifth partial", 0.0f, 4}, {"bright, third partial", 1.0f, 2},
      {"half, third partial", 0.25f, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.brightness = row.brightness;
    s.structure = 0.27f;
    const double structure = s.structure;
    const double flat = 1.0 - structure;
    const double b = (1.0 - 0.2 * std::pow(flat, 8.0)) * row.brightness;
    double loss = (2.0 - b) * b * 0.85 + 0.15;
    double q = 500.0 * std::pow(10.0, 4.0 * s.damping);
    for (int k = 0; k < row.mode; ++k) {
      loss += (1.0 - loss) * (2.0 - structure) * structure * 0.1;
      q *= loss;
    }
    const double c = (row.mode + 1) * s.frequency;
    const double expected = ModeT60Seconds(c, q);
    // Long enough to fall 35 dB, with windows short against the decay.
    const Rendered isolated = IsolatePair(s, row.mode / 2, std::clamp(expected, 0.05, 2.0));
    const double measured = test::EstimateT60(isolated.main, kRate, std::clamp(expected / 20.0, 0.0005, 0.01));
    EXPECT_NEAR(measured / expected, 1.0, 0.06);
  }
}

TEST(ModalResonator, PositionWeightsTheModesByACosineSeries) {
  struct Row {
    const char* label;
    float position;
    float weights[6];
  } rows[] = {
      {"position 0", 0.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"position 0.25", 0.25f, {1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f}},
      {"position 0.5", 0.5f, {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}},
  };
  Settings reference;
  std::vector<double> fullLevel;
  for (int pair = 0; pair < 3; ++pair) {
    const Rendered isolated = IsolatePair(reference, pair, 0.1);
    fullLevel.push_back(test::Rms(isolated.main));
    fullLevel.push_back(test::Rms(isolated.aux));
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.position = row.position;
    for (int pair = 0; pair < 3; ++pair) {
      const Rendered isolated = IsolatePair(s, pair, 0.1);
      for (int mode = 2 * pair; mode < 2 * pair + 2; ++mode) {
        EXPECT_NEAR(test::Rms(ModeSignal(isolated, mode)) / fullLevel[mode], row.weights[mode], 1e-5) << "mode " << mode;
      }
    }
  }
}

TEST(ModalResonator, PositionChangeGlidesAcrossOneBlock) {
  // Mode 1 alone on aux: moving the position from 0 to 0.5 fades its weight from 1 to 0 over
  // the next block instead of cutting it, and the block after is silent.
  Settings s;
  s.resolution = 2;
  ModalResonator held = MakeResonator(s);
  ModalResonator moved = MakeResonator(s);
  float in[kBlock] = {1.0f};
  float main[kBlock];
  float heldAux[kBlock];
  float movedAux[kBlock];
  for (int block = 0; block < 10; ++block) {
    held.Process(in, main, heldAux, kBlock);
    moved.Process(in, main, movedAux, kBlock);
    in[0] = 0.0f;
  }
  moved.mPosition = 0.5f;
  held.Process(in, main, heldAux, kBlock);
  moved.Process(in, main, movedAux, kBlock);
  float previousRatio = 1.0f;
  for (int i = 0; i < kBlock; ++i) {
    ASSERT_GT(std::fabs(heldAux[i]), 1e-4f);
    const float ratio = movedAux[i] / heldAux[i];
    EXPECT_LT(ratio, previousRatio) << "sample " << i;
    previousRatio = ratio;
  }
  EXPECT_GT(movedAux[0] / heldAux[0], 0.95f);
  EXPECT_LT(std::fabs(previousRatio), 1e-3f);
  moved.Process(in, main, movedAux, kBlock);
  EXPECT_EQ(test::Peak(movedAux), 0.0);
}

TEST(ModalResonator, EvenModesSoundOnMainAndOddModesOnAux) {
  Settings s;
  s.resolution = 12;
  const Rendered both = Strike(s, 0.3);
  const double f = s.frequency * kRate;
  for (int mode = 0; mode < 6; ++mode) {
    const double onMain = test::ToneMagnitude(both.main, kRate, (mode + 1) * f);
    const double onAux = test::ToneMagnitude(both.aux, kRate, (mode + 1) * f);
    SCOPED_TRACE(mode);
    if (mode % 2 == 0) {
      EXPECT_GT(onMain, 100.0 * onAux);
    } else {
      EXPECT_GT(onAux, 100.0 * onMain);
    }
  }
  s.position = 0.5f;
  EXPECT_EQ(test::Peak(Strike(s, 0.1).aux), 0.0); // all odd weights vanish
}

TEST(ModalResonator, CountsTheModesBelowTheTopFrequency) {
  struct Row {
    const char* label;
    float frequency;
    int resolution;
    int count;
  } rows[] = {
      {"24 harmonics fit below 0.49", 0.02f, 64, 24},
      {"25 harmonics fit", 0.0195f, 64, 25},
      {"limited by the resolution", 0.001f, 60, 60},
      {"resolution above 64 computes 64", 0.001f, 500, 64},
      {"negative resolution computes none", 0.001f, -3, 0},
      {"fundamental at 0.49", 0.49f, 60, 0},
      {"infinite frequency", INFINITY, 60, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.frequency = row.frequency;
    s.resolution = row.resolution;
    ModalResonator r = MakeResonator(s);
    EXPECT_EQ(r.ComputeFilters(), row.count);
  }
}

TEST(ModalResonator, AnOddCountStillSoundsItsTopMode) {
  // At 0.0195 cycles the 25th harmonic (0.4875, on main) is the last below the limit: it rings,
  // which it would not if the pairs were cut at 24 modes.
  Settings s;
  s.frequency = 0.0195f;
  s.resolution = 64;
  Rendered top = Strike(s, 0.2);
  s.resolution = 24;
  const Rendered cut = Strike(s, 0.2);
  for (size_t i = 0; i < top.main.size(); ++i) {
    top.main[i] -= cut.main[i];
  }
  EXPECT_GT(test::Rms(top.main), 0.05 * test::Rms(cut.main));
}

TEST(ModalResonator, TooHighAFundamentalIsSilent) {
  Settings s;
  s.frequency = 0.49f;
  const Rendered out = Strike(s, 0.05);
  EXPECT_EQ(test::Peak(out.main), 0.0);
  EXPECT_EQ(test::Peak(out.aux), 0.0);
}

TEST(ModalResonator, ExtremeSettingsStayFinite) {
  struct Row {
    const char* label;
    Settings settings;
  } rows[] = {
      {"all at their lows", {0.0001f, 0.0f, 0.0f, 0.0f, 0.0f, 60}},
      {"all at their highs", {0.4f, 0.9995f, 1.0f, 0.9995f, 0.9995f, 60}},
      {"lowest note, longest decay", {0.00002f, 0.9995f, 1.0f, 0.3f, 0.9995f, 60}},
      {"compressed and dull", {0.01f, 0.0f, 0.0f, 0.5f, 0.9995f, 28}},
      {"fields out of range", {-1.0f, 7.0f, -3.0f, 2.0f, 9.0f, 1000}},
      {"NaN fields", {NAN, NAN, NAN, NAN, NAN, 60}},
      {"infinite fields", {INFINITY, -INFINITY, INFINITY, INFINITY, -INFINITY, 12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModalResonator r = MakeResonator(row.settings);
    r.mPreviousPosition = 0.0f;
    std::vector<float> in(kBlock);
    std::vector<float> main(kBlock);
    std::vector<float> aux(kBlock);
    bool finite = true;
    // Full-scale noise-like input, then silence, for a second.
    for (int block = 0; block < 2000; ++block) {
      for (int i = 0; i < kBlock; ++i) {
        in[i] = block < 200 ? std::sin(1.7f * static_cast<float>(block * kBlock + i) * (1.0f + 0.3f * (i % 3))) : 0.0f;
      }
      r.Process(in.data(), main.data(), aux.data(), kBlock);
      finite = finite && test::AllFinite(main) && test::AllFinite(aux);
    }
    EXPECT_TRUE(finite);
  }
}

TEST(ModalResonator, ProcessDoesNotAllocate) {
  ModalResonator r = MakeResonator(Settings{});
  float in[kBlock] = {1.0f};
  float main[kBlock];
  float aux[kBlock];
  test::AllocationCounter counter;
  for (int block = 0; block < 100; ++block) {
    r.mPosition = 0.01f * static_cast<float>(block % 50);
    r.Process(in, main, aux, kBlock);
  }
  EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
} // namespace orvelle
