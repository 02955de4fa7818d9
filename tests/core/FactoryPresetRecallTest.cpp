#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <span>
#include <vector>

#include "core/OrvellePlugin.h"
#include "core/presets/FactoryPresets.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/ScopedPresetRoot.h"

namespace orvelle::test {
namespace {

// A plug-in started as the standalone host starts it, in a preset root without files, so the
// factory presets are the ones offered.
class FactoryPresetRecall : public ::testing::Test {
protected:
  void Start(double sampleRate) {
    plugin = std::make_unique<OrvellePlugin>(kit::InstanceInfo{});
    plugin->SetSampleRate(sampleRate);
    plugin->OnParamReset(kit::EParamSource::kReset);
    plugin->ResetDsp();
    plugin->SetAudioRunning(true);
  }

  void Set(int param, double value) {
    plugin->GetParam(param)->Set(value);
    plugin->OnParamChange(param);
  }

  // Renders frames in host blocks of at most 64 and appends the mono mix to out.
  void Render(int frames, std::vector<float>* out = nullptr) {
    double left[64], right[64];
    double* outputs[2] = {left, right};
    while (frames > 0) {
      const int n = std::min(frames, 64);
      plugin->ProcessAudioBlock(nullptr, outputs, n);
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
        if (out != nullptr) out->push_back(static_cast<float>((left[i] + right[i]) * 0.5));
      }
      frames -= n;
    }
  }

  // First frame (counted from the request) whose fade gain falls below 0.001: the gain decays
  // from 1 with a 5 ms time constant.
  static int ApplyFrame(double sampleRate) {
    return static_cast<int>(std::ceil(std::log(1000.0) * sampleRate * 0.005));
  }

  ScopedPresetRoot root;
  std::unique_ptr<OrvellePlugin> plugin;
};

TEST_F(FactoryPresetRecall, AppliesAtTheFrameTheFadeImplies) {
  for (double sampleRate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(sampleRate);
    Start(sampleRate);
    plugin->HandleMidiMessage(kit::IMidiMsg::NoteOn(60, 100));
    Render(4000);
    plugin->RequestFactoryPreset(3);
    const int frame = ApplyFrame(sampleRate);
    Render(frame - 1);
    EXPECT_EQ(plugin->mCurrentFactoryPreset.load(), -1);
    EXPECT_EQ(plugin->GetParam(kModel)->Value(), 0.0);
    Render(1);
    EXPECT_EQ(plugin->mCurrentFactoryPreset.load(), 3);
    EXPECT_EQ(plugin->GetParam(kModel)->Value(), 4.0);
  }
}

TEST_F(FactoryPresetRecall, LeavesNoTailOfTheOldSound) {
  // The same notes and the same request, once with a long delay tail and once dry: after the
  // apply both must sound alike, since the preset replaces every setting and the effect
  // memories are cleared.
  auto run = [&](bool tails, std::vector<float>& before, std::vector<float>& after) {
    Start(48000.0);
    if (tails) {
      Set(kDelayTimeL, 80);
      Set(kDelayTimeR, 80);
      Set(kDelayFeedback, 95);
      Set(kDelayMix, 100);
    }
    plugin->HandleMidiMessage(kit::IMidiMsg::NoteOn(60, 127));
    Render(9600);
    plugin->HandleMidiMessage(kit::IMidiMsg::NoteOff(60));
    Render(24000, &before);
    plugin->RequestFactoryPreset(1);  // keeps the delay in the mix, at 10%
    Render(ApplyFrame(48000.0));
    ASSERT_EQ(plugin->mCurrentFactoryPreset.load(), 1);
    Render(4800, &after);
  };
  std::vector<float> wetBefore, wetAfter, dryBefore, dryAfter;
  run(true, wetBefore, wetAfter);
  run(false, dryBefore, dryAfter);
  const std::span<const float> lastOfWet(wetBefore.end() - 4800, wetBefore.end());
  const std::span<const float> lastOfDry(dryBefore.end() - 4800, dryBefore.end());
  ASSERT_GT(Rms(lastOfWet), 3.0 * Rms(lastOfDry) + 1e-4) << "the effects should ring before the request";
  EXPECT_LT(Rms(wetAfter), 1.25 * Rms(dryAfter) + 1e-5);
}

TEST_F(FactoryPresetRecall, StateAfterwardsEqualsThePresetAndSilencesModulation) {
  Start(48000.0);
  // Modulation running before the recall, on a synced slot.
  Set(kMod2Source, kModSourceLFO);
  Set(kMod2Dest, kStructure);
  Set(kMod2Amount, 1.0);
  Set(kMod2LFOSync, 1.0);
  plugin->HandleMidiMessage(kit::IMidiMsg::NoteOn(64, 90));
  Render(2000);
  ASSERT_NE(plugin->mModMatrix.Sum(kStructure), 0.0f);

  for (int preset : {0, 15}) {
    SCOPED_TRACE(kFactoryPresets[preset].name);
    plugin->RequestFactoryPreset(preset);
    Render(ApplyFrame(48000.0) + 2400);
    for (int i = 0; i < kParamCount; ++i) {
      EXPECT_EQ(plugin->GetParam(i)->Value(), kFactoryPresets[preset].values[i]) << i;
    }
    for (int d = 0; d < kParamCount; ++d) EXPECT_EQ(plugin->mModMatrix.Sum(d), 0.0f) << d;
    for (int slot = 0; slot < kModSlotCount; ++slot) {
      EXPECT_EQ(plugin->mModMatrix.slots[slot].source, kModSourceOff);
      EXPECT_EQ(plugin->mModMatrix.slots[slot].sync, false);
    }
    EXPECT_FLOAT_EQ(plugin->mFrequencyOctaves.load(), static_cast<float>(kFactoryPresets[preset].values[kFrequency]));
    EXPECT_TRUE(plugin->mUIRefreshNeeded.exchange(false));
  }
}

// An open editor that notes the thread of every call it receives.
class ThreadRecordingView : public kit::IEditorView {
public:
  void SetParameterValueFromDelegate(int paramIdx, double) override {
    threads.push_back(std::this_thread::get_id());
    params.insert(paramIdx);
  }
  void OnMidiMsgFromDelegate(const kit::IMidiMsg&) override { threads.push_back(std::this_thread::get_id()); }
  void ResizeEditor(int, int, float, bool) override { threads.push_back(std::this_thread::get_id()); }

  std::vector<std::thread::id> threads;
  std::set<int> params;
};

TEST_F(FactoryPresetRecall, AudioThreadAppliesWithoutEditorWorkAndTheIdleResendCatchesUp) {
  Start(48000.0);
  ThreadRecordingView view;
  plugin->AttachEditorView(&view);
  plugin->RequestFactoryPreset(6);
  std::thread::id audioThread;
  std::thread audio([&] {
    audioThread = std::this_thread::get_id();
    Render(ApplyFrame(48000.0) + 64);
  });
  audio.join();
  ASSERT_EQ(plugin->mCurrentFactoryPreset.load(), 6);
  EXPECT_TRUE(view.threads.empty());

  plugin->IdleUpdate();
  for (std::thread::id id : view.threads) EXPECT_NE(id, audioThread);
  EXPECT_EQ(view.params.size(), static_cast<size_t>(kParamCount));
  plugin->DetachEditorView();
}

TEST_F(FactoryPresetRecall, EveryPresetPlaysFiniteSound) {
  Start(48000.0);
  for (int preset = 0; preset < kFactoryPresetCount; ++preset) {
    SCOPED_TRACE(kFactoryPresets[preset].name);
    plugin->RequestFactoryPreset(preset);
    Render(ApplyFrame(48000.0) + 240);
    ASSERT_EQ(plugin->mCurrentFactoryPreset.load(), preset);
    plugin->HandleMidiMessage(kit::IMidiMsg::NoteOn(48 + preset, 100));
    std::vector<float> sound;
    Render(4800, &sound);
    plugin->HandleMidiMessage(kit::IMidiMsg::NoteOff(48 + preset));
    EXPECT_GT(Peak(sound), 1e-4);
  }
}

} // namespace
} // namespace orvelle::test
