#pragma once
// Placeholder waveguide string of the string models: silent until the strings are built.

namespace orvelle {

struct StringModel {
  // Initial state; dispersion selects the dispersive process.
  void Init(bool) {}

  // Adds n samples of the loop output to main and of the pickup to aux (nothing while silent).
  void Process(const float*, float*, float*, int) {}
};

} // namespace orvelle
