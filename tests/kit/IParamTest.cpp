/*
 * Table-driven tests of IParam across seven kinds set up by InitKind: clamping, rounding of
 * stepped kinds, mapping to and from the normalised 0..1 range, display text, and ignoring
 * non-finite input. Each row builds a fresh IParam, so no state passes from one row to the next.
 */
#include "kit/plugin/IParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kit {
namespace {

enum class Kind { kDouble01, kDoubleTone, kDoublePercent, kSemitones, kInt, kEnum, kBool };

// Each kind maps to one Init call with a fixed name, default, range and step; kSemitones is the
// only double here whose IsStepped is true, as SteppedKindsRoundToTheirSteps checks.
void InitKind(IParam& p, Kind kind) {
  switch (kind) {
    case Kind::kDouble01: p.InitDouble("Structure", 0.5, 0.0, 1.0, 0.001); break;
    case Kind::kDoubleTone: p.InitDouble("Tone", -10, -100, 100, 1); break;
    case Kind::kDoublePercent: p.InitDouble("Feedback", 35, 0, 110, 0.1, "%"); break;
    case Kind::kSemitones: p.InitDouble("Frequency", 0, -4, 4, 1.0 / 12.0, "", true); break;
    case Kind::kInt: p.InitInt("Dest", -1, -1, 103); break;
    case Kind::kEnum: p.InitEnum("Mode", 1, {"Dual", "PingPong", "Single", "Cascade"}); break;
    case Kind::kBool: p.InitBool("Sync", false); break;
  }
}

TEST(IParam, ConstrainsNormalisesAndFormatsEveryKind) {
  struct Row {
    const char* label;
    Kind kind;
    double input;
    double stored;
    double normalized;
    const char* text;
  };
  // Normalising maps min..max onto 0..1: -10 in -100..100 gives 90 / 200 = 0.45, and 51 in -1..103
  // gives 52 / 104. The rows show display decimals following the step (0.001 gives three, 1 gives
  // none, 0.1 gives one), while the 1/12 step shows six.
  const Row rows[] = {
    {"double in range", Kind::kDouble01, 0.25, 0.25, 0.25, "0.250"},
    {"double above range", Kind::kDouble01, 1.7, 1.0, 1.0, "1.000"},
    {"double below range", Kind::kDouble01, -3.0, 0.0, 0.0, "0.000"},
    {"double keeps off-step values", Kind::kDouble01, 0.12345, 0.12345, 0.12345, "0.123"},
    {"negative double, whole step", Kind::kDoubleTone, -10, -10, 0.45, "-10"},
    {"tenth step", Kind::kDoublePercent, 35, 35, 35.0 / 110.0, "35.0"},
    {"stepped double keeps off-step values", Kind::kSemitones, 0.5, 0.5, 4.5 / 8.0, "0.500000"},
    {"int rounds half away", Kind::kInt, 50.5, 51, 52.0 / 104.0, "51"},
    {"int clamps", Kind::kInt, -7, -1, 0.0, "-1"},
    {"enum rounds", Kind::kEnum, 1.4, 1, 1.0 / 3.0, "PingPong"},
    {"enum clamps high", Kind::kEnum, 7, 3, 1.0, "Cascade"},
    {"enum clamps low", Kind::kEnum, -2, 0, 0.0, "Dual"},
    {"bool on", Kind::kBool, 0.6, 1, 1.0, "on"},
    {"bool off", Kind::kBool, 0.2, 0, 0.0, "off"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    IParam p;
    InitKind(p, row.kind);
    p.Set(row.input);
    EXPECT_DOUBLE_EQ(p.Value(), row.stored);
    EXPECT_NEAR(p.GetNormalized(), row.normalized, 1e-12);
    // FromNormalized inverts GetNormalized, so the round trip must give back exactly the stored
    // value.
    EXPECT_DOUBLE_EQ(p.FromNormalized(p.GetNormalized()), row.stored);
    std::string text;
    p.GetDisplay(text);
    EXPECT_EQ(text, row.text);
  }
}

TEST(IParam, NonFiniteValueLeavesParameterUnchanged) {
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  // NaN and both infinities go through both Set and SetNormalized, and each must leave the value
  // the kind was initialised with.
  for (Kind kind : {Kind::kDouble01, Kind::kInt, Kind::kEnum, Kind::kBool}) {
    IParam p;
    InitKind(p, kind);
    const double before = p.Value();
    for (double v : bad) {
      p.Set(v);
      p.SetNormalized(v);
      EXPECT_DOUBLE_EQ(p.Value(), before);
    }
    std::string text;
    p.GetDisplay(std::nan(""), text);  // must not crash or read out of range
  }
}

TEST(IParam, NormalisedValuesSnapToSteps) {
  IParam p;
  InitKind(p, Kind::kEnum);
  p.SetNormalized(0.3);  // 0.9 of 0..3
  EXPECT_DOUBLE_EQ(p.Value(), 1.0);
  p.SetNormalized(0.5);  // 1.5 rounds away from zero
  EXPECT_DOUBLE_EQ(p.Value(), 2.0);
  // A normalised value below 0 clamps to the first text, index 0.
  p.SetNormalized(-1.0);
  EXPECT_DOUBLE_EQ(p.Value(), 0.0);
}

// Edits land on whole steps for every kind but a plain double; the value stored is never moved.
TEST(IParam, SteppedKindsRoundToTheirSteps) {
  struct Row {
    const char* label;
    Kind kind;
    bool stepped;
    double input;
    double rounded;
  };
  // RoundToStep rounds even a plain double to its 0.001 step. For semitones 0.05 is 0.6 of a step
  // and goes up to 1/12, -0.3 is -3.6 steps and goes to -4/12, and 9.0 clamps to the maximum 4.0.
  const Row rows[] = {
      {"plain double", Kind::kDouble01, false, 0.12345, 0.123},
      {"semitones up", Kind::kSemitones, true, 0.05, 1.0 / 12.0},
      {"semitones down", Kind::kSemitones, true, -0.3, -4.0 / 12.0},
      {"semitones beyond the range", Kind::kSemitones, true, 9.0, 4.0},
      {"int", Kind::kInt, true, 50.4, 50},
      {"enum", Kind::kEnum, true, 2.6, 3},
      {"bool", Kind::kBool, true, 0.7, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    IParam p;
    InitKind(p, row.kind);
    EXPECT_EQ(p.IsStepped(), row.stepped);
    EXPECT_NEAR(p.RoundToStep(row.input), row.rounded, 1e-12);
  }
}

TEST(IParam, DisplayFunctionReplacesTextsAndNumbers) {
  IParam p;
  InitKind(p, Kind::kEnum);
  // The display function replaces the formatting of values, but GetDisplayText still returns the
  // enumeration's own texts and returns empty for indices outside 0..3, such as 4 and -1.
  p.SetDisplayFunc([](double v, std::string& text) { char buffer[16];
    std::snprintf(buffer, sizeof buffer, "v%d", static_cast<int>(v));
    text = buffer; });
  std::string text;
  p.GetDisplay(2.0, text);
  EXPECT_EQ(text, "v2");
  EXPECT_EQ(p.GetDisplayText(3), "Cascade");
  EXPECT_EQ(p.GetDisplayText(4), "");
  EXPECT_EQ(p.GetDisplayText(-1), "");
}

} // namespace
} // namespace kit
