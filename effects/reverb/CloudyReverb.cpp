#include "effects/reverb/CloudyReverb.h"

#include <cmath>

namespace orvelle {

namespace {

// Write and read offsets of the lines in the memory (read - write = delay in samples).
constexpr int32_t kInputAllpass[4][2] = {{0, 149}, {151, 364}, {366, 684}, {686, 1212}};
constexpr int32_t kLoop1Allpass1[2] = {1214, 3395};
constexpr int32_t kLoop1Allpass2[2] = {3397, 6086};
constexpr int32_t kLoop1Delay = 6088;
constexpr float kLoop1DelaySamples = 4460.0f;
constexpr float kLoop1SweepSamples = 40.0f;
constexpr int32_t kLoop2Allpass1[2] = {10590, 13114};
constexpr int32_t kLoop2Allpass2[2] = {13116, 15312};
constexpr int32_t kLoop2Delay = 15314;
constexpr float kLoop2DelaySamples = 6261.0f;
constexpr float kLoop2SweepSamples = 50.0f;

// One loop of the tank: it reads the other loop's delay (swept by one oscillator), runs two
// allpasses of opposite sign and writes its own delay.
struct TankSide {
  int32_t mReadBase;
  float mReadSamples;
  float mSweepSamples;
  int mReadLfo;
  int32_t mAllpass1[2];
  float mFirstAllpassSign; // the second allpass has the other sign
  int32_t mAllpass2[2];
  int32_t mDelayBase;
};

constexpr TankSide kTankSides[2] = {
  {kLoop2Delay, kLoop2DelaySamples, kLoop2SweepSamples, 1, {kLoop1Allpass1[0], kLoop1Allpass1[1]}, -1.0f,
   {kLoop1Allpass2[0], kLoop1Allpass2[1]}, kLoop1Delay},
  {kLoop1Delay, kLoop1DelaySamples, kLoop1SweepSamples, 0, {kLoop2Allpass1[0], kLoop2Allpass1[1]}, 1.0f,
   {kLoop2Allpass2[0], kLoop2Allpass2[1]}, kLoop2Delay},
};

// The oscillators advance once per this many samples (about 0.5 Hz and 0.3 Hz at 48 kHz).
constexpr int32_t kLfoStepMask = 31;
constexpr float kLfo0PeriodSteps = 3000.0f;
constexpr float kLfo1PeriodSteps = 5000.0f;

} // namespace

void CloudyReverb::Init(int16_t* memory, int16_t* spare) {
  mMemory.Bind(memory, spare);
  mLfo[0].Init(1.0f / kLfo0PeriodSteps);
  mLfo[1].Init(1.0f / kLfo1PeriodSteps);
  mLowPass = 0.7f;
  mDiffusion = 0.625f;
  mModulation = 1.0f;
}

float CloudyReverb::Allpass(float x, int32_t writeOffset, int32_t readOffset, float gain) {
  const float z = mMemory.Read(readOffset);
  const float v = x + gain * z;
  mMemory.Write(writeOffset, v);
  return z - gain * v;
}

float CloudyReverb::RunTankSide(int side, float input) {
  const TankSide& tank = kTankSides[side];
  const float r = mMemory.ReadLinear(
      tank.mReadBase, tank.mReadSamples + tank.mSweepSamples * mModulation * (mLfo[tank.mReadLfo].mValue + 0.5f));
  float& lowPassState = mLowPassState[side];
  lowPassState += (r * mReverbTime + input - lowPassState) * mLowPass;
  const float gain = tank.mFirstAllpassSign * mDiffusion;
  float y = Allpass(lowPassState, tank.mAllpass1[0], tank.mAllpass1[1], gain);
  y = Allpass(y, tank.mAllpass2[0], tank.mAllpass2[1], -gain);
  mMemory.Write(tank.mDelayBase, y);
  return y;
}

void CloudyReverb::Process(float* left, float* right, int n) {
  for (int i = 0; i < n; ++i) {
    mMemory.Advance();
    if ((mMemory.mWriteIndex & kLfoStepMask) == 0) {
      mLfo[0].Next();
      mLfo[1].Next();
    }

    float d = (left[i] + right[i]) * mInputGain;
    for (const auto& line : kInputAllpass) {
      d = Allpass(d, line[0], line[1], mDiffusion);
    }

    // Each side reads the other side's delay; side 1 reads the side 0 delay at least 4460
    // samples back, so never the value side 0 writes in this sample.
    const float y1 = RunTankSide(0, d);
    left[i] += (2.0f * y1 - left[i]) * mAmount;
    const float y2 = RunTankSide(1, d);
    right[i] += (2.0f * y2 - right[i]) * mAmount;
    // A non-finite input would otherwise stay in the low-pass states for good; the memory itself
    // never holds one (Write stores NaN as silence and saturates infinities). A side whose state
    // is not finite puts out a value that is not finite either, so one test of the two outputs
    // tells when to look.
    if (!std::isfinite(y1 + y2)) {
      for (float& state : mLowPassState) {
        state = std::isfinite(state) ? state : 0.0f;
      }
    }
  }
}

} // namespace orvelle
