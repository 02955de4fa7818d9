#pragma once
// Stand-in until the Stormy algorithm lands: the calls the reverb unit makes, silent.
#include <cstdint>

namespace orvelle {

class StormyReverb {
public:
  void Init(int16_t* memory) { (void)memory; }
  void Reset() {}
  void SetSizeTarget(float) {}
  void SetDiffusion(float) {}
  void SetAmount(float) {}
  void SetFreeze(bool) {}
  void SetReverbTime(float) {}
  void SetLoopLowPass(float) {}
  void SetLoopLowCut(float) {}
  void SetDriftRate(float) {}
  void SetDriftDepth(float) {}
  void SetInputGain(float) {}
  void SetPitchRatio(float) {}
  void SetShimmerAmount(float) {}
  void Process(float* left, float* right, int frames)
  {
    for (int i = 0; i < frames; ++i)
      left[i] = right[i] = 0.0f;
  }
};

} // namespace orvelle
