#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/presets/FactoryPresets.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

constexpr int kFadeOutFrames = 1658;  // 5 ms one-pole from 1 to below 0.001 at 48 kHz

kit::IByteChunk StateOf(OrvellePlugin& plugin) {
  kit::IByteChunk chunk;
  plugin.SerializeParams(chunk);
  return chunk;
}

void PutDoubleAt(kit::IByteChunk& chunk, int index, double value) {
  kit::IByteChunk rebuilt;
  for (int i = 0; i * 8 < static_cast<int>(chunk.Size()); ++i) {
    double v = 0;
    chunk.GetDouble(v, i * 8);
    rebuilt.PutDouble(i == index ? value : v);
  }
  chunk = rebuilt;
}

TEST(PluginState, RoundTripIs832LittleEndianBytes) {
  PluginRenderer a(48000.0, false);
  a.Set(kFrequency, 1.0);
  a.Set(kDelayTimeL, 1234);
  a.Set(kMod4Dest, 17);
  const kit::IByteChunk chunk = StateOf(a.Plugin());
  ASSERT_EQ(chunk.Size(), 832u);
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  for (int b = 0; b < 8; ++b) EXPECT_EQ(chunk.Data()[kFrequency * 8 + b], one[b]);

  PluginRenderer b(48000.0, false);
  EXPECT_EQ(b.Plugin().UnserializeParams(chunk, 0), 832);
  for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(b.Value(i), a.Value(i)) << i;
}

TEST(PluginState, RestoredValuesAreConstrainedAndNonFiniteOnesIgnored) {
  struct Row {
    const char* label;
    int param;
    double stored;
    double expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
    {"above range", kDelayTimeL, 99999, 2000},
    {"below range", kFrequency, -9, -4},
    {"enum rounds and clamps", kModel, 30.7, 11},
    {"enum rounds half away", kReverbMode, 1.5, 2},
    {"negative enum", kPolyphony, -3, 0},
    {"int range", kMod2Dest, 500, 103},
    {"bool", kDelaySync, 0.7, 1},
    {"nan keeps value", kStructure, std::nan(""), 0.5},
    {"infinity keeps value", kLevel, inf, 0.8},
    {"negative infinity keeps enum", kChord, -inf, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PluginRenderer r(48000.0, false);
    kit::IByteChunk chunk = StateOf(r.Plugin());
    PutDoubleAt(chunk, row.param, row.stored);
    r.Plugin().UnserializeParams(chunk, 0);
    EXPECT_EQ(r.Value(row.param), row.expected);
  }
}

TEST(PluginState, FactoryPresetFadesOutAppliesAndFadesBackIn) {
  PluginRenderer r;
  r.Set(kFriction, 1.0);
  r.NoteOn(57);
  r.Render(4800);
  const double before = Rms(std::span<const float>(r.Left()).last(480));
  ASSERT_GT(before, 1e-4);

  const int preset = 5;
  r.Plugin().RequestFactoryPreset(preset);
  r.Render(kFadeOutFrames - 64);
  EXPECT_EQ(r.Plugin().mCurrentFactoryPreset.load(), -1);  // still fading out
  r.Render(128);
  EXPECT_EQ(r.Plugin().mCurrentFactoryPreset.load(), preset);
  EXPECT_TRUE(r.Plugin().mUIRefreshNeeded.load());
  EXPECT_EQ(r.Plugin().mPendingFactoryPreset.load(), -1);
  for (int i = 0; i < kParamCount; ++i) {
    const kit::IParam& p = *r.Plugin().GetParam(i);
    EXPECT_EQ(p.Value(), p.Constrain(kFactoryPresets[preset].values[static_cast<size_t>(i)])) << i;
  }
  // Just before the apply the output has faded to silence; 50 ms later it is back.
  const auto beforeApply = std::span<const float>(r.Left()).subspan(4800 + kFadeOutFrames - 40, 32);
  EXPECT_LT(Peak(beforeApply), 0.002 * Peak(std::span<const float>(r.Left()).first(4800)));
  r.Render(2400);
  EXPECT_GT(r.Plugin().mPresetFade.gain, 0.99);
  EXPECT_TRUE(r.AllFinite());

  r.Plugin().RequestFactoryPreset(16);  // outside the table: refused
  r.Plugin().RequestFactoryPreset(-1);
  EXPECT_EQ(r.Plugin().mPresetFade.target.load(), 1.0);
}

TEST(PluginState, FilePayloadIsAppliedThroughTheFade) {
  PluginRenderer source(48000.0, false);
  source.Set(kModel, 3);
  source.Set(kReverbMix, 30);
  kit::IByteChunk payload = StateOf(source.Plugin());
  PutDoubleAt(payload, kLevel, std::nan(""));

  PluginRenderer r;
  r.Set(kLevel, 0.3);
  ASSERT_TRUE(r.Plugin().RequestPresetState(payload));
  r.Render(kFadeOutFrames + 64);
  EXPECT_EQ(r.Value(kModel), 3);
  EXPECT_EQ(r.Value(kReverbMix), 30);
  EXPECT_EQ(r.Value(kLevel), 0.3);  // the non-finite entry left it alone
  EXPECT_EQ(r.Plugin().mModelIndex.load(), 3);  // the change hooks ran
  EXPECT_EQ(r.Plugin().mCurrentFactoryPreset.load(), -1);
  EXPECT_TRUE(r.Plugin().mUIRefreshNeeded.load());
  EXPECT_EQ(r.Plugin().mPresetFade.target.load(), 1.0);

  kit::IByteChunk shortPayload;
  shortPayload.PutDouble(5);  // covers Model only
  ASSERT_TRUE(r.Plugin().RequestPresetState(shortPayload));
  r.Render(kFadeOutFrames + 64);
  EXPECT_EQ(r.Value(kModel), 5);
  EXPECT_EQ(r.Value(kReverbMix), 30);
}

TEST(PluginState, FactoryRequestWinsAndTheFileStaysPending) {
  PluginRenderer r;
  kit::IByteChunk payload = StateOf(r.Plugin());
  PutDoubleAt(payload, kModel, 9);
  ASSERT_TRUE(r.Plugin().RequestPresetState(payload));
  r.Plugin().RequestFactoryPreset(2);
  r.Render(kFadeOutFrames + 64);
  EXPECT_EQ(r.Plugin().mCurrentFactoryPreset.load(), 2);
  EXPECT_TRUE(r.Plugin().PresetStatePending());
  EXPECT_EQ(r.Plugin().mPresetFade.target.load(), 1.0);
}

// The host re-opens its stream (a settings change) before the fade reached the request: the
// reset applies it instead of losing it, and the new stream starts at full gain.
TEST(PluginState, DspResetAppliesARequestTheStoppedStreamMissed) {
  PluginRenderer r;
  r.Plugin().RequestFactoryPreset(3);
  r.Render(256);
  r.Plugin().SetAudioRunning(false);
  r.Plugin().ResetDsp();
  EXPECT_EQ(r.Plugin().mCurrentFactoryPreset.load(), 3);
  EXPECT_EQ(r.Value(kModel), kFactoryPresets[3].values[kModel]);
  r.Plugin().SetAudioRunning(true);
  r.Render(64);
  EXPECT_GT(r.Plugin().mPresetFade.gain, 0.99);
  EXPECT_EQ(r.Plugin().mPendingFactoryPreset.load(), -1);
}

// A plug-in that makes a new request from inside the apply of an earlier one, as the UI thread
// may while the audio thread is applying.
class RequestDuringApply : public OrvellePlugin {
public:
  using OrvellePlugin::OrvellePlugin;
  void OnParamChange(int paramIdx) override {
    OrvellePlugin::OnParamChange(paramIdx);
    if (paramIdx != kMod2Amount || !armed) return;
    armed = false;
    if (serialOnly) {
      // The UI thread stored its request before this apply took it, and counts it only now.
      mPresetRequestSerial.fetch_add(1);
    } else if (nextFactory >= 0) {
      RequestFactoryPreset(nextFactory);
    } else {
      RequestPresetState(nextState);
    }
  }
  bool armed = false;
  bool serialOnly = false;
  int nextFactory = -1;
  kit::IByteChunk nextState;
};

TEST(PluginState, RequestDuringApplyIsAppliedNextAndFadesBackIn) {
  struct Row {
    const char* label;
    bool firstIsFactory;
    bool nextIsFactory;
  };
  const Row rows[] = {
    {"factory during factory", true, true},
    {"file during factory", true, false},
    {"factory during file", false, true},
    {"file during file", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BasicPluginRenderer<RequestDuringApply> r;
    RequestDuringApply& p = r.Plugin();
    kit::IByteChunk first = StateOf(p);
    PutDoubleAt(first, kModel, 4);
    p.nextState = StateOf(p);
    PutDoubleAt(p.nextState, kModel, 8);
    p.nextFactory = row.nextIsFactory ? 9 : -1;
    p.armed = true;
    if (row.firstIsFactory) {
      p.RequestFactoryPreset(2);
    } else {
      ASSERT_TRUE(p.RequestPresetState(first));
    }

    r.Render(kFadeOutFrames + 64);
    EXPECT_FALSE(p.armed);  // the second request was made during the first apply
    EXPECT_EQ(p.mCurrentFactoryPreset.load(), row.nextIsFactory ? 9 : (row.firstIsFactory ? 2 : -1));
    if (!row.nextIsFactory) {
      EXPECT_EQ(r.Value(kModel), 8);
    }
    EXPECT_EQ(p.mPendingFactoryPreset.load(), -1);
    EXPECT_FALSE(p.PresetStatePending());
    r.Render(2400);
    EXPECT_EQ(p.mPresetFade.target.load(), 1.0);
    EXPECT_GT(p.mPresetFade.gain, 0.99);
  }
}

// A request that the running apply already took, but that was counted only afterwards, leaves
// nothing to apply next: the sound must still fade back in.
TEST(PluginState, RequestCountedAfterItsApplyStillFadesBackIn) {
  BasicPluginRenderer<RequestDuringApply> r;
  RequestDuringApply& p = r.Plugin();
  p.serialOnly = true;
  p.armed = true;
  p.RequestFactoryPreset(2);
  r.Render(kFadeOutFrames + 64);
  EXPECT_FALSE(p.armed);
  EXPECT_EQ(p.mCurrentFactoryPreset.load(), 2);
  r.Render(4800);
  EXPECT_EQ(p.mPresetFade.target.load(), 1.0);
  EXPECT_GT(p.mPresetFade.gain, 0.99);
}

} // namespace
} // namespace orvelle::test
