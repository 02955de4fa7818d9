#pragma once
// The last stage of the effects chain: pre-delay, one of three reverb algorithms (Misty, Cloudy,
// Stormy), a one-pole tone stage and the wet/dry mix, one stereo frame at a time.
#include "params/ParamTypes.h"
#include "effects/reverb/CloudyReverb.h"
#include "effects/reverb/MistyReverb.h"
#include "effects/reverb/ReverbMemory.h"
#include "effects/reverb/StormyReverb.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace orvelle {

// Reverb Shimmer (0..1, 0.5 = none) to semitones, -12..12, with a dead zone around the middle.
float ShimmerSemitones(double value);

class ReverbUnit {
public:
  // Construction values; the unit stays disabled (Process passes frames through) until Init.
  ReverbUnit() = default;
  ReverbUnit(const ReverbUnit&) = delete;
  ReverbUnit& operator=(const ReverbUnit&) = delete;

  // DSP reset, UI thread, before audio runs: sizes the Misty lines (the only allocation), clears
  // every algorithm and the pre-delay, applies the current controls and enables the unit.
  // The modes, the controls and the dirty flag survive.
  void Init(float sampleRate);

  // Empties all reverb state after a preset apply. Audio thread; nothing before Init.
  void Clear();

  // Stores one control (kReverbSize ... kReverbFreeze; other indices are ignored). Any thread:
  // UI edits, or the audio thread while a preset is applied. No allocation, no lock.
  void SetParam(int param, double value);

  // n stereo frames in place. Audio thread, constant work per frame except at the 128-frame
  // refresh tick and at a mode change; never allocates; the wet path is always finite. The mode,
  // the mix and the tone's side are taken at the start of the call, the other controls at the
  // refresh ticks. At Mix 0 the algorithm is not run and the frames pass unchanged; when the mix
  // rises again the algorithm, the pre-delay and the tone stage start from silence. A frozen
  // Stormy tail is the exception: it keeps running, so the held sound survives a mix of 0.
  void Process(float* left, float* right, int n);

private:
  // Hands the controls to the current algorithm, the pre-delay and the tone stage.
  void UpdateParams();
  void UpdateMisty(float s, float d, float w);
  void UpdateStormy(float s, float d, float w, float m, bool freeze);
  void ResetCurrentAlgorithm();
  // Frames between two refresh ticks, which all run with the same settings.
  void ProcessRun(float* left, float* right, int n);
  void PreDelay(float* left, float* right, int n);
  // The read between cells i and next while the lines fill after a clear.
  void ReadFillingPreDelay(int32_t i, int32_t next, float fraction, float& left, float& right) const;
  // The lines read as silence until written again: only the count of frames written is reset.
  void ClearPreDelayLines() { mPreDelayWritten = 0; }

  static constexpr int kRefreshFrames = 128;
  static constexpr int32_t kPreDelayCapacity = 48000;

  float mSampleRate = 48000.0f;
  bool mEnabled = false;
  // Raised by every control store but Mix and Mode; the audio thread takes it by exchange before
  // it reads the controls, so a store that lands during a refresh is picked up at the next tick.
  std::atomic<bool> mDirty{true};
  int mRefreshCounter = 0;

  // Controls: written by SetParam, read by the audio thread.
  std::atomic<float> mSize{0.5f};
  std::atomic<float> mDamping{0.5f};
  std::atomic<float> mWidth{1.0f};
  std::atomic<float> mMix{0.0f};
  std::atomic<float> mPreDelayMs{0.0f};
  std::atomic<float> mTone{0.0f};
  std::atomic<float> mModulation{0.35f};
  std::atomic<float> mShimmer{0.0f}; // semitones
  std::atomic<bool> mFreeze{false};

  float mPreDelayTarget = 0.0f;   // samples
  float mPreDelaySmoothed = 0.0f; // samples
  float mToneCoefficient = 0.0f;  // 0 = tone stage off
  bool mResting = false;          // not run at Mix 0; its state is out of date
  int mCurrentMode = kReverbMisty;
  std::atomic<int> mRequestedMode{kReverbMisty};

  // Each memory with a spare block, so a clear on the audio thread swaps blocks instead of
  // zeroing 64 KB.
  StormyReverb mStormy;
  std::array<int16_t, kReverbMemoryCells> mStormyMemory{};
  std::array<int16_t, kReverbMemoryCells> mStormySpare{};
  CloudyReverb mCloudy;
  std::array<int16_t, kReverbMemoryCells> mCloudyMemory{};
  std::array<int16_t, kReverbMemoryCells> mCloudySpare{};
  MistyReverb mMisty;

  std::array<float, kPreDelayCapacity> mPreDelayLeft{};
  std::array<float, kPreDelayCapacity> mPreDelayRight{};
  int32_t mPreDelayWriteIndex = 0;
  int32_t mPreDelayLength = kPreDelayCapacity;
  // Frames written since the lines were last cleared, up to their length: only the newest this
  // many cells hold what was written; older ones read as 0.
  int32_t mPreDelayWritten = 0;
  float mToneStateLeft = 0.0f;
  float mToneStateRight = 0.0f;
};

} // namespace orvelle
