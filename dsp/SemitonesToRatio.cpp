/*
 * Fills both ratio tables during compilation from Exp2 in double, rounded to float.
 * SemitonesToRatio multiplies one entry of each, for example coarse entry 128 (ratio 1) by fine
 * entry 128 (half a semitone).
 */
#include "dsp/SemitonesToRatio.h"

#include "dsp/ConstexprMath.h"

namespace orvelle {
namespace {

constexpr std::array<float, 256> MakeCoarse() {
  std::array<float, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<float>(constexpr_math::Exp2((i - 128) / 12.0));
  }
  return t;
}

constexpr std::array<float, 256> MakeFine() {
  std::array<float, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<float>(constexpr_math::Exp2(i / 3072.0));
  }
  return t;
}

} // namespace

constexpr std::array<float, 256> kSemitoneRatioCoarse = MakeCoarse();
constexpr std::array<float, 256> kSemitoneRatioFine = MakeFine();

} // namespace orvelle
