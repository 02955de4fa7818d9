#pragma once
// The working LFO of one modulation slot. Rate, shape, depth and retrigger are written by
// slot loads (UI thread, or audio thread during a preset) and by tempo changes; the running
// state belongs to the audio thread.
#include <cstdint>

#include "core/modulation/ModRandom.h"
#include "core/modulation/ModTypes.h"
#include "core/modulation/RelaxedValue.h"

namespace orvelle {

struct ModLFO {
  // Advances the phase by one frame of `increment` (rate / sample rate). At every wrap, whatever
  // the shape, the next random target is drawn, so switching to S&H finds a fresh one; with
  // `smoothRandom` (the Random shape) the random value moves its share of the way towards it.
  // Audio thread; no allocation, no lock. Inline: the matrix steps every LFO every frame.
  void Step(float increment, bool smoothRandom) {
    phase += increment;
    if (phase >= 1.0f) {
      phase -= 1.0f;
      randomTarget = static_cast<float>(NextModRandom()) / kMaxModRandom * 2.0f - 1.0f;
    }
    if (smoothRandom) {
      randomValue += (randomTarget - randomValue) * kRandomSmoothing;
    }
  }

  // The shape value at the current phase times depth, -1..1.
  float Value() const;

  float sampleRate = 48000.0f;
  RelaxedValue<float> rate{1.0f};  // Hz, 0.001..50
  RelaxedValue<int32_t> shape{kLFOSine};
  RelaxedValue<float> depth{1.0f};
  RelaxedValue<bool> retrigger{false};
  float phase = 0.0f;         // 0 <= phase < 1 after every step
  float randomValue = 0.0f;   // smoothed output of the Random shape
  float randomTarget = 0.0f;  // drawn at each wrap; S&H output and Random's goal

private:
  static constexpr float kMaxModRandom = 32767.0f; // NextModRandom's largest value
  // The Random shape moves this share of the way to its target per frame (about 100 frames).
  static constexpr float kRandomSmoothing = 0.01f;
};

} // namespace orvelle
