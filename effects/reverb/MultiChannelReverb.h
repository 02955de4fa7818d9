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

  // The three read offsets of the feedback delays for one frame; moves the phase on.
  ModulationOffsets NextModulationOffsets(double increment);
  // One frame of the feedback network: reads, mixes and filters the eight delays, feeds them
  // back with the diffused input and returns the late signal.
  Frame RunFeedback(const ModulationOffsets& offsets, const Frame& diffused, float loopGain, bool fading,
                    float progress);
  void RenderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                   const FadeSpan& span);
  void UpdateDelayLengths(double roomSamples);
  void UpdateFilters(double loopGain);
  void ClearState();

  double mModulationPhase = 0.0;
  double mModulationDepthSamples = 0.0;
  std::array<BiquadSection, 4> mOutputFilters{}; // high-pass left, right; low-pass left, right
  std::array<BiquadSection, 8> mLowShelves{};
  std::array<BiquadSection, 8> mHighShelves{};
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
