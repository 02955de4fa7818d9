// The FX view as the layout builds it: every control at its rectangle and parameter; the reverb
// knobs' labels and the Shimmer and Freeze controls following Reverb Mode (from a click and from
// a preset); TIME R following Delay Link L/R; the MIX knobs shared with the MAIN view.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "core/presets/FactoryPresets.h"
#include "editor/EditorRefresh.h"
#include "editor/controls/FXPanel.h"
#include "editor/controls/MacroKnob.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/OLEDDisplay.h"
#include "editor/controls/PillToggle.h"
#include "editor/controls/SegmentedSwitch.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/LayoutExpectations.h"

namespace orvelle::test {

namespace {

using kit::IRECT;

constexpr int kFXCount = 35;
constexpr float kColumns[7] = {44.25f, 164.5f, 284.75f, 405.f, 525.25f, 645.5f, 765.75f};
// Segment centres of the reverb mode switch at (340, 318, 560, 346).
constexpr float kModeX[3] = {376.67f, 450.f, 523.33f};
constexpr float kModeY = 332.f;

struct FXView : EditorFixture {
  int first = 0;  // the FX panel, the first control of the view

  void SetUp() override {
    EditorFixture::SetUp();
    while (first < g->NControls() && !dynamic_cast<FXPanel*>(g->GetControl(first))) ++first;
    g->DrawAll();
    Click(614 + 120, 20);  // the FX tab
  }
  kit::IControl* FX(int i) const { return g->GetControl(first + i); }
  // The controls bound to param, in attach order.
  std::vector<kit::IControl*> Bound(int param) const {
    std::vector<kit::IControl*> controls;
    g->ForControlWithParam(param, [&](kit::IControl& c) { controls.push_back(&c); });
    return controls;
  }
  template <typename T> T* BoundOf(int param) const {
    for (kit::IControl* c : Bound(param))
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  std::vector<std::string> ReverbLabels() const {
    std::vector<std::string> labels;
    for (int k = 0; k < 7; ++k) labels.push_back(dynamic_cast<MiniKnob&>(*FX(20 + 2 * k)).mLabel);
    return labels;
  }
  // The disabled states of the Shimmer knob, its display and the Freeze switch.
  std::vector<bool> ShimmerAndFreezeDisabled() const {
    std::vector<bool> disabled;
    for (int param : {kReverbShimmer, kReverbFreeze})
      for (kit::IControl* c : Bound(param)) disabled.push_back(c->IsDisabled());
    return disabled;
  }
};

TEST_F(FXView, EveryControlStandsAtItsRectangleWithItsParameter) {
  struct Row {
    const std::type_info& type;
    IRECT rect;
    int param;
    const char* description;
  };
  std::vector<Row> rows = {{typeid(FXPanel), {14, 40, 886, 560}, -1, ""}};
  struct KnobSpec {
    int param;
    const char* knob;
    const char* display;
  };
  const KnobSpec delay[7] = {{kDelayTimeL, "TIME L +label muted", " |  | 11"},
                             {kDelayTimeR, "TIME R +label muted", " |  | 11"},
                             {kDelayFeedback, "FEEDBACK +label muted", " | % | 11"},
                             {kDelayTone, "TONE +label muted", " |  | 11"},
                             {kDelaySaturation, "SATURATE +label muted", " | % | 11"},
                             {kDelayMode, "MODE +label muted", " |  | 11"},
                             {kDelayMix, "MIX +label muted", " | % | 11"}};
  // The reverb labels as the default mode (Misty) shows them: "DAMPING" is never seen.
  const KnobSpec reverb[7] = {{kReverbSize, "SIZE +label accent", " |  | 11"},
                              {kReverbDamping, "DAMP +label accent", " |  | 11"},
                              {kReverbPreDelay, "PRE-DLY +label accent", " |  ms | 11"},
                              {kReverbTone, "TONE +label accent", " |  | 11"},
                              {kReverbWidth, "DIFFUSE +label accent", " |  | 11"},
                              {kReverbShimmer, "SHIMMER +label accent", " |  | 11"},
                              {kReverbMix, "MIX +label accent", " | % | 11"}};
  auto addRow = [&](const KnobSpec (&specs)[7], float top) {
    for (int k = 0; k < 7; ++k) {
      const float x = kColumns[k];
      rows.push_back({typeid(MiniKnob), {x, top, x + 90, top + 100}, specs[k].param, specs[k].knob});
      rows.push_back({typeid(OLEDDisplay), {x + 10, top + 102, x + 80, top + 122}, specs[k].param, specs[k].display});
    }
  };
  addRow(delay, 76);
  const int toggles[4] = {kDelayLinkLR, kDelaySync, kDelayLoop, kDelayModMode};
  for (int j = 0; j < 4; ++j)
    rows.push_back({typeid(PillToggle), {44.25f + 92.f * j, 204, 124.25f + 92.f * j, 232}, toggles[j], ""});
  rows.push_back({typeid(SegmentedSwitch), {340, 318, 560, 346}, kReverbMode, ""});
  addRow(reverb, 356);
  rows.push_back({typeid(PillToggle), {44.25f, 484, 124.25f, 512}, kReverbFreeze, ""});

  ASSERT_EQ(rows.size(), static_cast<size_t>(kFXCount));
  for (int i = 0; i < kFXCount; ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[static_cast<size_t>(i)];
    ExpectLaidOut(*FX(i), row.type, row.rect, row.param, -1, row.description);
    EXPECT_FALSE(FX(i)->IsHidden()) << "the FX tab shows the whole view";
  }
}

TEST_F(FXView, ReverbLabelsAndShimmerFreezeFollowTheMode) {
  EXPECT_EQ(ReverbLabels(), (std::vector<std::string>{"SIZE", "DAMP", "PRE-DLY", "TONE", "DIFFUSE", "SHIMMER", "MIX"}));
  EXPECT_EQ(ShimmerAndFreezeDisabled(), std::vector<bool>(3, true));
  struct Row {
    int mode;
    std::vector<std::string> labels;  // of Size, Damping, Width
    bool shimmerAndFreeze;
  };
  const Row rows[] = {
      {2, {"SIZE", "DAMP", "WIDTH"}, true},
      {1, {"TIME", "COLOR", "DIFFUSE"}, false},
      {0, {"SIZE", "DAMP", "DIFFUSE"}, false},
      {2, {"SIZE", "DAMP", "WIDTH"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    Click(kModeX[row.mode], kModeY);
    EXPECT_EQ(plugin.GetParam(kReverbMode)->Value(), row.mode);
    const std::vector<std::string> labels = ReverbLabels();
    EXPECT_EQ((std::vector<std::string>{labels[0], labels[1], labels[4]}), row.labels);
    EXPECT_EQ(ShimmerAndFreezeDisabled(), std::vector<bool>(3, !row.shimmerAndFreeze));
  }
  // Stormy: the Freeze switch now takes a press.
  Click(110, 498);
  EXPECT_EQ(plugin.GetParam(kReverbFreeze)->Value(), 1.0);

  // A mode past the table takes the last row; -1 reads the parameter (Stormy here).
  ApplyReverbModeLabels(plugin, *g, 1);
  ApplyReverbModeLabels(plugin, *g, 3);
  EXPECT_EQ(ReverbLabels()[4], "WIDTH");
  ApplyReverbModeLabels(plugin, *g, 1);
  ApplyReverbModeLabels(plugin, *g, -1);
  EXPECT_EQ(ReverbLabels()[0], "SIZE");
  EXPECT_EQ(ShimmerAndFreezeDisabled(), std::vector<bool>(3, false));
}

// A factory preset (every one uses Misty) applied on the audio thread relabels the knobs at the
// next idle tick, without any mouse movement.
TEST_F(FXView, APresetBringsTheReverbLabelsAlong) {
  Click(kModeX[1], kModeY);
  ASSERT_EQ(ReverbLabels()[0], "TIME");
  ASSERT_EQ(kFactoryPresets[4].values[kReverbMode], 0.0);
  plugin.RequestFactoryPreset(4);
  renderer.Render(4800);
  plugin.OnUITimer();
  EXPECT_EQ(ReverbLabels()[0], "SIZE");
  EXPECT_EQ(ReverbLabels()[1], "DAMP");
  EXPECT_EQ(ShimmerAndFreezeDisabled(), std::vector<bool>(3, true));
}

TEST_F(FXView, TimeRightIsDisabledWhileLinked) {
  const std::vector<kit::IControl*> timeR = Bound(kDelayTimeR);
  ASSERT_EQ(timeR.size(), 2u);  // knob and display
  auto allDisabled = [&](bool disabled) {
    for (kit::IControl* c : timeR)
      if (c->IsDisabled() != disabled) return false;
    return true;
  };
  EXPECT_EQ(plugin.GetParam(kDelayLinkLR)->Value(), 1.0);
  EXPECT_TRUE(allDisabled(true)) << "linked by default";
  const double before = plugin.GetParam(kDelayTimeR)->Value();
  g->OnMouseWheel(kColumns[1] + 45, 126, {}, 1.f);
  EXPECT_EQ(plugin.GetParam(kDelayTimeR)->Value(), before) << "a disabled knob is deaf";

  Click(60, 218);  // "Free"
  EXPECT_EQ(plugin.GetParam(kDelayLinkLR)->Value(), 0.0);
  EXPECT_TRUE(allDisabled(false));
  g->OnMouseWheel(kColumns[1] + 45, 126, {}, 1.f);
  EXPECT_NE(plugin.GetParam(kDelayTimeR)->Value(), before);
  Click(110, 218);  // "Link"
  EXPECT_TRUE(allDisabled(true));
}

// Dragging the FX view's MIX knob moves the MAIN view's, and the other way round.
TEST_F(FXView, MixKnobsOfBothViewsMoveTogether) {
  for (int param : {kDelayMix, kReverbMix}) {
    SCOPED_TRACE(param);
    MiniKnob* fx = BoundOf<MiniKnob>(param);
    MacroKnob* main = BoundOf<MacroKnob>(param);
    ASSERT_TRUE(fx && main);
    const double before = plugin.GetParam(param)->GetNormalized();
    const IRECT r = fx->GetRECT();
    g->OnMouseDown(r.MW(), r.MH(), {});
    g->OnMouseDrag(r.MW(), r.MH() - 40, {});
    g->OnMouseUp(r.MW(), r.MH() - 40, {});
    const double moved = plugin.GetParam(param)->GetNormalized();
    EXPECT_GT(moved, before + 0.1);
    EXPECT_DOUBLE_EQ(fx->GetValue(), moved);
    EXPECT_DOUBLE_EQ(main->GetValue(), moved);
  }
  Click(614 + 40, 20);  // MAIN
  MacroKnob* main = BoundOf<MacroKnob>(kDelayMix);
  const IRECT r = main->GetRECT();
  const double before = plugin.GetParam(kDelayMix)->GetNormalized();
  g->OnMouseDown(r.MW(), r.MH(), {});
  g->OnMouseDrag(r.MW(), r.MH() + 30, {});
  g->OnMouseUp(r.MW(), r.MH() + 30, {});
  EXPECT_LT(plugin.GetParam(kDelayMix)->GetNormalized(), before - 0.1);
  EXPECT_DOUBLE_EQ(BoundOf<MiniKnob>(kDelayMix)->GetValue(), plugin.GetParam(kDelayMix)->GetNormalized());
  EXPECT_DOUBLE_EQ(main->GetValue(), plugin.GetParam(kDelayMix)->GetNormalized());
}

} // namespace
} // namespace orvelle::test
