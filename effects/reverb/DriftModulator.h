#pragma once
// The Stormy reverb's drift sources. Audio thread; draws from SharedRandom, so the order in
// which sources restart and advance decides the values each one gets.
#include <cmath>
#include <numbers>

namespace orvelle {

// A slow random wander in -1..1: raised-cosine segments from start to target that alternately
// rise and fall, each covering 30 % to 100 % of the way left to +1 or -1.
struct DriftModulator {
  // Phase, rate and start 0, falling next, a fresh target in -1..1 from SharedRandom.
  void Restart();
  // Rate for a value that moves about `step` per sample whatever the segment's length.
  void SetStep(float step);
  // One sample on, in two halves, so that an owner can move many sources before ending any
  // segment: Move adds the rate and tells whether the segment is over; EndSegment must then
  // follow before the value is read, and draws the next target from SharedRandom (the rate stays
  // until the next SetStep).
  bool Move() {
    mPhase += mRate;
    return mPhase > 1.0f;
  }
  void EndSegment();
  float Value() const { return ValueAt(mPhase); }
  // The value at a phase of the current segment.
  float ValueAt(float phase) const {
    if (AtStart(phase)) {
      return mStart; // the cosine rounds to 1, so the value has not left the start
    }
    return mStart + (mTarget - mStart) * (0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * phase));
  }
  // The value at this phase is the start; so it is at every phase before it.
  static bool AtStart(float phase) { return std::numbers::pi_v<float> * phase < kCosineIsOneBelow; }

  float mPhase = 0.0f; // 0..1 within the current segment
  float mRate = 0.0f;  // phase increment per sample
  float mStart = 0.0f;
  float mTarget = 0.0f;
  bool mRising = false; // direction of the next segment

private:
  // Below this angle the cosine rounds to 1 in single precision; slow drifts spend minutes there.
  static constexpr float kCosineIsOneBelow = 0x1p-12f;
};

} // namespace orvelle
