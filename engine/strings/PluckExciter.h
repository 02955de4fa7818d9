#pragma once
// Placeholder pluck generator of the string models: writes silence until the strings are built.

namespace orvelle {

struct PluckExciter {
  void Reset() {}

  // Writes n samples.
  void Process(float* out, int n) {
    for (int i = 0; i < n; ++i) {
      out[i] = 0.0f;
    }
  }
};

} // namespace orvelle
