#pragma once
// The ranges of the parameters whose values the effects check again where they arrive, and the
// clamp that holds a value arriving from a parameter, a preset or the host to its range.

namespace orvelle {

struct ParamRange {
  double min;
  double max;
};

inline constexpr ParamRange kUnitRange{0.0, 1.0};              // the plain 0..1 knobs
inline constexpr ParamRange kPercentRange{0.0, 100.0};         // mixes and amounts in %
inline constexpr ParamRange kBipolarToneRange{-100.0, 100.0};  // Delay Tone, Reverb Tone
inline constexpr ParamRange kDelayTimeRangeMs{1.0, 2000.0};
inline constexpr ParamRange kDelayFeedbackRangePercent{0.0, 110.0};
inline constexpr ParamRange kReverbPreDelayRangeMs{0.0, 200.0};
inline constexpr ParamRange kLFORateRangeHz{0.01, 3.0};

// value limited to [low, high]; NaN gives low, so a bad value can never reach the DSP state.
inline double ClampParameter(double value, double low, double high) {
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

inline double ClampParameter(double value, ParamRange range) { return ClampParameter(value, range.min, range.max); }

} // namespace orvelle
