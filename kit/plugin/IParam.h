#pragma once
// One parameter of a plug-in: its description (name, kind, range, step, unit, display texts)
// and its current value in plain units. The value is an atomic double so the UI thread and the
// audio thread may both read and write it without a lock; everything else is set once at
// construction on the UI thread and only read afterwards.
#include <atomic>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class IParam {
public:
  enum class EType { kDouble, kInt, kEnum, kBool };

  // Writes the text for a plain value. Called on the UI thread.
  using DisplayFunc = std::function<void(double value, std::string& text)>;

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Configuration (UI thread, before the parameter is used). Each resets the value to the default.
  // A stepped double keeps whatever value it is given, but edits in the editor land on its steps.
  void InitDouble(std::string_view name, double defaultValue, double minValue, double maxValue,
                  double step, std::string_view unitLabel = "", bool stepped = false);
  void InitInt(std::string_view name, int defaultValue, int minValue, int maxValue,
               std::string_view unitLabel = "");
  void InitEnum(std::string_view name, int defaultValue, std::initializer_list<std::string_view> texts);
  void InitEnum(std::string_view name, int defaultValue, const std::vector<std::string_view>& texts);
  void InitBool(std::string_view name, bool defaultValue, std::string_view offText = "off",
                std::string_view onText = "on");
  // Replaces the display texts and the kit's number formatting for every later display.
  void SetDisplayFunc(DisplayFunc func) { mDisplayFunc = std::move(func); }

  // Description.
  EType Type() const { return mType; }
  const std::string& GetName() const { return mName; }
  const std::string& GetLabel() const { return mLabel; }
  double GetDefault() const { return mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  // Whether edits in the editor land on whole steps: integers, enumerations, on/off and stepped
  // doubles.
  bool IsStepped() const { return mStepped; }
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // Empty for an index without a text.
  std::string_view GetDisplayText(int index) const;

  // Current value (any thread).
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  double GetNormalized() const { return ToNormalized(Value()); }

  // Stores the constrained value; a non-finite value leaves the parameter unchanged.
  void Set(double value);
  void SetNormalized(double normalized) {
    if (std::isfinite(normalized)) Set(FromNormalized(normalized));
  }
  void SetToDefault() { Set(mDefault); }

  // Conversions (pure). Constrain clamps to the range and rounds enum, int and bool values to
  // a whole step (halves away from zero); NaN gives the default.
  double Constrain(double value) const;
  // The constrained value moved to the nearest whole step counted from the minimum.
  double RoundToStep(double value) const;
  double ToNormalized(double value) const;
  double FromNormalized(double normalized) const;

  // The value as text: the display function when one is set, else the display text of the
  // rounded value when the parameter has texts, else the number with as many decimals as the
  // step needs. The unit label is not appended.
  void GetDisplay(double value, std::string& text) const;
  void GetDisplay(std::string& text) const { GetDisplay(Value(), text); }

private:
  void InitCommon(std::string_view name, EType type, double defaultValue, double minValue,
                  double maxValue, double step, std::string_view unitLabel);

  EType mType = EType::kDouble;
  std::string mName;
  std::string mLabel;
  double mDefault = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 0.001;
  bool mStepped = false;
  int mDisplayDecimals = 3;
  std::vector<std::string> mDisplayTexts;
  DisplayFunc mDisplayFunc;
  std::atomic<double> mValue{0.0};
};

} // namespace kit
