#pragma once
// A voice engine set up as the plug-in sets it after a reset: FM centred (no offset), full level,
// the Classic exciter and a harmonic patch (structure 0.27: no stretch, harmonic partials).
#include <cstddef>
#include <memory>
#include <vector>

#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"
#include "tests/support/TestSignals.h"

namespace orvelle::test {

struct VoiceEngineRig {
  explicit VoiceEngineRig(double sampleRate, int voices = 1, int model = kModelModal, float damping = 0.5f)
      : rate(sampleRate) {
    const float patch[4] = {0.27f, 0.3f, damping, 0.3f};
    for (int i = 0; i < 4; ++i) {
      engine->SetPatchValue(i, patch[i]);
    }
    engine->Init(static_cast<float>(sampleRate));
    engine->SetModel(model);
    engine->SetPolyphony(voices);
    engine->SetFm(0.5f);
    engine->SetLevel(1.0f);
    engine->SetExciterMode(kExciterClassic);
  }

  Stereo Render(size_t frames, const float* input = nullptr) {
    DenormalGuard flush; // as the audio block renders
    // One spare sample so the buffers exist even for zero frames.
    Stereo out{std::vector<float>(frames + 1), std::vector<float>(frames + 1)};
    engine->Render(input, out.left.data(), out.right.data(), static_cast<unsigned>(frames));
    out.left.pop_back();
    out.right.pop_back();
    return out;
  }

  void Append(Stereo& to, size_t frames) {
    const Stereo more = Render(frames);
    to.left.insert(to.left.end(), more.left.begin(), more.left.end());
    to.right.insert(to.right.end(), more.right.begin(), more.right.end());
  }

  std::unique_ptr<VoiceEngine> engine = std::make_unique<VoiceEngine>();
  double rate;
};

} // namespace orvelle::test
