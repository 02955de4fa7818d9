#pragma once
// The effects after the voices: turns the delay parameters into the stereo delay's settings,
// mixes the delay with the dry signal (equal power, 20 ms smoothing) and runs the reverb on the
// result.
//
// Threads: Init runs with the audio stopped. The parameter setters run on the UI thread for
// edits and on the audio thread while a preset is applied; they are plain atomic stores, no
// lock and no allocation. SetTempo, ResetDelay and Process run on the audio thread.
#include <atomic>

#include "effects/delay/StereoDelay.h"
#include "effects/reverb/ReverbUnit.h"

namespace orvelle {

struct FXFrame {
  float left;
  float right;
};

class FXSection {
public:
  FXSection() = default;
  FXSection(const FXSection&) = delete;
  FXSection& operator=(const FXSection&) = delete;

  static constexpr double kDelayMaxSeconds = 2.5;

  // Audio stopped (DSP reset): lines sized for the rate, routing PingPong, glide time changes,
  // feedback filters on, mix 0, delay state cleared. The plug-in then re-applies every delay
  // parameter, which replaces the routing. Then the reverb's Init.
  void Init(float sampleRate);

  // Clears the delay's lines and states (after a preset, and in Init).
  void ResetDelay();

  // Delay Time L and R in ms, kept clamped to their range.
  void SetDelayTimeL(double ms);
  void SetDelayTimeR(double ms);
  // Delay Feedback in percent (0..110): gain (x / 1.25)² × 1.25 with x = percent / 100.
  void SetDelayFeedback(double percent);
  // Delay Tone -100..100: a low-pass from 800 Hz to 20 kHz below 0, a high-pass from 20 Hz to
  // 2 kHz above.
  void SetDelayTone(double value);
  // Delay Mix in percent: the target of the 20 ms mix smoother.
  void SetDelayMix(double percent);
  void SetDelaySync(double value);
  void SetDelayLink(double value);
  // Host tempo, once per audio block; values of 1 or less are ignored, others kept at least 20.
  void SetTempo(double bpm);

  // Converts both stored times (synced or free, linked or not) into line targets.
  void UpdateDelayTimes();

  // Delay Saturation, Loop, Mode and Mod Mode go straight to the delay.
  StereoDelay& Delay() { return mDelay; }
  ReverbUnit& Reverb() { return mReverb; }

  // Audio thread, n frames in place after the stereo-width stage: per frame pending time changes,
  // delay and mix in double; then the reverb on the frames in single precision. While the delay
  // mix rests at 0 the delay is not run (the frame is exactly the dry one); when the mix rises
  // again the delay starts from cleared lines, faded in by the mix smoother. Delay Loop keeps it
  // running, so a held loop survives a mix of 0.
  void Process(float* left, float* right, int n);
  // Audio thread: hands time, sync, link and tempo changes to the delay lines.
  void ApplyPendingTimes();

private:
  std::atomic<float> mTempo{120.0f};
  std::atomic<bool> mSync{false};
  std::atomic<bool> mLink{true};
  std::atomic<double> mTimeL{375.0};
  std::atomic<double> mTimeR{375.0};
  std::atomic<bool> mTimesDirty{true}; // times, sync, link or (while synced) tempo changed
  StereoDelay mDelay;
  // Moves the mix smoother one frame and, only when it moved, the equal-power gains.
  void AdvanceMix(double target);
  // One frame through the delay and its mix.
  FXFrame DelayAndMix(double dryLeft, double dryRight);

  std::atomic<double> mMixTarget{0.0};
  double mMixCurrent = 0.0;
  double mMixCoefficient = 0.0;
  double mWetGain = 0.0; // sin and cos of mMixCurrent x pi / 2
  double mDryGain = 1.0;
  bool mDelayResting = false; // not run since the mix came to rest at 0; its lines hold old sound
  ReverbUnit mReverb;
};

} // namespace orvelle
