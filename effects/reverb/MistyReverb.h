#pragma once
// Stand-in until the multichannel Misty algorithm lands: the calls the reverb unit makes, silent.
namespace orvelle {

struct MistySettings {
  double dryLevel = 0.0;
  double wetLevel = 1.0;
  double roomSizeMs = 105.0;
  double decayTimeS = 4.05;
  double earlyLevel = 2.5;
  double modulationRate = 20.0;
  double highCutHz = 10000.0;
  double highDecayExponent = 5.0;
};

class MistyReverb {
public:
  void Init(float sampleRate) { (void)sampleRate; }
  void Reset() {}
  MistySettings& Settings() { return mSettings; }
  void SetInputGain(float gain) { (void)gain; }
  void Process(float* left, float* right, int frames)
  {
    for (int i = 0; i < frames; ++i)
      left[i] = right[i] = 0.0f;
  }

private:
  MistySettings mSettings;
};

} // namespace orvelle
