// What the mouse does to each kind of control in the full editor, through the editor's event
// dispatch: the second press of a double click restores the default where that is its meaning
// and acts as a press everywhere else; disabled and inactive controls ignore presses, drags,
// double clicks and the wheel; every edit of Frequency lands on a whole semitone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/OrvellePlugin.h"
#include "editor/EditorTypes.h"
#include "editor/controls/OrvelleAboutDialog.h"
#include "tests/editor/EditorFixture.h"

namespace orvelle::test {
namespace {

// The view tabs, and the preset strip's arrow and pill, in the 900 × 640 editor.
constexpr float kTabY = 20.f;
constexpr float kMainTab = 654.f, kFXTab = 734.f, kModTab = 814.f;
constexpr float kNextArrowX = 107.f, kPillX = 70.f, kNameX = 200.f;
constexpr float kGearX = 870.f;
// The Frequency knob and the display under it.
constexpr float kFreqX = 379.f, kFreqY = 168.f, kFreqDisplayY = 245.f;
constexpr int kApplyFrames = 4800;  // a factory preset's fade down, apply and fade back up

// A control in a view, where to press it and the parameter it shows, from a start value.
struct ControlRow {
  const char* label;
  float tabX;
  float x, y;
  int param;
  double start;  // plain
};

struct MouseRules : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    g->DrawAll();  // the tabs and the overlay have hit areas once drawn
  }
  void ShowView(float tabX) { Click(tabX, kTabY); }
  double Param(int param) const { return renderer.Value(param); }
  // The row's view shown and its parameter at the start value.
  void Prepare(const ControlRow& row) {
    ShowView(row.tabX);
    SetFromHost(row.param, row.start);
  }
  // A press and its release, then the second press of a double click and its release.
  void DoubleClick(float x, float y) {
    Click(x, y);
    g->OnMouseDblClick(x, y, {});
    g->OnMouseUp(x, y, {});
  }
};

// The press may change the value before the double click restores the default.
TEST_F(MouseRules, ADoubleClickRestoresTheDefaultOnKnobsDisplaysTogglesAndVoiceButtons) {
  const ControlRow rows[] = {
      {"large knob", kMainTab, 450, 451, kDamping, 0.9},
      {"small knob", kMainTab, 749, 451, kLevel, 0.2},
      {"value display", kMainTab, 520, 245, kStructure, 0.9},
      {"voice buttons", kMainTab, 133, 181, kPolyphony, 1},
      {"pill toggle", kFXTab, 290, 218, kDelayLoop, 0},
      {"segmented switch", kFXTab, 520, 332, kReverbMode, 1},
      {"retrigger button", kModTab, 560, 241, kMod1LFORetrigger, 0},
      {"LFO sync toggle", kModTab, 160, 234, kMod1LFOSync, 0},
      {"amount knob", kModTab, 569, 128, kMod1Amount, 0.5},
  };
  SetFromHost(kMod1Source, kModSourceLFO);  // the LFO sub-card shows the retrigger and sync
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.label);
    Prepare(row);
    DoubleClick(row.x, row.y);
    EXPECT_EQ(Param(row.param), plugin.GetParam(row.param)->GetDefault());
  }
}

// Menu boxes open their menu at each press, the second of a double click included (the
// scripted presenter dismisses each), and the value stays.
TEST_F(MouseRules, TheSecondPressOpensAMenuBoxAgain) {
  struct Row {
    const char* label;
    float tabX;
    float x, y;
    int param;  // unchanged by the dismissed menus
  };
  const Row rows[] = {
      {"model display", kMainTab, 150, 113, kModel},
      {"chord box", kMainTab, 217, 184, kChord},
      {"exciter mode box", kMainTab, 150, 371, kExciterMode},
      {"delay mode display", kFXTab, 690, 188, kDelayMode},
      {"source box", kModTab, 176, 136, kMod1Source},
      {"destination box", kModTab, 372, 136, kMod1Dest},
      {"curve box", kModTab, 765, 136, kMod1Curve},
      {"shape box", kModTab, 345, 241, kMod1LFOShape},
      {"preset pill", kMainTab, kPillX, kTabY, -1},
      {"preset name", kMainTab, kNameX, kTabY, -1},
  };
  SetFromHost(kModel, 4);  // a model that plays chords: the chord box is active
  SetFromHost(kMod1Source, kModSourceLFO);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ShowView(row.tabX);
    const size_t shown = menus.GetShown().size();
    const double before = row.param >= 0 ? Param(row.param) : 0.0;
    DoubleClick(row.x, row.y);
    EXPECT_EQ(menus.GetShown().size(), shown + 2);
    if (row.param >= 0) {
      EXPECT_EQ(Param(row.param), before);
    }
  }
}

TEST_F(MouseRules, TheSecondPressStepsAPresetAndActsOnTheAboutOverlay) {
  // The arrow: the first press's preset is applied, the second press steps on from it.
  Click(kNextArrowX, kTabY);
  renderer.Render(kApplyFrames);
  g->OnMouseDblClick(kNextArrowX, kTabY, {});
  g->OnMouseUp(kNextArrowX, kTabY, {});
  renderer.Render(kApplyFrames);
  EXPECT_EQ(plugin.mCurrentFactoryPreset.load(), 1);

  // The gear opens the overlay; the second press, now over the overlay, is not its own.
  std::vector<std::string> opened;
  g->SetOpenURLFunc([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  OrvelleAboutDialog& overlay = *plugin.mAboutDialog;
  DoubleClick(kGearX, kTabY);
  EXPECT_FALSE(overlay.IsHidden());
  g->DrawIfDirty();
  DoubleClick(591, 198);  // the Open Source tab
  EXPECT_EQ(overlay.GetPage(), OrvelleAboutDialog::kPageOpenSource);
  DoubleClick(300, 198);  // the About tab
  EXPECT_EQ(overlay.GetPage(), OrvelleAboutDialog::kPageAbout);
  g->DrawIfDirty();
  DoubleClick(300, 325);  // the web-site link opens once
  EXPECT_EQ(opened.size(), 1u);

  // The close box lies over the Delay Mix knob, which the second press leaves alone.
  SetFromHost(kDelayMix, 40);
  DoubleClick(651, 159);
  EXPECT_TRUE(overlay.IsHidden());
  EXPECT_EQ(Param(kDelayMix), 40);
}

TEST_F(MouseRules, DisabledAndInactiveControlsIgnoreEveryMouseEvent) {
  // Linked delay times disable the right time, the Misty reverb shimmer and freeze, and the
  // Modal model the chord box.
  const ControlRow rows[] = {
      {"right time knob", kFXTab, 209, 126, kDelayTimeR, 500},
      {"right time display", kFXTab, 209, 188, kDelayTimeR, 500},
      {"shimmer knob", kFXTab, 690, 406, kReverbShimmer, 0.8},
      {"shimmer display", kFXTab, 690, 468, kReverbShimmer, 0.8},
      {"freeze toggle", kFXTab, 60, 498, kReverbFreeze, 1},
      {"chord box", kMainTab, 217, 184, kChord, 7},
  };
  std::vector<int> edited;
  plugin.mEditorRefreshFunc = [&, inner = plugin.mEditorRefreshFunc](int param) {
    edited.push_back(param);
    if (inner) inner(param);
  };
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.label);
    Prepare(row);
    edited.clear();
    g->OnMouseDown(row.x, row.y, {});
    g->OnMouseDrag(row.x, row.y - 40.f, {});
    g->OnMouseUp(row.x, row.y - 40.f, {});
    g->OnMouseDblClick(row.x, row.y, {});
    g->OnMouseUp(row.x, row.y, {});
    g->OnMouseWheel(row.x, row.y, {}, 2.f);
    EXPECT_EQ(Param(row.param), row.start);
    EXPECT_TRUE(edited.empty());
    EXPECT_TRUE(menus.GetShown().empty());
  }
}

// Drags, fine drags, the wheel and the double click, on the knob and on its display, from a
// whole semitone and from a value between two that a preset left.
TEST_F(MouseRules, EveryEditOfFrequencyLandsOnAWholeSemitone) {
  const kit::IMouseMod fine{false, false, true};
  struct Row {
    const char* label;
    double startSemitones;
    std::function<void(kit::IGraphics&)> edit;
    double semitones;
  };
  const Row rows[] = {
      {"drag up 37 px (19.7 semitones)", 0,
       [](kit::IGraphics& g) {
         g.OnMouseDown(kFreqX, kFreqY, {});
         g.OnMouseDrag(kFreqX, kFreqY - 37.f, {});
         g.OnMouseUp(kFreqX, kFreqY - 37.f, {});
       },
       20},
      {"fine drag down 13 px (0.69 semitone)", 0,
       [fine](kit::IGraphics& g) {
         g.OnMouseDown(kFreqX, kFreqY, fine);
         for (int i = 1; i <= 13; ++i) g.OnMouseDrag(kFreqX, kFreqY + static_cast<float>(i), fine);
         g.OnMouseUp(kFreqX, kFreqY + 13.f, fine);
       },
       -1},
      {"drag up 5 px from between two", 0.48,
       [](kit::IGraphics& g) {
         g.OnMouseDown(kFreqX, kFreqY, {});
         g.OnMouseDrag(kFreqX, kFreqY - 5.f, {});
         g.OnMouseUp(kFreqX, kFreqY - 5.f, {});
       },
       3},
      {"one wheel notch up", 0, [](kit::IGraphics& g) { g.OnMouseWheel(kFreqX, kFreqY, {}, 1.f); }, 1},
      {"three notches down", 5, [](kit::IGraphics& g) { g.OnMouseWheel(kFreqX, kFreqY, {}, -3.f); }, 2},
      {"a fine notch from between two", 0.48,
       [fine](kit::IGraphics& g) { g.OnMouseWheel(kFreqX, kFreqY, fine, 1.f); }, 1},
      {"double click on the knob", 7.3,
       [](kit::IGraphics& g) {
         g.OnMouseDown(kFreqX, kFreqY, {});
         g.OnMouseUp(kFreqX, kFreqY, {});
         g.OnMouseDblClick(kFreqX, kFreqY, {});
         g.OnMouseUp(kFreqX, kFreqY, {});
       },
       0},
      {"double click on the display", -2.6,
       [](kit::IGraphics& g) {
         g.OnMouseDown(kFreqX, kFreqDisplayY, {});
         g.OnMouseUp(kFreqX, kFreqDisplayY, {});
         g.OnMouseDblClick(kFreqX, kFreqDisplayY, {});
         g.OnMouseUp(kFreqX, kFreqDisplayY, {});
       },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetFromHost(kFrequency, row.startSemitones / 12.0);
    EXPECT_DOUBLE_EQ(Param(kFrequency), row.startSemitones / 12.0) << "a stored value is kept as it is";
    row.edit(*g);
    EXPECT_NEAR(Param(kFrequency) * 12.0, row.semitones, 1e-9);
  }
}

} // namespace
} // namespace orvelle::test
