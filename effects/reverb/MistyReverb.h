#pragma once
// Reverb Mode "Misty": gathers incoming frames into 128-frame blocks, renders each full block with
// the eight-channel network and plays it back while the next one gathers, so a frame comes out
// 127 frames after it went in.
#include "effects/reverb/MultiChannelReverb.h"

#include <array>

namespace orvelle {

class MistyReverb {
public:
  static constexpr unsigned kBlockFrames = 128;

  // DSP reset, UI thread, before audio runs: sizes the network's lines for the rate (the only
  // allocation), resets it and renders one silent block that settles the delay lengths and the
  // settings; that block is played out while the first real one gathers.
  void Init(float sampleRate);

  // Clears everything; silence until the next block completes. Audio thread.
  void Reset();

  // The network, whose settings the reverb unit writes (they fade in over 20 ms).
  MultiChannelReverb& Core() { return mCore; }

  // Factor applied to every incoming frame.
  void SetInputGain(float gain) { mInputGain = gain; }

  // n frames in place. Audio thread: no allocation, no lock.
  void Process(float* left, float* right, int n);

private:
  MultiChannelReverb mCore;
  float mInputGain = 0.2f;
  std::array<float, kBlockFrames> mInputLeft{};
  std::array<float, kBlockFrames> mInputRight{};
  std::array<float, kBlockFrames> mOutputLeft{};
  std::array<float, kBlockFrames> mOutputRight{};
  unsigned mFillCount = 0;
  unsigned mOutputIndex = kBlockFrames; // kBlockFrames: nothing left to play
};

} // namespace orvelle
