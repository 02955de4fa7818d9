// Presets chosen while no audio stream runs (no-I/O mode, no device, devices being re-opened):
// the UI thread applies them itself, and a stream starting at that moment never runs beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/presets/FactoryPresets.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

void ExpectFactoryValues(OrvellePlugin& plugin, int preset) {
  for (int i = 0; i < kParamCount; ++i) {
    const kit::IParam& p = *plugin.GetParam(i);
    ASSERT_EQ(p.Value(), p.Constrain(kFactoryPresets[static_cast<size_t>(preset)].values[static_cast<size_t>(i)]))
        << "parameter " << i;
  }
}

TEST(PresetWithoutStream, FactoryPresetIsAppliedAtOnceInNoIoMode) {
  PluginRenderer r(48000.0, false);
  OrvellePlugin& p = r.Plugin();
  p.RequestFactoryPreset(6);
  EXPECT_EQ(p.mCurrentFactoryPreset.load(), 6);
  ExpectFactoryValues(p, 6);
  EXPECT_EQ(p.mPendingFactoryPreset.load(), -1);
  EXPECT_TRUE(p.mUIRefreshNeeded.load()) << "the editor is brought up to date at the next idle";
  EXPECT_EQ(p.mPresetFade.target.load(), 1.0);
}

TEST(PresetWithoutStream, StatePayloadIsAppliedAtOnceInNoIoMode) {
  PluginRenderer r(48000.0, false);
  OrvellePlugin& p = r.Plugin();
  kit::IByteChunk state;
  for (int i = 0; i < kParamCount; ++i) state.PutDouble(kFactoryPresets[9].values[static_cast<size_t>(i)]);
  EXPECT_TRUE(p.RequestPresetState(state));
  ExpectFactoryValues(p, 9);
  EXPECT_FALSE(p.PresetStatePending());
  EXPECT_TRUE(p.mUIRefreshNeeded.load());
}

TEST(PresetWithoutStream, RunningStreamStillAppliesBehindTheFade) {
  PluginRenderer r;
  OrvellePlugin& p = r.Plugin();
  p.RequestFactoryPreset(6);
  EXPECT_EQ(p.mCurrentFactoryPreset.load(), -1) << "not applied on the UI thread while audio runs";
  r.Render(4800);
  EXPECT_EQ(p.mCurrentFactoryPreset.load(), 6);
}

// The host starts its stream on another thread at the moment of the request: whichever side
// gets the processing state first applies it, exactly once, and the stream then plays at full
// gain with the preset's values.
TEST(PresetWithoutStream, StreamStartingDuringTheRequestNeverRunsBesideIt) {
  for (int round = 0; round < 32; ++round) {
    SCOPED_TRACE(round);
    PluginRenderer r;
    OrvellePlugin& p = r.Plugin();
    p.SetAudioRunning(false);
    const int preset = round % kFactoryPresetCount;
    std::atomic<bool> go{false};
    std::thread host([&] {
      while (!go.load()) {
      }
      p.SetAudioRunning(true);
      r.Render(4800);
    });
    go.store(true);
    p.RequestFactoryPreset(preset);
    host.join();
    EXPECT_EQ(p.mCurrentFactoryPreset.load(), preset);
    ExpectFactoryValues(p, preset);
    EXPECT_GT(p.mPresetFade.gain, 0.99);
    EXPECT_TRUE(r.AllFinite());
  }
}

} // namespace
} // namespace orvelle::test
