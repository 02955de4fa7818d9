/*
 * Builds every table declared in EngineTables.h during compilation: helpers in the anonymous
 * namespace work each entry out in double precision with the constexpr maths and round it to
 * float, and the constexpr definitions at the end call them, so nothing runs at start-up. Plain
 * formulas go through MakeByRule. The stiffness, string-delay and strike tables come from monotone
 * cubic interpolation of anchor rows, and the FM table joins flat plateaus with straight lines.
 */
#include "dsp/EngineTables.h"

#include "dsp/AnchorInterpolation.h"
#include "dsp/ConstexprMath.h"

namespace orvelle {
namespace {

namespace cm = constexpr_math;

constexpr std::array<float, 5121> MakeSine() {
  // Built from one quarter wave by symmetry, so 0, +-1 and the zero crossings are exact.
  std::array<float, 5121> t{};
  for (int i = 0; i < 5121; ++i) {
    // Entries 4096 to 5120 wrap to p = 0 to 1024, so the extra quarter repeats the first quarter
    // exactly.
    const int p = i % kSineTableSteps;
    const int q = kSineTableSteps / 4;
    int k = p;
    double sign = 1.0;
    // Folds p into 0..q with a sign. For example, p = 3000 lies in the third quarter, so k = 952
    // and sign is -1, since sin of 3000 steps is minus sin of 952 steps.
    if (p > 3 * q) {
      k = kSineTableSteps - p;
      sign = -1.0;
    } else if (p > 2 * q) {
      k = p - 2 * q;
      sign = -1.0;
    } else if (p > q) {
      k = 2 * q - p;
    }
    // k never exceeds q, so the angle stays within [0, pi/2], where SinSmall is meant to run.
    t[i] = static_cast<float>(sign * cm::SinSmall(2.0 * cm::kPi * k / kSineTableSteps));
  }
  return t;
}

template <typename Rule>
constexpr std::array<float, 257> MakeByRule(Rule rule) {
  std::array<float, 257> t{};
  for (int i = 0; i < 257; ++i) {
    t[i] = static_cast<float>(rule(i));
  }
  return t;
}

// The factor 0.497 keeps the angle below pi/2 at i = 256, so tan stays finite; i = 0 gives 0.
constexpr double SvfCutoff(int i) { return cm::Tan(cm::kPi * 0.497 * i / 256.0); }

constexpr std::array<float, 257> MakeSvfGain() {
  std::array<float, 257> t{};
  for (int i = 0; i < 257; ++i) {
    // g is rounded to float first, as kSvfCutoff stores it, so the gain comes from the same
    // coefficient the table holds.
    const float g = static_cast<float>(SvfCutoff(i));
    t[i] = 1.0f / ((1.0f + g) * (1.0f + g));
  }
  return t;
}

// The rise of the stretch follows 0.01 (10^((i/256 - 0.3)/0.3) - 1) to within about 1 %; the
// known rows fix the exact shape, so the table is that curve times a correction interpolated
// between the rows.
constexpr double StiffnessCurve(int i) { return 0.01 * (cm::Exp10((i / 256.0 - 0.3) / 0.3) - 1.0); }

constexpr std::array<AnchorRow, 10> kStiffnessRiseRows = {{
    {77, 0.0000603}, {84, 0.002416076}, {100, 0.01008346}, {124, 0.03131615}, {148, 0.0749965},
    {172, 0.1648567}, {196, 0.3497191}, {212, 0.5718589}, {228, 0.9311782}, {230, 0.9894904},
}};

constexpr std::array<AnchorRow, 15> kStiffnessTopRows = {{
    {231, 1.000001}, {232, 1.000038}, {234, 1.000965}, {236, 1.005639}, {238, 1.019044},
    {240, 1.048005}, {242, 1.100462}, {244, 1.183991}, {246, 1.303357}, {248, 1.457101},
    {250, 1.633726}, {252, 1.808824}, {254, 1.945399}, {255, 2.0}, {256, 2.0},
}};

// Each rise row is divided by the curve at its index. Stiffness multiplies the interpolated ratio
// back by the curve, so at every row index it returns that row's value.
constexpr std::array<AnchorRow, 10> StiffnessCorrectionRows() {
  std::array<AnchorRow, 10> rows{};
  for (size_t k = 0; k < rows.size(); ++k) {
    const int i = static_cast<int>(kStiffnessRiseRows[k].index);
    rows[k] = {kStiffnessRiseRows[k].index, kStiffnessRiseRows[k].value / StiffnessCurve(i)};
  }
  return rows;
}

// Four pieces: a line from -0.0625 at 0 to just below 0 at 63, exactly 0 from 64 to 76, the
// corrected curve from 77 to 230, and the top rows from 231 on, reaching 2 at 255 and 256. Each
// interpolated piece stays within its rows' index range, as InterpolateAnchors requires.
constexpr double Stiffness(int i) {
  if (i < 64) {
    return i / 1024.0 - 0.0625;
  }
  if (i < 77) {
    return 0.0;
  }
  if (i <= 230) {
    return StiffnessCurve(i) * InterpolateAnchors(StiffnessCorrectionRows(), i);
  }
  return InterpolateAnchors(kStiffnessTopRows, i);
}

// The logarithm of the compensation falls almost linearly, so it is interpolated in the log domain.
constexpr std::array<AnchorRow, 16> kStringDelayCompensationRows = {{
    {0, 0.25}, {2, 0.2316545}, {4, 0.2135503}, {8, 0.1789406}, {12, 0.1475836}, {16, 0.1202537},
    {32, 0.04972226}, {48, 0.01986852}, {64, 0.007893466}, {80, 0.003133066}, {96, 0.001243392},
    {128, 0.0001958229}, {160, 0.00003084018}, {192, 0.000004857023}, {224, 0.0000007649332},
    {256, 0.0000001204694},
}};

constexpr std::array<AnchorRow, 16> LogRows(const std::array<AnchorRow, 16>& rows) {
  std::array<AnchorRow, 16> out{};
  for (size_t k = 0; k < rows.size(); ++k) {
    out[k] = {rows[k].index, cm::Log(rows[k].value)};
  }
  return out;
}

constexpr double StringDelayCompensation(int i) {
  // Every row value is positive, as Log needs. Interpolating the logarithms and then taking Exp
  // keeps every entry positive and returns each row's value at its index.
  return cm::Exp(InterpolateAnchors(LogRows(kStringDelayCompensationRows), i));
}

constexpr std::array<AnchorRow, 17> kStrikeLevelRows = {{
    {0, 1.0}, {16, 0.9108325}, {32, 0.834942}, {48, 0.7683927}, {64, 0.7084883}, {80, 0.6532829},
    {96, 0.6012946}, {112, 0.5513282}, {128, 0.5023562}, {144, 0.4534294}, {160, 0.403602},
    {176, 0.3518577}, {192, 0.2970219}, {208, 0.2376472}, {224, 0.1718424}, {240, 0.09700093},
    {256, 0.009337055},
}};

constexpr double StrikeLevel(int i) { return InterpolateAnchors(kStrikeLevelRows, i); }

// Plateaus of the FM ratio (first entry, last entry, semitones); between two plateaus the entries
// lie on the line from the last entry of one to the first entry of the next.
struct Plateau {
  // first and last are inclusive entry indices.
  int first;
  int last;
  double semitones;
};

constexpr std::array<Plateau, 23> kFmPlateaus = {{
    {0, 2, -12.0}, {3, 5, -11.84}, {13, 15, -6.0}, {19, 21, -4.182046}, {29, 31, 0.0},
    {32, 34, 0.16}, {42, 44, 6.0}, {48, 50, 7.817954}, {54, 56, 9.688259}, {60, 62, 12.0},
    {63, 65, 12.16}, {69, 71, 14.0391}, {75, 77, 17.51318}, {78, 80, 18.0}, {82, 84, 19.01955},
    {85, 87, 19.81795}, {89, 91, 21.50978}, {95, 97, 24.0}, {99, 101, 25.01955}, {105, 107, 26.8375},
    {109, 111, 27.86314}, {115, 117, 30.0}, {125, 128, 36.0},
}};

// Every entry is written: the plateaus start at 0 and end at 128, and each gap between them is
// filled. Between {3, 5, -11.84} and {13, 15, -6}, span is 8, so entry 9 is -11.84 + 5.84 x 4/8 =
// -8.92.
constexpr std::array<float, 129> MakeFmRatioQuantiser() {
  std::array<float, 129> t{};
  for (size_t p = 0; p < kFmPlateaus.size(); ++p) {
    const Plateau& here = kFmPlateaus[p];
    for (int i = here.first; i <= here.last; ++i) {
      t[i] = static_cast<float>(here.semitones);
    }
    if (p + 1 < kFmPlateaus.size()) {
      const Plateau& next = kFmPlateaus[p + 1];
      const double span = next.first - here.last;
      for (int i = here.last + 1; i < next.first; ++i) {
        t[i] = static_cast<float>(here.semitones + (next.semitones - here.semitones) * (i - here.last) / span);
      }
    }
  }
  return t;
}

} // namespace

// constexpr makes these const, and the header's extern declarations give them external linkage, so
// other files read the compiled values.
constexpr std::array<float, 5121> kSineTable = MakeSine();
constexpr std::array<float, 257> kFourDecades = MakeByRule([](int i) { return cm::Exp10(i / 64.0); });
constexpr std::array<float, 257> kSvfCutoff = MakeByRule(SvfCutoff);
constexpr std::array<float, 257> kSvfDamping = MakeByRule([](int i) { return 1.0 / (0.01 + i / 128.0); });
constexpr std::array<float, 257> kSvfGain = MakeSvfGain();
constexpr std::array<float, 257> kStiffness = MakeByRule(Stiffness);
constexpr std::array<float, 257> kStringDelayCompensation = MakeByRule(StringDelayCompensation);
constexpr std::array<float, 257> kStrikeLevels = MakeByRule(StrikeLevel);
constexpr std::array<float, 129> kFmRatioQuantiser = MakeFmRatioQuantiser();

} // namespace orvelle
