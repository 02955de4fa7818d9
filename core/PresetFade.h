#pragma once
// The gain around preset and state changes: a 5 ms one-pole toward a target of 0 (a request is
// waiting) or 1. The UI thread lowers the target; the audio thread advances the gain per frame
// and raises the target again once it has applied the request.
#include <atomic>
#include <cmath>

namespace orvelle {

struct PresetFade {
  static constexpr double kTimeConstantSeconds = 0.005;
  static constexpr float kApplyBelowGain = 0.001f;

  // UI thread, while no audio runs: full gain, nothing fading.
  void Reset(double sampleRate) {
    coefficient = std::exp(-1.0 / (sampleRate * kTimeConstantSeconds));
    target.store(1.0, std::memory_order_relaxed);
    gain = 1.0;
  }

  // Audio thread, once per output frame; returns the frame's gain.
  float Advance() {
    gain = coefficient * gain + (1.0 - coefficient) * target.load(std::memory_order_relaxed);
    return static_cast<float>(gain);
  }

  std::atomic<double> target{0.0};
  double gain = 0.0;
  double coefficient = 0.0;
};

} // namespace orvelle
