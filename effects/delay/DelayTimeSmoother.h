#pragma once
// Moves one line's delay time towards its target: a 50 ms glide that bends the pitch (tape) or
// a 10 ms equal-power crossfade between a read at the old and one at the new time (fade).
#include "effects/delay/DelayLine.h"

namespace orvelle {

enum EDelayTimeMode : int { kDelayTape = 0, kDelayFade = 1 };

class DelayTimeSmoother {
public:
  // Audio stopped: coefficients for the rate, current = target, no crossfade. Keeps the mode.
  void Init(double sampleRate);

  // current = target, crossfade off (the delay's state reset).
  void Reset();

  // Switching the mode ends a running crossfade at its new time; left running, a tape-mode
  // smoother would never advance it and the time would stay frozen.
  void SetMode(EDelayTimeMode mode);

  // Target in samples, at least 1. In fade mode a change above 1 ms starts a crossfade unless
  // one runs (then only the target changes and is taken over when it ends); a smaller one jumps.
  void SetTarget(double samples);

  // Once per frame, before the reads. Inline, with the reads: they run for every line and frame.
  void Tick() {
    if (mMode != kDelayFade) {
      mCurrent = (1.0 - mGlide) * mTarget + mGlide * mCurrent;
      return;
    }
    TickFade();
  }

  // The line read at this smoother's time, crossfaded while a crossfade runs.
  double ReadLine(const DelayLine& line) const {
    return mCrossfadeActive ? ReadCrossfaded(line) : line.ReadHermite(mCurrent);
  }

private:
  void TickFade();
  double ReadCrossfaded(const DelayLine& line) const;

  // Bounds a target so reads stay finite whatever arrives.
  static constexpr double kMaxDelaySamples = 1.0e9;

  EDelayTimeMode mMode = kDelayTape;
  double mSampleRate = 48000.0;
  double mTarget = 4800.0;
  double mCurrent = 4800.0;
  double mGlide = 0.0;
  int mCrossfadeLength = 480;
  bool mCrossfadeActive = false;
  int mCrossfadeCounter = 0;
  double mOldDelay = 0.0;
  double mNewDelay = 0.0;
  double mProgress = 1.0;
};

} // namespace orvelle
