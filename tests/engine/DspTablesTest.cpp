// The pitch-ratio lookup and the engine's constant tables against their rules and known rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/EngineTables.h"
#include "dsp/SemitonesToRatio.h"

namespace orvelle {
namespace {

// Distance in units in the last place between two floats of the same sign.
int64_t UlpDistance(float a, float b) {
  int32_t ia = 0;
  int32_t ib = 0;
  // Copying the bits into an int32 (instead of casting the pointer) gives the float's bit pattern.
  // For finite floats of one sign, these patterns are ordered like the values, so their difference
  // counts the representable floats between them. For example, 1.0f and the next float above it
  // are 1 apart.
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  // Widening to 64 bits before subtracting keeps the difference of two large 32-bit patterns from
  // overflowing.
  return std::llabs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib));
}

TEST(SemitonesToRatio, FollowsTwoToTheTwelfthAcrossTheRange) {
  // Coarse and fine entries each carry half a unit of float rounding and the product another,
  // so the ratio stays within a few parts in 10^7; the fine step (1/256 semitone) truncates the
  // fraction, so a sweep at arbitrary points is compared with the truncated pitch.
  double worst = 0.0;
  // 10240 points, 0.025 semitone apart, run from -128 up to 127.975, so the whole table range is
  // covered but never the clamped top end.
  for (int k = 0; k < 256 * 40; ++k) {
    const float s = -128.0f + static_cast<float>(k) * (256.0f / (256 * 40));
    // Floors the offset from -128 to whole 1/256 steps. For example, s = -127.975 gives an offset
    // of 6.4 steps, floored to 6, so the expected pitch is -127.9765625.
    const double truncated = std::floor((static_cast<double>(s) + 128.0) * 256.0) / 256.0 - 128.0;
    const double expected = std::exp2(truncated / 12.0);
    // A relative error, so ratios near 6e-4 at the bottom weigh as much as those above a thousand
    // at the top.
    worst = std::max(worst, std::fabs(SemitonesToRatio(s) / expected - 1.0));
  }
  // The 4e-7 bound is the worst relative error over the whole sweep.
  EXPECT_LT(worst, 4e-7);
}

// Rows with tolerance 0 must match exactly. The 2e-3 on the top rows is absolute, and with a ratio
// above a thousand it is about one part in 10^6.
TEST(SemitonesToRatio, KnownPointsAndClampedEnds) {
  struct Row {
    const char* label;
    float semitones;
    float expected;
    float tolerance;
  } rows[] = {
      {"unison is exactly one", 0.0f, 1.0f, 0.0f},
      {"an octave is exactly two", 12.0f, 2.0f, 0.0f},
      {"lowest entry", -128.0f, 0.0006151958f, 1e-10f},
      {"half a semitone down uses coarse 127 and fine 128", -0.5f,
       static_cast<float>(std::exp2(-1.0 / 12.0) * std::exp2(128.0 / 3072.0)), 2e-7f},
      {"below the range holds the lowest ratio", -500.0f, 0.0006151958f, 1e-10f},
      {"just below 128 stays in the top entries", std::nextafter(128.0f, 0.0f),
       static_cast<float>(std::exp2(127.0 / 12.0) * std::exp2(255.0 / 3072.0)), 2e-3f},
      {"above the range holds the highest ratio", 245.0f,
       static_cast<float>(std::exp2(127.0 / 12.0) * std::exp2(255.0 / 3072.0)), 2e-3f},
      {"infinity holds the highest ratio", INFINITY,
       static_cast<float>(std::exp2(127.0 / 12.0) * std::exp2(255.0 / 3072.0)), 2e-3f},
      {"NaN reads the lowest ratio", NAN, 0.0006151958f, 1e-10f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_NEAR(SemitonesToRatio(row.semitones), row.expected, row.tolerance);
  }
}

// Each rule is evaluated in double, rounded to float and compared bit-wise. Coarse index 128 is
// unison. The four-decade table runs from 10^0 at entry 0 to 10^4 at entry 256. Damping runs from
// 100 at entry 0 down to 1/2.01 at entry 256.
TEST(EngineTables, RuleTablesWithinOneUlp) {
  struct Row {
    const char* label;
    const float* table;
    int size;
    double (*rule)(int);
    int64_t ulps;
  } rows[] = {
      {"coarse ratio", kSemitoneRatioCoarse.data(), 256, [](int i) { return std::exp2((i - 128) / 12.0); }, 1},
      {"fine ratio", kSemitoneRatioFine.data(), 256, [](int i) { return std::exp2(i / 3072.0); }, 1},
      {"four decades", kFourDecades.data(), 257, [](int i) { return std::pow(10.0, i / 64.0); }, 1},
      {"svf cutoff", kSvfCutoff.data(), 257, [](int i) { return std::tan(M_PI * 0.497 * i / 256.0); }, 1},
      {"svf damping", kSvfDamping.data(), 257, [](int i) { return 1.0 / (0.01 + i / 128.0); }, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    for (int i = 0; i < row.size; ++i) {
      // ASSERT leaves the test at the first bad entry, so tables later in the list go unchecked
      // once one fails.
      ASSERT_LE(UlpDistance(row.table[i], static_cast<float>(row.rule(i))), row.ulps) << "entry " << i;
    }
  }
}

TEST(EngineTables, SineTableIsOnePeriodAndAQuarter) {
  // 5121 entries hold 4096 steps per period plus a quarter plus one. A cosine can therefore be
  // read 1024 steps ahead of any sine index up to 4096.
  for (int i = 0; i < 5121; ++i) {
    const double exact = std::sin(2.0 * M_PI * i / 4096.0);
    // One ulp of the entry; at the zero crossings the double reference itself is only good to
    // a few 1e-16.
    const double ulp = std::max(1e-15, std::fabs(exact) * 0x1p-23);
    ASSERT_LE(std::fabs(kSineTable[i] - exact), ulp) << "entry " << i;
  }
  // The peaks must be exact, not just within an ulp.
  EXPECT_EQ(kSineTable[1024], 1.0f);
  EXPECT_EQ(kSineTable[3072], -1.0f);
  EXPECT_EQ(kSineTable[5120], 1.0f); // the guard quarter repeats the cosine of step 4096
}

TEST(EngineTables, SvfGainNormalisesTheDampingTwoFilter) {
  for (int i = 0; i < 257; ++i) {
    const float g = kSvfCutoff[i];
    // This is 1/(1 + g)^2 in float. At entry 0, g = 0 and h = 1.
    const float h = 1.0f / (1.0f + 2.0f * g + g * g);
    // Compared as a ratio because g grows large near entry 256 and h becomes tiny.
    ASSERT_NEAR(kSvfGain[i] / h, 1.0f, 5e-6f) << "entry " << i;
  }
}

TEST(EngineTables, KnownRowsOfTheMeasuredTables) {
  struct Row {
    const char* label;
    const float* table;
    int index;
    float expected;
  } rows[] = {
      {"stiffness first", kStiffness.data(), 0, -0.0625f},
      {"stiffness end of compression", kStiffness.data(), 63, -0.0009765625f},
      {"stiffness harmonic start", kStiffness.data(), 64, 0.0f},
      {"stiffness harmonic end", kStiffness.data(), 76, 0.0f},
      {"stiffness rise start", kStiffness.data(), 77, 0.0000603f},
      {"stiffness 84", kStiffness.data(), 84, 0.002416076f},
      {"stiffness 148", kStiffness.data(), 148, 0.0749965f},
      {"stiffness 228", kStiffness.data(), 228, 0.9311782f},
      {"stiffness 231", kStiffness.data(), 231, 1.000001f},
      {"stiffness 240", kStiffness.data(), 240, 1.048005f},
      {"stiffness 254", kStiffness.data(), 254, 1.945399f},
      {"stiffness top", kStiffness.data(), 256, 2.0f},
      {"compensation first", kStringDelayCompensation.data(), 0, 0.25f},
      {"compensation 12", kStringDelayCompensation.data(), 12, 0.1475836f},
      {"compensation 96", kStringDelayCompensation.data(), 96, 0.001243392f},
      {"compensation last", kStringDelayCompensation.data(), 256, 0.0000001204694f},
      {"strike first", kStrikeLevels.data(), 0, 1.0f},
      {"strike 128", kStrikeLevels.data(), 128, 0.5023562f},
      {"strike last", kStrikeLevels.data(), 256, 0.009337055f},
      {"fm lowest", kFmRatioQuantiser.data(), 0, -12.0f},
      {"fm line 6", kFmRatioQuantiser.data(), 6, -11.11f},
      {"fm line 12", kFmRatioQuantiser.data(), 12, -6.73f},
      {"fm unison plateau", kFmRatioQuantiser.data(), 30, 0.0f},
      {"fm fifth plateau", kFmRatioQuantiser.data(), 49, 7.817954f},
      {"fm line 118", kFmRatioQuantiser.data(), 118, 30.75f},
      {"fm line 124", kFmRatioQuantiser.data(), 124, 35.25f},
      {"fm top", kFmRatioQuantiser.data(), 128, 36.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The tolerance is 2e-6 relative plus 1e-12, so rows expected to be exactly zero must be
    // within 1e-12.
    EXPECT_NEAR(row.table[row.index], row.expected, std::fabs(row.expected) * 2e-6f + 1e-12f);
  }
}

TEST(EngineTables, MeasuredTablesAreSmoothAndMonotone) {
  // Between their known rows these tables only rise or only fall; a wrong anchor or an
  // overshooting interpolation would break the order.
  struct Row {
    const char* label;
    const float* table;
    int first;
    int last;
    bool rising;
  } rows[] = {
      {"stiffness", kStiffness.data(), 0, 256, true},
      {"compensation", kStringDelayCompensation.data(), 0, 256, false},
      {"strike", kStrikeLevels.data(), 0, 256, false},
      {"fm ratio", kFmRatioQuantiser.data(), 0, 128, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Comparisons are non-strict, so plateaus such as stiffness 64 to 76 pass. Entry `last` is
    // read as i + 1, so each table needs last + 1 entries.
    for (int i = row.first; i < row.last; ++i) {
      if (row.rising) {
        ASSERT_LE(row.table[i], row.table[i + 1]) << "entry " << i;
      } else {
        ASSERT_GE(row.table[i], row.table[i + 1]) << "entry " << i;
      }
    }
  }
}

TEST(EngineTables, StiffnessRiseStaysNearItsCurve) {
  for (int i = 77; i <= 230; ++i) {
    // At i = 77 the curve gives 0.01 x (10^0.0026 - 1), about 6.01e-5, next to the known row
    // 0.0000603.
    const double curve = 0.01 * (std::pow(10.0, (i / 256.0 - 0.3) / 0.3) - 1.0);
    ASSERT_NEAR(kStiffness[i] / curve, 1.0, 0.012) << "entry " << i;
  }
  for (int i = 0; i < 64; ++i) {
    // Exact equality holds because i/1024 and 0.0625 are both exact in float. For example, i = 63
    // gives -0.0009765625, the known end of compression.
    ASSERT_EQ(kStiffness[i], i / 1024.0f - 0.0625f) << "entry " << i;
  }
}

TEST(EngineTables, CompensationFallsGeometrically) {
  // About a factor 2.52 every 16 entries from entry 48 on.
  for (int i = 48; i + 16 <= 256; ++i) {
    const double factor = kStringDelayCompensation[i] / kStringDelayCompensation[i + 16];
    // Ten such steps from entry 96 (0.001243) divide it by about 2.52^10, roughly 10^4, which
    // reaches the last entry's 1.2e-7.
    ASSERT_NEAR(factor, 2.52, 0.05) << "entry " << i;
  }
}

} // namespace
} // namespace orvelle
