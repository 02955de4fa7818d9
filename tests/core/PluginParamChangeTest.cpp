/*
 * Checks that parameter edits land in the plug-in's fields and engine mailboxes with their clamps,
 * that slot and sync edits reach only what they name, and that editor refreshes run only with an
 * open editor on the UI thread. Each test builds a PluginRenderer, changes parameters through its
 * Set, which runs the change hook, then reads plug-in members or renders audio. SentValues stands
 * in for an editor and records what the plug-in pushes to it. A preset applied during rendering
 * sends nothing itself; the next OnUITimer resends every parameter.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

// Records what the plug-in sends to an open editor.
class SentValues : public kit::IEditorView {
public:
  // Keeps index and normalized value in arrival order, so tests can check both how many values
  // were resent and which came first.
  void SetParameterValueFromDelegate(int idx, double normalized) override { sent.push_back({idx, normalized}); }
  void OnMidiMsgFromDelegate(const kit::IMidiMsg&) override {}
  void ResizeEditor(int, int, float, bool) override {}
  std::vector<std::pair<int, double>> sent;
};

// Each row sets one parameter and reads the field it should reach through observe; the captureless
// lambdas convert to that function pointer. The polyphony rows show the choices 0, 1 and 2
// becoming 1, 2 and 4 voices.
TEST(PluginParamChange, ValuesReachTheirFieldsWithTheirClamps) {
  struct Row {
    const char* label;
    int param;
    double value;
    double (*observe)(OrvellePlugin&);
    double expected;
  };
  const Row rows[] = {
    {"model index", kModel, 7, [](OrvellePlugin& p) { return double(p.mModelIndex.load()); }, 7},
    {"model mailbox", kModel, 11, [](OrvellePlugin& p) { return double(p.mVoiceEngine.PendingModel()); }, 11},
    {"polyphony 0 is one voice", kPolyphony, 0, [](OrvellePlugin& p) { return double(p.mVoiceEngine.PendingPolyphony()); }, 1},
    {"polyphony 1 is two voices", kPolyphony, 1, [](OrvellePlugin& p) { return double(p.mVoiceEngine.PendingPolyphony()); }, 2},
    {"polyphony 2 is four voices", kPolyphony, 2, [](OrvellePlugin& p) { return double(p.mVoiceEngine.PendingPolyphony()); }, 4},
    {"frequency octaves", kFrequency, -2.5, [](OrvellePlugin& p) { return double(p.mFrequencyOctaves.load()); }, -2.5},
    {"input mix", kInputMix, 0.3, [](OrvellePlugin& p) { return double(p.mInputMix.load()); }, 0.3},
    {"stereo width", kStereoWidth, 0.2, [](OrvellePlugin& p) { return double(p.mStereoWidth.load()); }, 0.2},
    {"delay sync display", kDelaySync, 1, [](OrvellePlugin& p) { return double(p.mDelaySyncDisplay.load()); }, 1},
    {"slot amount", kMod2Amount, -0.4, [](OrvellePlugin& p) { return double(p.mModMatrix.slots[1].amount); }, -0.4},
    {"slot destination", kMod5Dest, 12, [](OrvellePlugin& p) { return double(p.mModMatrix.slots[4].destination); }, 12},
    {"slot source", kMod1Source, 2, [](OrvellePlugin& p) { return double(p.mModMatrix.slots[0].source); }, 2},
    {"slot lfo sync", kMod3LFOSync, 1, [](OrvellePlugin& p) { return double(p.mModMatrix.slots[2].sync); }, 1},
    {"slot envelope sustain", kMod4EnvS, 0.9, [](OrvellePlugin& p) { return double(p.mModMatrix.envelopes[3].sustain); }, 0.9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // No audio is rendered here, so each check reads the field straight after the hook has run.
    PluginRenderer r(48000.0, false);
    r.Set(row.param, row.value);
    EXPECT_NEAR(row.observe(r.Plugin()), row.expected, 1e-6);
  }
}

TEST(PluginParamChange, SlotChangeReloadsOnlyItsSlot) {
  PluginRenderer r(48000.0, false);
  // Parameters store without the hook; only the slot whose parameter changes picks them up.
  r.Plugin().GetParam(kMod1Amount)->Set(0.7);
  // Set on the parameter stores the raw value without the change hook, so no slot has taken 0.7 or
  // 0.6 yet.
  r.Plugin().GetParam(kMod2Amount)->Set(0.6);
  // The hook for slot 1's Curve reloads slot 0 only: it picks up 0.7, while slot 1 keeps its 0
  // because nothing reloaded it.
  r.Set(kMod1Curve, 3);
  EXPECT_FLOAT_EQ(r.Plugin().mModMatrix.slots[0].amount, 0.7f);
  EXPECT_FLOAT_EQ(r.Plugin().mModMatrix.slots[1].amount, 0.0f);
}

TEST(PluginParamChange, SyncSwitchesResendTheirTimesToTheEditor) {
  PluginRenderer r(48000.0, false);
  SentValues view;
  r.Plugin().AttachEditorView(&view);
  r.Set(kDelayTimeL, 1000);
  view.sent.clear();
  // Clearing first leaves only what the sync switch sends: both delay times, left before right.
  r.Set(kDelaySync, 1);
  ASSERT_EQ(view.sent.size(), 2u);
  EXPECT_EQ(view.sent[0].first, kDelayTimeL);
  EXPECT_DOUBLE_EQ(view.sent[0].second, 999.0 / 1999.0);  // position unchanged
  EXPECT_EQ(view.sent[1].first, kDelayTimeR);

  view.sent.clear();
  // The LFO sync of slot 3 resends only that slot's rate.
  r.Set(kMod3LFOSync, 1);
  ASSERT_EQ(view.sent.size(), 1u);
  EXPECT_EQ(view.sent[0].first, kMod3LFORate);

  view.sent.clear();
  // Parameters that are not sync switches resend nothing to the editor.
  r.Set(kDelayStereo, 80);
  r.Set(kInternalExciter, 0);
  EXPECT_TRUE(view.sent.empty());
  r.Plugin().DetachEditorView();
}

TEST(PluginParamChange, PresetAppliedOnAudioThreadLeavesEditorToIdleResend) {
  PluginRenderer r;
  SentValues view;
  r.Plugin().AttachEditorView(&view);
  // Only a request; the preset is applied inside Render on the separate thread, which stands for
  // the audio thread.
  r.Plugin().RequestFactoryPreset(1);
  std::thread audio([&] { r.Render(4800); });
  audio.join();
  EXPECT_EQ(r.Plugin().mCurrentFactoryPreset.load(), 1);
  EXPECT_TRUE(view.sent.empty());  // the apply sent Delay Sync's times from the audio thread

  // The timer takes the pending flag and resends all kParamCount values in index order, each at
  // its current normalized position.
  r.Plugin().OnUITimer();
  ASSERT_EQ(view.sent.size(), static_cast<size_t>(kParamCount));
  for (int i = 0; i < kParamCount; ++i) {
    EXPECT_EQ(view.sent[static_cast<size_t>(i)].first, i);
    EXPECT_DOUBLE_EQ(view.sent[static_cast<size_t>(i)].second, r.Plugin().GetParam(i)->GetNormalized());
  }
  view.sent.clear();
  r.Plugin().OnUITimer();  // the flag was taken
  EXPECT_TRUE(view.sent.empty());
  r.Plugin().DetachEditorView();
}

TEST(PluginParamChange, EditorHalvesRunOnlyWithAnOpenEditorOnTheUIThread) {
  PluginRenderer r(48000.0, false);
  OrvellePlugin& p = r.Plugin();
  std::vector<int> refreshed;
  int idles = 0;
  // These hooks replace the editor's refresh and idle work, so the test can count calls.
  p.mEditorRefreshFunc = [&](int idx) { refreshed.push_back(idx); };
  p.mEditorIdleFunc = [&] { ++idles; };

  // With no view attached, neither the refresh nor the timer's idle work runs.
  p.SendParameterValueFromUI(kReverbMode, 1.0);  // editor closed
  p.OnUITimer();
  EXPECT_TRUE(refreshed.empty());
  EXPECT_EQ(idles, 0);

  SentValues view;
  p.AttachEditorView(&view);
  p.SendParameterValueFromUI(kReverbMode, 0.5);
  // Normalized 0.5 gives Reverb Mode 1 and one refresh for that index.
  EXPECT_EQ(r.Value(kReverbMode), 1);
  EXPECT_EQ(refreshed, std::vector<int>{kReverbMode});
  p.OnUITimer();
  EXPECT_EQ(idles, 1);

  // Called off the UI thread, the refresh is skipped, so the count stays at the single UI-thread
  // call.
  std::thread other([&] { p.RefreshEditorForParam(kModel, kit::EParamSource::kDelegate); });
  other.join();
  EXPECT_EQ(refreshed.size(), 1u);
  p.DetachEditorView();
}

// Sound-level checks that a parameter reaches the engine or the effects.
TEST(PluginParamChange, ParametersChangeTheSound) {
  // A fresh plug-in for each call, so one setting differs between renders.
  const auto render = [](int param, double value) {
    auto r = std::make_unique<PluginRenderer>();
    r->Set(param, value);
    r->NoteOn(69);
    r->Render(9600);
    return r;
  };
  EXPECT_EQ(Peak(render(kLevel, 0.0)->Left()), 0.0);
  EXPECT_GT(Peak(render(kLevel, 0.8)->Left()), 1e-3);

  // Delay Mix 100 % with the delay at 100 ms: only the delayed copy is heard.
  auto r = std::make_unique<PluginRenderer>();
  r->Set(kDelayMode, kDelaySingle);
  r->Set(kDelayTimeL, 100);
  r->Set(kDelayMix, 100);
  r->Render(14400);  // 15 time constants of the 20 ms mix smoother: the dry path is gone
  const size_t start = r->Left().size();
  r->NoteOn(69);
  r->Render(9600);
  const auto out = std::span<const float>(r->Left()).subspan(start);
  const long onset = FirstAbove(out, 1e-3f);
  // 100 ms at 48 kHz is 4800 frames; the tolerance of 144 frames is 3 ms.
  EXPECT_NEAR(onset, 4800, 48 * 3);
}

// External turns the internal exciter off: with no input connected a note is silent, whether
// the mode came from an edit or from the DSP reset.
TEST(PluginParamChange, ExternalExciterModeSilencesTheInternalExciter) {
  struct Row {
    const char* label;
    int mode;
    bool beforeReset;
    bool sounds;
  };
  const Row rows[] = {
    {"classic", kExciterClassic, false, true},
    {"external by edit", kExciterExternal, false, false},
    {"external through reset", kExciterExternal, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The reset row builds without the reset, sets External first, then calls ResetDsp itself, so
    // the mode reaches the exciter through the reset.
    PluginRenderer r(48000.0, !row.beforeReset);
    r.Set(kExciterMode, row.mode);
    if (row.beforeReset) r.Plugin().ResetDsp();
    r.NoteOn(60, 127);
    r.Render(9600);
    EXPECT_TRUE(r.AllFinite());
    if (row.sounds) {
      EXPECT_GT(Peak(r.Left()), 1e-3);
    } else {
      // With the internal exciter off and no input connected, nothing excites the note.
      EXPECT_LT(Peak(r.Left()), 1e-6);
    }
  }
}

} // namespace
} // namespace orvelle::test
