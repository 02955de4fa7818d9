#pragma once
// Reverb Mode "Stormy": the Cloudy shape (four input allpasses, two cross-coupled loops in one
// 16-bit ReverbMemory) with every line scaled by a gliding size, nine reads that wander under
// random drift sources, Hermite reads throughout, a low-pass, low-cut and soft saturator in each
// loop, a two-grain pitch shifter mixed into the feedback (shimmer) and a freeze that holds the
// tail. Lengths are samples of a 48 kHz design; nothing depends on the sample rate.
#include "effects/reverb/DriftModulator.h"
#include "effects/reverb/ReverbMemory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace orvelle {

class StormyReverb {
public:
  // Binds the 32768-cell storage (kept by the owner) and, when given, a spare block that lets
  // Reset swap instead of zeroing (ReverbMemory), clears it and restores every setting, state
  // and drift source to its initial value. UI thread before audio runs; no allocation.
  void Init(int16_t* memory, int16_t* spare = nullptr);

  // Clears the memory and the filter states, snaps the size to its target and restarts the drift
  // sources; settings, freeze and pitch ratio stay. Audio thread.
  void Reset();

  // Settings, plain stores made by the owner on the audio thread.
  void SetAmount(float amount) { mAmount = amount; }           // out = in + (2 y - in) * amount
  void SetInputGain(float gain) { mInputGain = gain; }         // gain of left + right
  void SetReverbTime(float time) { mReverbTime = time; }       // feedback gain of each loop
  void SetDiffusion(float diffusion) { mDiffusion = diffusion; } // all eight allpasses
  void SetLoopLowPass(float coefficient) { mLoopLowPass = coefficient; } // 1 = open
  void SetLoopLowCut(float coefficient) { mLoopLowCut = coefficient; }   // 0 = none
  void SetSizeTarget(float size) { mSizeTarget = size; }       // 0.05..0.99, glides
  void SetDriftDepth(float samples) { mDriftDepth = samples; }
  void SetDriftRate(float rate) { mDriftRate = rate; }         // drift step grows as rate^6
  void SetShimmerAmount(float amount) { mShimmerAmount = amount; } // 0..0.35
  void SetPitchRatio(float ratio) { mPitchRatio = ratio; }     // 1 = no shift
  void SetFreeze(bool freeze) { mFreeze = freeze; }

  // n stereo samples in place. Requires Init. Audio thread: no allocation, no lock. At shimmer 0
  // the pitch shifter does not run: its phase waits where a reset leaves it after a sample
  // without shift, so whenever shimmer rises from 0 the grains start as in a freshly reset tank
  // that ran without shimmer.
  void Process(float* left, float* right, int n);

private:
  // The pitch shifter's two grain delays and the first grain's gain, for one sample.
  struct Grains {
    float mFirst = 0.0f;
    float mSecond = 0.0f;
    float mFirstGain = 0.0f;
  };
  // The loop settings of one call, freeze applied.
  struct LoopSettings {
    bool mFrozen = false;
    float mLowPass = 1.0f;
    float mReverbTime = 0.5f;
    float mLowCut = 0.0f;
    float mDepth = 0.0f;
    float mShimmer = 0.0f;
    float mInputGain = 0.5f;
    float mDriftStep = 0.0f;
  };

  static constexpr size_t kDriftSources = 9;
  static constexpr float kNoDriftStep = std::numeric_limits<float>::quiet_NaN(); // equals no step

  // Samples whose modulation is worked out before the tank runs over them.
  static constexpr int kSpanFrames = 64;
  // The reads, in a span's table of delays: the smear, the four input allpasses, then per tank
  // side its read of the other side's delay and its two allpasses, then per side the two grains.
  static constexpr size_t kSmearRead = 0;
  static constexpr size_t kInputAllpassRead = 1;
  static constexpr size_t kTankRead = 5;
  static constexpr size_t kTankReadsPerSide = 3;
  static constexpr size_t kGrainRead = 11;
  static constexpr size_t kReadCount = 15;
  // What the modulation gives each sample of a span: every read's delay, split ahead into the
  // first of its four cells and the fraction (ReverbMemory::ReadHermiteSplit), and the first
  // grain's gain.
  struct Span {
    // Read `read` of sample i at delay (1..its line's length) samples.
    void SetRead(size_t read, int i, float delay);

    std::array<std::array<int32_t, kSpanFrames>, kReadCount> mFirstCells;
    std::array<std::array<float, kSpanFrames>, kReadCount> mFractions;
    std::array<float, kSpanFrames> mFirstGrainGain;
  };
  using DriftOffsets = std::array<std::array<float, kSpanFrames>, kDriftSources>;

  // An allpass over the line at base whose read gave z; gain is the diffusion, negated for the
  // other sign.
  float Allpass(float x, int32_t base, float z, float gain);
  // Read `read` of the span at sample i.
  float ReadAt(const Span& span, size_t read, int i) const;
  Grains AdvanceGrains(float size);
  // Advances every drift source over count samples and gives each drifting read its offset in
  // samples at each of them.
  void AdvanceDrift(const LoopSettings& loop, int count, DriftOffsets& offsets);
  void RefreshDriftRates(float step);
  // The quick way over a span in which no segment ends: phases at each sample, true; false and
  // nothing moved when a segment would end.
  bool MoveDriftWithinSegments(int count, DriftOffsets& phases);
  // Turns the phases of a span in which no segment ended into offsets.
  void DriftValues(float depth, int count, DriftOffsets& phasesToOffsets);
  // The sure way: one sample, its segment ends included, giving the offsets of sample i.
  void AdvanceDriftOneSample(const LoopSettings& loop, DriftOffsets& offsets, int i);
  // Ends, in source order, the segments that the last move took past their end. Rare, and kept
  // out of the span loops so that their every sample does not prepare for it.
  [[gnu::noinline]] void EndDriftSegments();
  // Moves the size, the grains and the drift over count samples and works out their reads.
  void PrepareSpan(int count, const LoopSettings& loop, Span& span);
  // The tank over count samples whose reads PrepareSpan worked out.
  void RunSpan(float* left, float* right, int count, const LoopSettings& loop, const Span& span);
  // The smear and the four input allpasses.
  float Diffuse(float input, const Span& span, int i);
  // One loop of the tank for sample i of the span (0 feeds the left output, 1 the right).
  template <int kSide>
  float RunTankSide(float input, const Span& span, int i, const LoopSettings& loop);
  void RestartDrift();
  // Rare, and kept out of RunSpan like EndDriftSegments.
  [[gnu::noinline]] void ClearNonFiniteStates();

  ReverbMemory mMemory;
  float mAmount = 1.0f;
  float mInputGain = 0.5f;
  float mReverbTime = 0.5f;
  float mDiffusion = 0.625f;
  float mLoopLowPass = 1.0f;
  float mLoopLowCut = 0.0f;
  float mSizeTarget = 0.5f;
  float mSize = 0.5f;
  float mDriftDepth = 0.0f;
  float mDriftRate = 0.0f;
  float mShimmerAmount = 0.0f;
  bool mFreeze = false;
  std::array<float, 2> mLowPassState{}; // per tank side
  std::array<float, 2> mLowCutState{};
  float mPitchPhase = 0.0f;
  float mPitchRatio = 1.0f;
  // 0 the smear read, 1..4 the input allpasses, 5 the loop 2 delay read by loop 1, 6 loop 1
  // allpass 1, 7 the loop 1 delay read by loop 2, 8 loop 2 allpass 1.
  std::array<DriftModulator, kDriftSources> mDrift{};
  float mDriftStep = kNoDriftStep; // the step the drift rates belong to
};

} // namespace orvelle
