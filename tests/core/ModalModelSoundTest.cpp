// A MIDI note played into the plug-in, rendered in 64-frame host blocks, sounds through the Modal
// model at its pitch whatever the sample rate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/OrvellePlugin.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

TEST(ModalModelSound, MidiNoteSoundsAtItsPitch) {
  constexpr int kHostBlock = 64;
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int note : {45, 69, 81}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, note " << note);
      std::unique_ptr<OrvellePlugin> plugin(CreateOrvellePlugin(kit::InstanceInfo{}));
      plugin->SetSampleRate(rate);
      plugin->SetBlockSize(kHostBlock);
      plugin->ResetDsp();
      plugin->GetParam(kStructure)->Set(0.27); // harmonic partials
      plugin->OnParamChange(kStructure);
      ASSERT_TRUE(plugin->PushMidiFromDevice(kit::IMidiMsg::NoteOn(note, 100)));

      std::vector<double> in(kHostBlock, 0.0), left(kHostBlock), right(kHostBlock);
      const double* inputs[2] = {in.data(), in.data()};
      double* outputs[2] = {left.data(), right.data()};
      std::vector<float> mix;
      const size_t frames = static_cast<size_t>(rate * 0.4);
      while (mix.size() < frames) {
        plugin->ProcessHostBlock(inputs, outputs, kHostBlock);
        for (int i = 0; i < kHostBlock; ++i) {
          mix.push_back(static_cast<float>(left[i] + right[i]));
        }
      }
      ASSERT_TRUE(AllFinite(mix));
      const std::vector<float> ring(mix.begin() + static_cast<long>(rate * 0.1), mix.end());
      ASSERT_GT(Rms(ring), 1e-3);
      const double expected = 440.0 * std::pow(2.0, (note - 69) / 12.0);
      // Within 3 cents: the engine tunes to a fraction of a cent; the rest is the estimator's.
      EXPECT_NEAR(CentsBetween(EstimatePitchHz(ring, rate), expected), 0.0, 3.0);
    }
  }
}

} // namespace
} // namespace orvelle::test
