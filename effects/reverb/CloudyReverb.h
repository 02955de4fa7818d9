#pragma once
// A small stereo reverb whose lines all live in one 16-bit ReverbMemory: four input allpasses
// diffuse the summed input into two cross-coupled loops (modulated delay, one-pole low-pass, two
// allpasses), one loop per output channel. Every length is a fixed number of samples, so the
// sound does not depend on the sample rate.
#include "effects/reverb/ReverbMemory.h"
#include "dsp/IirCosineOscillator.h"

#include <cstdint>

namespace orvelle {

class CloudyReverb {
public:
  // Binds the 32768-cell storage (kept by the owner) and, when given, a spare block that lets
  // a clear swap instead of zeroing (ReverbMemory), zeroes every cell, and sets the modulation
  // oscillators, low-pass 0.7, diffusion 0.625 and modulation 1. Amount, input gain, reverb time
  // and the low-pass states are left alone. No allocation.
  void Init(int16_t* memory, int16_t* spare = nullptr);

  // The ring, for owners that clear it (mode switch, preset apply, effect change).
  ReverbMemory& Memory() { return mMemory; }

  // Silence: the ring and the loops' low-pass states cleared, so nothing of the old tail can
  // come back. Audio thread, no allocation.
  void Clear() {
    mMemory.Clear();
    mLowPassState[0] = mLowPassState[1] = 0.0f;
  }

  // Settings; owners store them before each Process call. Plain stores, audio thread.
  void SetAmount(float amount) { mAmount = amount; }         // out = in + (2 y - in) * amount
  void SetInputGain(float gain) { mInputGain = gain; }       // gain of left + right
  void SetReverbTime(float time) { mReverbTime = time; }     // feedback gain of each loop
  void SetDiffusion(float diffusion) { mDiffusion = diffusion; } // all eight allpasses
  void SetLowPass(float coefficient) { mLowPass = coefficient; } // in-loop one-pole, 1 = open
  void SetModulation(float depth) { mModulation = depth; }   // 0 = fixed loop delays

  // n stereo samples in place. Requires Init. Audio thread: no allocation, no lock.
  void Process(float* left, float* right, int n);

private:
  // An allpass over one line; gain is the diffusion, negated for the other sign.
  float Allpass(float x, int32_t writeOffset, int32_t readOffset, float gain);
  // One loop of the tank for one sample (0 feeds the left output, 1 the right).
  float RunTankSide(int side, float input);

  ReverbMemory mMemory;
  IirCosineOscillator mLfo[2]; // 0 moves the loop 1 delay read, 1 the loop 2 delay read
  float mAmount = 0.0f;
  float mInputGain = 0.0f;
  float mReverbTime = 0.0f;
  float mDiffusion = 0.625f;
  float mLowPass = 0.7f;
  float mLowPassState[2] = {}; // per tank side
  float mModulation = 1.0f;
};

} // namespace orvelle
