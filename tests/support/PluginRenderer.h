#pragma once
// Drives a real OrvellePlugin the way the standalone host does: MIDI through the device ring,
// audio in 64-frame host blocks. Header-only; for the suites that link core.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/OrvellePlugin.h"
#include "dsp/SharedRandom.h"
#include "tests/support/ScopedPresetRoot.h"

namespace orvelle::test {

// PluginType lets a test observe the plug-in's hooks from a subclass.
template <typename PluginType = OrvellePlugin>
class BasicPluginRenderer {
public:
  static constexpr int kHostBlockFrames = 64;

  // With reset false the DSP reset never runs and no stream is marked running, as in the
  // host's no-I/O mode. fillPresets, when given, lays preset files into the temporary preset
  // root before the plug-in scans it.
  explicit BasicPluginRenderer(double sampleRate = 48000.0, bool reset = true,
                               const std::function<void(const ScopedPresetRoot&)>& fillPresets = nullptr) {
    if (fillPresets) fillPresets(mPresetRoot);
    // A render sounds the same whichever tests ran before it (or raced on other threads).
    SharedRandom::Restart();
    mPlugin = std::make_unique<PluginType>(kit::InstanceInfo{});
    mPlugin->OnParamReset(kit::EParamSource::kReset);
    mPlugin->SetSampleRate(sampleRate);
    mPlugin->SetBlockSize(kHostBlockFrames);
    if (reset) {
      mPlugin->ResetDsp();
      mPlugin->SetAudioRunning(true);
    }
  }

  PluginType& Plugin() { return *mPlugin; }

  // An edit: the value is stored, then the change hook runs.
  void Set(int paramIdx, double value) {
    mPlugin->GetParam(paramIdx)->Set(value);
    mPlugin->InformParamChange(paramIdx, kit::EParamSource::kUI);
  }
  double Value(int paramIdx) const { return mPlugin->GetParam(paramIdx)->Value(); }

  bool NoteOn(int note, int velocity = 100) { return mPlugin->PushMidiFromDevice(kit::IMidiMsg::NoteOn(note, velocity)); }
  bool NoteOff(int note) { return mPlugin->PushMidiFromDevice(kit::IMidiMsg::NoteOff(note)); }

  // Renders frames in host blocks (the last one may be shorter), appending to Left()/Right().
  // input, when given, feeds both input channels with one value per frame.
  void Render(int frames, const std::vector<double>* input = nullptr) {
    double outL[kHostBlockFrames], outR[kHostBlockFrames];
    double* outs[2] = {outL, outR};
    for (int done = 0; done < frames; done += kHostBlockFrames) {
      const int n = std::min(kHostBlockFrames, frames - done);
      const double* ins[2] = {nullptr, nullptr};
      if (input) ins[0] = ins[1] = input->data() + mLeft.size();
      mPlugin->ProcessHostBlock(input ? ins : nullptr, outs, n);
      for (int i = 0; i < n; ++i) {
        mAllFinite = mAllFinite && std::isfinite(outL[i]) && std::isfinite(outR[i]);
        mLeft.push_back(static_cast<float>(outL[i]));
        mRight.push_back(static_cast<float>(outR[i]));
      }
    }
  }

  const std::vector<float>& Left() const { return mLeft; }
  const std::vector<float>& Right() const { return mRight; }
  // Every 64-bit sample written so far was finite.
  bool AllFinite() const { return mAllFinite; }

private:
  ScopedPresetRoot mPresetRoot;  // before the plug-in, whose preset manager scans it
  std::unique_ptr<PluginType> mPlugin;
  std::vector<float> mLeft;
  std::vector<float> mRight;
  bool mAllFinite = true;
};

using PluginRenderer = BasicPluginRenderer<>;

} // namespace orvelle::test
