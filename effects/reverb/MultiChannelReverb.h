#pragma once
// The eight-channel reverb network behind the Misty mode. Stereo in, spread over eight channels,
// two diffuser stages (eight delays, then a Hadamard mix), a feedback network of eight modulated
// delays with a Householder mix and per-channel shelves that set the decay per band, then an
// early-reflection path and two more diffusers, folded back to stereo, band-limited and mixed with
// the dry input. Works on blocks; every setting glides over 20 ms, and a room change crossfades
// between the old and new sets of delay lengths. Everything follows the real sample rate.
#include "effects/reverb/BiquadSection.h"
#include "effects/reverb/MultiChannelDelayLine.h"

#include <array>

namespace orvelle {

// One setting: the owner writes mValue; a block that starts with no fade running moves it on
// (from = to, to = value) and fades from mFrom to mTo.
struct FadedParam {
  explicit FadedParam(double initial) : mValue(initial), mFrom(initial), mTo(initial) {}

  // Moves the values on; true when the new end differs from the new start.
  bool Commit() {
    mFrom = mTo;
    mTo = mValue;
    return mTo != mFrom;
  }

  double mValue;
  double mFrom;
  double mTo;
};

// What one block is told about the fade: frame i uses progress start + i x step.
struct FadeSpan {
  double mStart = 0.0;
  double mStep = 0.0; // 0: no fade runs; the from values and only the current taps are used
  bool mFirstBlock = false;
  unsigned mFrames = 0;
};

class MultiChannelReverb {
public:
  // Construction values; the lines are empty until SetupSampleRate.
  MultiChannelReverb();
  MultiChannelReverb(const MultiChannelReverb&) = delete;
  MultiChannelReverb& operator=(const MultiChannelReverb&) = delete;

  // Sizes every line for a 200 ms room at this rate and clears the state. UI thread, before
  // audio runs: the only place that allocates. Rates outside 1 kHz..768 kHz are held to that range.
  void SetupSampleRate(double sampleRate);

  // Moves the settings on without a fade, clears the state and makes the next block recompute
  // the delay lengths. A fade in progress keeps its progress.
  void Reset();

  // Renders one block of n frames (input and output may not overlap), committing the settings
  // and starting a 20 ms fade when a block starts with none running and a setting has changed.
  // Audio thread: no allocation, no lock.
  void RunFaded(const float* inLeft, const float* inRight, float* outLeft, float* outRight, unsigned n);

  // RunFaded in parts: StartFaded does its once-per-block work (settings, fade, delay lengths,
  // filters, gains) for a block of n frames; RenderFrames then renders frames first ..
  // first + count - 1 of it, and the calls must cover the block in order. The arrays hold the
  // whole block, indexed by frame. Settings written between the parts wait for the next block.
  void StartFaded(unsigned n);
  void RenderFrames(const float* inLeft, const float* inRight, float* outLeft, float* outRight, unsigned first,
                    unsigned count);

  // Settings, written by the owner on the audio thread (or before audio runs).
  FadedParam mDryLevel{1.0};
  FadedParam mWetLevel{0.5};
  FadedParam mRoomSizeMs{80.0};
  FadedParam mDecayTimeS{1.0}; // the loop loses 20 dB in this time
  FadedParam mEarlyLevel{1.5};
  FadedParam mModulationRate{2.0};
  FadedParam mLowCutHz{80.0}; // output high-pass; the low shelves sit 100 Hz above it
  FadedParam mHighCutHz{12000.0}; // output low-pass; the high shelves sit at half of it
  FadedParam mLowDecayExponent{1.5}; // low shelf gain = loop gain to this power
  FadedParam mHighDecayExponent{2.5}; // high shelf gain = loop gain to this power

private:
  using Frame = MultiChannelDelayLine::Frame;
  using ModulationOffsets = std::array<double, 3>;

  // A gain that fades with the block: from + (to - from) x progress.
  struct FadedGain {
    double mFrom = 0.0;
    double mTo = 0.0;
    float At(double progress) const { return static_cast<float>(mFrom + (mTo - mFrom) * progress); }
  };

  // What the current block's frames share, set by StartBlock.
  struct Block {
    FadeSpan mSpan;
    FadedGain mLoopGain;
    FadedGain mLateGain;
    FadedGain mEarlyGain;
    FadedGain mDry;
    FadedGain mWet;
    double mIncrement = 0.0; // modulation phase per frame
    double mTurnCos = 1.0;   // the modulation oscillator's turn per frame
    double mTurnSin = 0.0;
  };

  // The gains of one frame.
  struct FrameGains {
    float mLoop, mLate, mEarly, mDry, mWet;
  };

  // A span is rendered stage by stage, each stage over all of its frames before the next, so
  // each stage's loop keeps its own line and values at hand. What passes between the stages:
  // The eight channels are held channel by channel, so the diffusers copy runs and the mixes
  // step many frames at once.
  static constexpr unsigned kSpanFrames = MultiChannelDelayLine::kMaxRun;
  using Runs = MultiChannelDelayLine::Runs;
  struct SpanScratch {
    std::array<float, kSpanFrames> mProgress;
    std::array<FrameGains, kSpanFrames> mGains;
    std::array<ModulationOffsets, kSpanFrames> mOffsets; // of the feedback reads
    Runs mDiffused; // the input diffusers' output, then the early reflections
    Runs mLate;     // the feedback network's output onward
  };

  void StartBlock(const FadeSpan& span);
  template <bool kFading>
  void RenderSpan(const float* inLeft, const float* inRight, float* outLeft, float* outRight, unsigned first,
                  unsigned count);
  // Per frame of the span: progress, gains, the spread input and the modulation offsets.
  template <bool kFading> void PrepareSpan(const float* inLeft, const float* inRight, unsigned first, unsigned count);
  // The feedback network over the span: reads, mixes and filters the eight delays, feeds them
  // back with the diffused input; the late signal goes to the scratch. kFilling: the delays are
  // still filling after a clear.
  template <bool kFading, bool kFilling> void RunFeedback(unsigned count);
  // The diffused input through the early-reflection delays, added to the late signal.
  template <bool kFading> void AddEarlyReflections(unsigned count);
  void UpdateDelayLengths(double roomSamples);
  void UpdateFilters(double loopGain);
  void ClearState();

  Block mBlock;
  SpanScratch mScratch{};
  double mModulationPhase = 0.0;
  double mModulationDepthSamples = 0.0;
  BiquadBank<2> mOutputHighPass; // lanes: left, right
  BiquadBank<2> mOutputLowPass;
  BiquadBank<8> mLowShelves; // one lane per feedback channel
  BiquadBank<8> mHighShelves;
  MultiChannelDelayLine mDiffuserA; // input, up to room / 8
  MultiChannelDelayLine mDiffuserB; // input, up to room
  MultiChannelDelayLine mDiffuserC; // output, up to room / 2
  MultiChannelDelayLine mDiffuserD; // output, up to room / 4
  MultiChannelDelayLine mFeedbackDelays;
  MultiChannelDelayLine mEarlyDelays; // up to room / 4
  std::array<FadedParam*, 10> mFadedParams;
  bool mFirstBlock = true;
  double mFadeProgress = 0.0; // at the start of the next block; 0 = no fade running
  double mSampleRate = 48000.0;
};

} // namespace orvelle
