// The MAIN view as the layout builds it: every control at its rectangle, parameter, tag and
// texts; the controls that follow Model and Exciter Mode without any mouse movement, after an
// edit and after a preset applied on the audio thread; and the knobs' live modulation.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <typeinfo>

#include "editor/EditorColors.h"
#include "editor/EditorRefresh.h"
#include "editor/controls/ChordDropdown.h"
#include "editor/controls/ExciterModeDropdown.h"
#include "editor/controls/MacroKnob.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/OLEDDisplay.h"
#include "editor/controls/VoiceSelector.h"
#include "kit/graphics/controls/ITextControl.h"
#include "kit/graphics/controls/IVKeyboardControl.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/LayoutExpectations.h"

namespace orvelle::test {
namespace {

using kit::IRECT;

// Number of controls in the MAIN view. The layout table below must have exactly this many rows,
// and SetUp counts back by it from the end of the control list.
constexpr int kMainCount = 34;

struct MainView : EditorFixture {
  // Index of the first MAIN control: the 34 stand just before the keyboard and the about overlay.
  int first = 0;
  void SetUp() override {
    EditorFixture::SetUp();
    // The MAIN controls are the 34 that come just before the last two, so with, say, 100 controls,
    // first is 100 - 2 - 34 = 64, and Main(1) is control 64.
    first = g->NControls() - 2 - kMainCount;
  }
  // dynamic_cast on a pointer gives nullptr when the tagged control is not a T, so a tag bound to
  // the wrong class shows up as a null pointer.
  template <typename T> T* Tagged(int tag) const { return dynamic_cast<T*>(g->GetControlWithTag(tag)); }
  // Counts from 1, so the argument matches the row number of the layout table and the SCOPED_TRACE
  // numbers.
  kit::IControl* Main(int row) const { return g->GetControl(first + row - 1); }
};

TEST_F(MainView, EveryControlStandsAtItsRectangleWithItsParameterAndTag) {
  struct Row {
    const std::type_info& type;
    IRECT rect;
    int param;
    int tag;
    const char* description;
  };
  // Short alias for the static text type, which most rows use.
  const auto& T = typeid(kit::ITextControl);
  // Rows are in control order. The description comes from DescribeControl: "MODEL: |  | 14" is
  // label "MODEL:", an empty unit and text size 14, and " muted" is a knob with no label drawn in
  // the muted accent.
  const Row rows[] = {
      {T, {14, 48, 286.64f, 70}, -1, -1, "EXCITER & INPUT | Roboto-Regular 16"},
      {T, {296.64f, 48, 603.36f, 70}, -1, -1, "RESONATOR CORE | Roboto-Regular 16"},
      {T, {613.36f, 48, 886, 70}, -1, -1, "GLOBAL & FX | Roboto-Regular 16"},
      {T, {32, 66, 194, 80}, -1, -1, "INPUT & ENGINE | JetBrainsMono-Regular 11"},
      {T, {32, 336.9f, 234, 350.9f}, -1, -1, "PERFORMANCE & EXCITER | JetBrainsMono-Regular 11"},
      {T, {314.64f, 66, 456.64f, 80}, -1, -1, "SOUND CORE | JetBrainsMono-Regular 11"},
      {T, {314.64f, 336.9f, 476.64f, 350.9f}, -1, -1, "TIMBRE CONTROL | JetBrainsMono-Regular 11"},
      {typeid(OLEDDisplay), {26, 92, 274.64f, 134}, kModel, kTagModelDisplay, "MODEL: |  | 14"},
      {T, {26, 142, 155.29f, 154}, -1, -1, "VOICES | JetBrainsMono-Regular 11"},
      {T, {159.29f, 142, 274.64f, 154}, -1, -1, "CHORD | JetBrainsMono-Regular 11"},
      {typeid(VoiceSelector), {26, 158, 155.29f, 204}, kPolyphony, -1, ""},
      {typeid(ChordDropdown), {159.29f, 166, 274.64f, 202}, kChord, kTagChordDropdown, ""},
      {typeid(ExciterModeDropdown), {26, 356.9f, 274.64f, 384.9f}, kExciterMode, kTagExciterModeDropdown, ""},
      {typeid(MiniKnob), {26, 388.9f, 106.21f, 538}, kFM, -1, "FM +label +value accent"},
      {typeid(MiniKnob), {110.21f, 388.9f, 190.43f, 538}, kImpactHardness, kTagHardnessKnob, "Hardness +label +value accent"},
      {typeid(MiniKnob), {194.43f, 388.9f, 274.64f, 538}, kFriction, kTagFrictionKnob, "Friction +label +value accent"},
      {T, {308.64f, 88, 450, 102}, -1, -1, "FREQUENCY | JetBrainsMono-Regular 12"},
      {typeid(MacroKnob), {316.64f, 106, 442, 231.36f}, kFrequency, -1, " accent"},
      {typeid(OLEDDisplay), {329.84f, 235.36f, 428.8f, 255.36f}, kFrequency, -1, " |  | 12"},
      {T, {450, 88, 591.36f, 102}, -1, -1, "STRUCTURE | JetBrainsMono-Regular 12"},
      {typeid(MacroKnob), {458, 106, 583.36f, 231.36f}, kStructure, -1, " accent"},
      {typeid(OLEDDisplay), {471.2f, 235.36f, 570.16f, 255.36f}, kStructure, -1, " |  | 12"},
      {typeid(MacroKnob), {308.64f, 358.9f, 400.21f, 544}, kBrightness, -1, "BRIGHTNESS +label +value accent"},
      {typeid(MacroKnob), {404.21f, 358.9f, 495.79f, 544}, kDamping, -1, "DAMPING +label +value accent"},
      {typeid(MacroKnob), {499.79f, 358.9f, 591.36f, 544}, kPosition, -1, "POSITION +label +value accent"},
      {T, {625.36f, 88, 749.68f, 102}, -1, -1, "DELAY MIX | JetBrainsMono-Regular 12"},
      {typeid(MacroKnob), {633.36f, 106, 741.68f, 214.32f}, kDelayMix, -1, " muted"},
      {typeid(OLEDDisplay), {644.01f, 218.32f, 731.03f, 238.32f}, kDelayMix, -1, " | % | 12"},
      {T, {749.68f, 88, 874, 102}, -1, -1, "REVERB MIX | JetBrainsMono-Regular 12"},
      {typeid(MacroKnob), {757.68f, 106, 866, 214.32f}, kReverbMix, -1, " muted"},
      {typeid(OLEDDisplay), {768.33f, 218.32f, 855.35f, 238.32f}, kReverbMix, -1, " | % | 12"},
      {typeid(MiniKnob), {625.36f, 358.9f, 705.57f, 544}, kStructureEnvelope, -1, "Structure Env +label +value accent"},
      {typeid(MiniKnob), {709.57f, 358.9f, 789.79f, 544}, kLevel, -1, "Level +label +value accent"},
      {typeid(MiniKnob), {793.79f, 358.9f, 874, 544}, kStereoWidth, -1, "Stereo Width +label +value accent"},
  };
  // Keeps the table and kMainCount in step. A control added to the layout needs a row here and a
  // new count.
  static_assert(std::size(rows) == kMainCount);
  // Confirms the keyboard sits where SetUp assumes. If the offset were wrong, every row would
  // compare against a neighbouring control.
  ASSERT_EQ(typeid(*g->GetControl(g->NControls() - 2)), typeid(kit::IVKeyboardControl));
  for (int i = 1; i <= kMainCount; ++i) {
    const Row& row = rows[i - 1];
    SCOPED_TRACE(i);
    kit::IControl* c = Main(i);
    ASSERT_NE(c, nullptr);
    ExpectLaidOut(*c, row.type, row.rect, row.param, row.tag, row.description);
    // MAIN is the view shown at start, so none of its controls may begin hidden.
    EXPECT_FALSE(c->IsHidden());
  }
  // Model 0's name; the relabel test below gets "Modal" back from choice 0.
  EXPECT_EQ(Tagged<OLEDDisplay>(kTagModelDisplay)->mFixedText, "Modal");
  g->DrawAll();  // the tabs learn their hit areas
  Click(614 + 120, 20);  // FX hides the whole MAIN view, static texts included
  for (int i = 1; i <= kMainCount; ++i) EXPECT_TRUE(Main(i)->IsHidden()) << i;
}

// Index 11 is a valid model ("StrSyn Reverb 2" below), so 12, a negative index and a far-off index
// all fall outside the table.
TEST_F(MainView, AModelIndexOutsideTheTableShowsUnknown) {
  for (int index : {12, -1, 100}) {
    SCOPED_TRACE(index);
    plugin.mModelIndex = index;
    // Builds a second editor for each index. The model text is fixed when the layout runs, so the
    // existing editor cannot show the new index.
    std::unique_ptr<kit::IGraphics> other = plugin.mMakeGraphicsFunc();
    plugin.AttachEditorView(other.get());
    plugin.mLayoutFunc(other.get());
    EXPECT_EQ(dynamic_cast<OLEDDisplay*>(other->GetControlWithTag(kTagModelDisplay))->mFixedText, "Unknown");
    // Reattaches the fixture's editor before `other` is destroyed at the end of the iteration, so
    // later steps and teardown work on `g`.
    plugin.AttachEditorView(g.get());
  }
}

TEST_F(MainView, ModelAndExciterModeEditsRelabelWithoutMouseMovement) {
  auto* model = Tagged<OLEDDisplay>(kTagModelDisplay);
  auto* chord = Tagged<ChordDropdown>(kTagChordDropdown);
  auto* hardness = Tagged<MiniKnob>(kTagHardnessKnob);
  auto* friction = Tagged<MiniKnob>(kTagFrictionKnob);
  // Clears every dirty flag, so the IsDirty check after a click shows only what that edit marked.
  g->DrawAll();

  struct Row {
    const char* label;
    kit::IControl* control;
    int choice;
    const char* modelText;
    bool chordActive;
    const char* hardnessLabel;
    const char* frictionLabel;
  };
  // Rows run in order and build on each other. The exciter rows keep the model "Symp Quant" left
  // by the row before them, and the last rows keep the empty knob labels of External. Choices are
  // menu indices.
  const Row rows[] = {
      {"model String: chords still off", model, 2, "String", false, "Hardness", "Friction"},
      {"model Symp Quant: chords on", model, 4, "Symp Quant", true, "Hardness", "Friction"},
      {"exciter Particles", Tagged<ExciterModeDropdown>(kTagExciterModeDropdown), 3, "Symp Quant", true, "Decay", "Timbre"},
      {"exciter External: no labels", Tagged<ExciterModeDropdown>(kTagExciterModeDropdown), 6, "Symp Quant", true, "", ""},
      {"model StrSyn Reverb 2", model, 11, "StrSyn Reverb 2", true, "", ""},
      {"model Modal: chords off again", model, 0, "Modal", false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The queued choice answers the menu that the next click opens.
    menus.QueueChoice({row.choice});
    // Clicks the centre of the control's rectangle.
    Click(row.control->GetRECT().MW(), row.control->GetRECT().MH());
    EXPECT_EQ(model->mFixedText, row.modelText);
    EXPECT_EQ(chord->IsActive(), row.chordActive);
    EXPECT_EQ(hardness->mLabel, row.hardnessLabel);
    EXPECT_EQ(friction->mLabel, row.frictionLabel);
    // Only a model edit changes whether chords are allowed, so the chord box's redraw is checked
    // just for those rows.
    if (row.control == model) {
      EXPECT_TRUE(chord->IsDirty()) << "the chord box redraws";
    }
    // Cleans the dirty flags again so the next row starts fresh.
    g->DrawAll();
  }
}

TEST_F(MainView, APresetAppliedOnTheAudioThreadRelabelsAtTheNextIdle) {
  // The preset: Symp Quant with the Flow exciter, as a state payload.
  PluginRenderer source;
  // Model 4 is "Symp Quant". With exciter mode 4 its knobs read Density and Timbre.
  source.Set(kModel, 4);
  source.Set(kExciterMode, 4);
  kit::IByteChunk state;
  source.Plugin().SerializeParams(state);
  // The request only queues the state. It is taken up inside the render below, on another thread.
  ASSERT_TRUE(plugin.RequestPresetState(state));
  // Renders 9600 frames on a separate thread, standing in for the host's audio thread.
  std::thread audio([&] { renderer.Render(48000 / 5); });
  audio.join();
  // A cleared pending flag shows the render applied the preset.
  ASSERT_FALSE(plugin.PresetStatePending());
  EXPECT_EQ(Tagged<OLEDDisplay>(kTagModelDisplay)->mFixedText, "Modal") << "no editor work off the UI thread";

  // Drawing first makes the IsDirty check below depend on the idle relabel alone.
  g->DrawAll();
  // The timer's idle hook is where the editor reads back the applied parameters and relabels.
  plugin.OnUITimer();
  EXPECT_EQ(Tagged<OLEDDisplay>(kTagModelDisplay)->mFixedText, "Symp Quant");
  EXPECT_TRUE(Tagged<ChordDropdown>(kTagChordDropdown)->IsActive());
  EXPECT_TRUE(Tagged<ChordDropdown>(kTagChordDropdown)->IsDirty());
  EXPECT_EQ(Tagged<MiniKnob>(kTagHardnessKnob)->mLabel, "Density");
  EXPECT_EQ(Tagged<MiniKnob>(kTagFrictionKnob)->mLabel, "Timbre");
  // After the relabel, the next frame tick returns true.
  EXPECT_TRUE(g->OnFrameTick(16.0));
}

TEST_F(MainView, KnobsShowTheLiveModulationInTheirOwnUnits) {
  // Finds the parameter's slot in mModDisplayValues by its position in kModDisplayDestinations. It
  // throws for any other parameter, so a wrong row fails loudly instead of writing elsewhere.
  auto slot = [&](int param) -> std::atomic<float>& {
    for (size_t j = 0; j < kModDisplayDestinations.size(); ++j)
      if (kModDisplayDestinations[j] == param) return plugin.mModDisplayValues[j];
    throw std::logic_error("not a modulation destination");
  };
  // Rows 18 and 21 of the layout table are the untagged FREQUENCY and STRUCTURE macro knobs, so
  // they are reached by position.
  auto* frequency = dynamic_cast<MacroKnob*>(Main(18));
  auto* structure = dynamic_cast<MacroKnob*>(Main(21));
  auto* friction = Tagged<MiniKnob>(kTagFrictionKnob);
  ASSERT_TRUE(frequency && structure && friction);

  struct Row {
    const char* label;
    float frequencyOctaves, structureSum, frictionSum;
    float frequencyOffset, structureOffset, frictionOffset;
  };
  // Frequency's sum is in octaves and its offset is octaves / 8 (1 → 0.125, -8 → -1). Structure
  // and Friction pass their sums through unchanged, even 1.5.
  const Row rows[] = {
      {"one octave is an eighth of the Frequency knob's sweep", 1.f, 0.3f, -0.2f, 0.125f, 0.3f, -0.2f},
      {"the whole span is the whole sweep", -8.f, 0.f, 1.5f, -1.f, 0.f, 1.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    slot(kFrequency) = row.frequencyOctaves;
    slot(kStructure) = row.structureSum;
    slot(kFriction) = row.frictionSum;
    plugin.OnUITimer();
    EXPECT_FLOAT_EQ(frequency->mModOffset, row.frequencyOffset);
    EXPECT_FLOAT_EQ(structure->mModOffset, row.structureOffset);
    EXPECT_FLOAT_EQ(friction->mModOffset, row.frictionOffset);
  }

  // Starts clean, so IsDirty below reflects only the two small moves.
  g->DrawAll();
  // The last row left Structure at 0. A move of 0.00005 changes nothing, while 0.0001 does, so the
  // redraw step lies between the two.
  slot(kStructure) = 0.00005f;  // a move below the redraw step
  plugin.OnUITimer();
  EXPECT_FALSE(structure->IsDirty());
  EXPECT_FLOAT_EQ(structure->mModOffset, 0.f);
  slot(kStructure) = 0.0001f;
  plugin.OnUITimer();
  EXPECT_TRUE(structure->IsDirty());
}

} // namespace
} // namespace orvelle::test
