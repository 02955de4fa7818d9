/*
 * Sets up each kind of parameter through one shared routine, then converts values between plain
 * units, normalized 0..1 and text. InitCommon resets the range, step, texts and display function,
 * so the kind-specific parts (the stepped flag, the enum and bool texts) are written after it. Set
 * and the normalized conversions go through Constrain, so stored values stay inside the range.
 */
#include "kit/plugin/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit {

namespace {

// Decimals needed to show a multiple of step exactly (0.001 needs 3); at most 6.
int DecimalsForStep(double step) {
  // Tries 0 to 5 decimals: a step of 0.25 scales to 2.5 at d=1, which is not whole, and to 25 at
  // d=2, so it needs 2 decimals.
  for (int d = 0; d < 6; ++d) {
    const double scaled = step * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled)) return d;
  }
  return 6;
}

} // namespace

void IParam::InitCommon(std::string_view name, EType type, double defaultValue, double minValue,
                        double maxValue, double step, std::string_view unitLabel) {
  mType = type;
  mName = name;
  mLabel = unitLabel;
  mMin = std::min(minValue, maxValue);
  mMax = std::max(minValue, maxValue);
  // A zero or negative step becomes 1, so RoundToStep never divides by zero.
  mStep = step > 0.0 ? step : 1.0;
  mStepped = type != EType::kDouble;
  mDisplayDecimals = DecimalsForStep(mStep);
  mDisplayTexts.clear();
  mDisplayFunc = nullptr;
  // The default is clamped before it is stored, so an int default of 10 on a range of 0..5 starts
  // at 5.
  mDefault = std::clamp(defaultValue, mMin, mMax);
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitDouble(std::string_view name, double defaultValue, double minValue, double maxValue,
                        double step, std::string_view unitLabel, bool stepped) {
  InitCommon(name, EType::kDouble, defaultValue, minValue, maxValue, step, unitLabel);
  mStepped = stepped;
}

void IParam::InitInt(std::string_view name, int defaultValue, int minValue, int maxValue,
                     std::string_view unitLabel) {
  InitCommon(name, EType::kInt, defaultValue, minValue, maxValue, 1.0, unitLabel);
}

void IParam::InitEnum(std::string_view name, int defaultValue, std::initializer_list<std::string_view> texts) {
  InitEnum(name, defaultValue, std::vector<std::string_view>(texts));
}

void IParam::InitEnum(std::string_view name, int defaultValue, const std::vector<std::string_view>& texts) {
  // An empty text list still gives the range 0..0 rather than a reversed one; three texts give
  // 0..2.
  const int count = std::max<int>(1, static_cast<int>(texts.size()));
  InitCommon(name, EType::kEnum, defaultValue, 0.0, count - 1, 1.0, "");
  mDisplayTexts.assign(texts.begin(), texts.end());
}

void IParam::InitBool(std::string_view name, bool defaultValue, std::string_view offText, std::string_view onText) {
  InitCommon(name, EType::kBool, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, "");
  mDisplayTexts = {std::string(offText), std::string(onText)};
}

std::string_view IParam::GetDisplayText(int index) const {
  if (index < 0 || index >= NDisplayTexts()) return {};
  return mDisplayTexts[static_cast<size_t>(index)];
}

void IParam::Set(double value) {
  if (!std::isfinite(value)) return;
  mValue.store(Constrain(value), std::memory_order_relaxed);
}

double IParam::Constrain(double value) const {
  if (std::isnan(value)) return mDefault;
  double v = std::clamp(value, mMin, mMax);
  if (mType != EType::kDouble) v = std::clamp(std::round(v), mMin, mMax);
  return v;
}

double IParam::RoundToStep(double value) const {
  // Steps count from the minimum. On 0..1 with a step of 0.4, a value of 1 gives 2.5 steps, which
  // rounds to 3 and gives 1.2; the outer Constrain pulls that back to 1.
  return Constrain(mMin + std::round((Constrain(value) - mMin) / mStep) * mStep);
}

double IParam::ToNormalized(double value) const {
  const double range = GetRange();
  // A zero-width range, such as an enum with one text, maps to 0 instead of dividing by zero.
  if (range <= 0.0 || std::isnan(value)) return 0.0;
  return std::clamp((value - mMin) / range, 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const {
  if (std::isnan(normalized)) return mDefault;
  // On an int range of 0..10, 0.46 gives 4.6, which Constrain rounds to 5.
  return Constrain(mMin + std::clamp(normalized, 0.0, 1.0) * GetRange());
}

void IParam::GetDisplay(double value, std::string& text) const {
  if (mDisplayFunc) {
    mDisplayFunc(value, text);
    return;
  }
  if (!mDisplayTexts.empty()) {
    // The value (NaN counts as the default) is clamped and rounded to a text index: a bool at 0.7
    // shows its on text.
    text = GetDisplayText(static_cast<int>(std::round(std::clamp(std::isnan(value) ? mDefault : value, mMin, mMax))));
    return;
  }
  char buffer[64];
  if (mType == EType::kDouble)
    std::snprintf(buffer, sizeof buffer, "%.*f", mDisplayDecimals, value);
  else
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(Constrain(value)));
  text = buffer;
}

} // namespace kit
