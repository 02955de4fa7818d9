#pragma once
// The effects section's delay engine: four lines (A, B left; C, D right), three feedback
// stages, four time smoothers, the loop-hold ramp and the input saturator, in four routings.
// All samples and coefficients are 64-bit.
//
// Threads: Init runs with the audio stopped and is the only call that allocates. The setters
// may run on any thread while Process runs on the audio thread: they only store the requested
// value and raise a flag, and Process takes the whole set over at the start of its next frame,
// so the audio thread never sees half of a change.
#include <atomic>

#include "params/ParamTypes.h"
#include "effects/delay/DelayFeedbackStage.h"
#include "effects/delay/DelayLine.h"
#include "effects/delay/DelayLoopRamp.h"
#include "effects/delay/DelaySaturator.h"
#include "effects/delay/DelayTimeSmoother.h"

namespace orvelle {

struct DelayFrame {
  double left;
  double right;
};

class StereoDelay {
public:
  StereoDelay() = default;
  StereoDelay(const StereoDelay&) = delete;
  StereoDelay& operator=(const StereoDelay&) = delete;

  // Audio stopped. Lines of int(sampleRate × seconds) + 4 samples; coefficients for the rate;
  // every smoother at its target. A rate that is not a usable number falls back to 48 kHz.
  void Init(double sampleRate, double seconds);

  // Audio stopped (with Init): the tone filter of all three stages in or out of both paths.
  void SetFilterOn(bool on);

  // Audio thread, or audio stopped: lines and filter states cleared, smoothers at their targets,
  // crossfades ended, saturator envelope 0. Mode, loop, gains and cutoffs stay.
  void Reset();

  double SampleRate() const { return mSampleRate; }

  // Any thread; plain stores taken over by the next Process.
  void SetLeftDelay(double samples);  // lines A and C
  void SetRightDelay(double samples); // lines B and D
  void SetFeedbackGain(double gain);  // all three stages
  void SetDrive(double percent);      // clamp(percent / 100, 0, 1) into all three stages
  void SetFilterCutoffs(double lowPassHz, double highPassHz);
  void SetMode(double value);     // EDelayMode: int(value) clamped to 0..3
  void SetLoop(double value);     // on from 0.5; a change ramps over 5 ms
  void SetTimeMode(double value); // kDelayFade from 0.5, else kDelayTape

  // Audio thread, once per frame: the wet frame for one dry frame. Silence before Init.
  DelayFrame Process(double left, double right);

private:
  // Requested settings: written by the setters, read by the audio thread.
  struct Requests {
    std::atomic<double> mLeftDelay{4800.0};
    std::atomic<double> mRightDelay{4800.0};
    std::atomic<double> mFeedbackGain{0.3};
    std::atomic<double> mDrive{0.0};
    std::atomic<double> mLowPassHz{20000.0};
    std::atomic<double> mHighPassHz{20.0};
    std::atomic<int> mMode{kDelaySingle};
    std::atomic<bool> mLoop{false};
    std::atomic<int> mTimeMode{kDelayTape};
    std::atomic<bool> mChanged{false};
  };

  void MarkChanged() { mRequests.mChanged.store(true, std::memory_order_release); }
  void TakeRequests();
  void WriteLine(DelayLine& line, double read, double input, DelayFeedbackStage& stage, double m);
  DelayFrame ProcessCascade(double l, double r);

  double mSampleRate = 48000.0;
  int mMode = kDelaySingle;
  DelayLoopRamp mLoopRamp;
  DelayLine mLineA;
  DelayLine mLineB;
  DelayFeedbackStage mStage1;
  DelayFeedbackStage mStage2;
  DelayTimeSmoother mSmootherA;
  DelayTimeSmoother mSmootherB;
  DelayLine mLineC;
  DelayLine mLineD;
  DelayFeedbackStage mStage3;
  DelayTimeSmoother mSmootherC;
  DelayTimeSmoother mSmootherD;
  DelaySaturator mSaturator;

  // The last delay times taken over, so an unchanged request does not restart a crossfade.
  double mTakenLeftDelay = 4800.0;
  double mTakenRightDelay = 4800.0;
  Requests mRequests;
};

} // namespace orvelle
