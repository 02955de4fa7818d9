#pragma once
// Clamping for values that arrive from parameters, presets or the host.

namespace orvelle {

// value limited to [low, high]; NaN gives low, so a bad value can never reach the DSP state.
inline double ClampParameter(double value, double low, double high) {
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

} // namespace orvelle
