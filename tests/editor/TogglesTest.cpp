// The pill toggle, the segmented switch and the voice selector, driven through the graphics
// context's dispatch: which value each press writes, what is lit, and the dimmed, deaf look of a
// disabled control.
#include <gtest/gtest.h>

#include "params/ParamTypes.h"
#include "editor/EditorColors.h"
#include "editor/controls/PillToggle.h"
#include "editor/controls/SegmentedSwitch.h"
#include "editor/controls/VoiceSelector.h"
#include "tests/editor/ControlFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;

// A press is given as its offset from the control's left edge; the value is the plain one.
struct PressRow {
  const char* label;
  float dx;
  double plain;
};

void CheckPresses(ControlFixture& f, const IRECT& r, int paramIdx, const std::vector<PressRow>& rows) {
  for (const PressRow& row : rows) {
    SCOPED_TRACE(row.label);
    f.Click(r.L + row.dx, r.MH());
    EXPECT_DOUBLE_EQ(f.renderer.Value(paramIdx), row.plain);
  }
}

TEST_F(ControlFixture, PillTogglePressSelectsTheSideUnderIt) {
  const IRECT r(100, 100, 200, 124);
  g.AttachControl(new PillToggle(r, kDelayLoop, "Off", "Loop"));
  CheckPresses(*this, r, kDelayLoop,
               {{"one pixel right of the middle", 51, 1},
                {"right half again: stays on, no toggling", 90, 1},
                {"exactly the middle", 50, 0},
                {"left half again", 2, 0},
                {"right edge", 99.5f, 1}});
}

TEST_F(ControlFixture, SegmentedSwitchPressWritesTheSegmentUnderIt) {
  const IRECT r(100, 100, 320, 126);  // three segments of 73.3 pixels
  g.AttachControl(new SegmentedSwitch(r, kReverbMode, {"Misty", "Cloudy", "Stormy"}));
  renderer.Set(kReverbMode, 1);
  CheckPresses(*this, r, kReverbMode,
               {{"last pixel of the first", 73, 0}, {"first pixel of the second", 74, 1}, {"last pixel", 219, 2},
                {"left edge", 0, 0}});
}

TEST_F(ControlFixture, SegmentedSwitchWithOneSegmentWritesNothing) {
  const IRECT r(100, 100, 320, 126);
  g.AttachControl(new SegmentedSwitch(r, kReverbMode, {"Misty"}));
  renderer.Set(kReverbMode, 2);
  Click(300, 110);
  EXPECT_DOUBLE_EQ(renderer.Value(kReverbMode), 2);
  g.DrawAll();  // and draws its one segment without trouble
}

TEST_F(ControlFixture, VoiceSelectorThirdsChooseOneTwoOrFourVoices) {
  const IRECT r(26, 158, 155.29f, 204);  // the MAIN view's rectangle
  g.AttachControl(new VoiceSelector(r, kPolyphony));
  CheckPresses(*this, r, kPolyphony,
               {{"right third", 128, 2}, {"left edge", 0, 0}, {"middle third", 43.5f, 1}, {"left third", 42.9f, 0},
                {"right edge", 129, 2}});
}

TEST_F(ControlFixture, VoiceSelectorLightsTheParametersVoiceCount) {
  const IRECT r(26, 158, 155.29f, 204);
  g.AttachControl(new VoiceSelector(r, kPolyphony));
  const float w = r.W() / 3;
  // Each lamp's upper half, left of the label: amber when lit, grey when not.
  auto lampIsLit = [&](int i) {
    const IColor c = Pixel(static_cast<int>(r.L + (i + 0.5f) * w) - 10, static_cast<int>(r.T + 2 + 22 - 8));
    return c.R > 200 && c.G > 150;
  };
  for (int voices : {2, 0, 1}) {
    SCOPED_TRACE(voices);
    renderer.Set(kPolyphony, voices);
    g.DrawAll();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lampIsLit(i), i == voices) << "button " << i;
  }
}

TEST_F(ControlFixture, DisabledTogglesAreDimmedAndDeaf) {
  g.AttachPanelBackground(kEditorColors.background);
  const IRECT pillRect(100, 100, 200, 124);
  const IRECT switchRect(100, 200, 320, 226);
  kit::IControl* controls[] = {g.AttachControl(new PillToggle(pillRect, kDelayLoop, "Off", "Loop")),
                               g.AttachControl(new SegmentedSwitch(switchRect, kReverbMode, {"A", "B", "C"}))};
  // A flat spot of each track that no label, divider or selection covers: the right end.
  const IRECT rects[] = {pillRect, switchRect};
  auto trackPixel = [&](int i) { return Pixel(static_cast<int>(rects[i].R) - 4, static_cast<int>(rects[i].MH())); };
  g.DrawAll();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(trackPixel(i), kEditorColors.trackFill);

  for (kit::IControl* c : controls) c->SetDisabled(true);
  g.DrawAll();
  const IColor dimmed(255, 34, 34, 47);  // 0.4 of the track over 0.6 of the background
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Near(trackPixel(i), dimmed, 1)) << i;

  Click(pillRect.R - 4, pillRect.MH());
  Click(switchRect.R - 4, switchRect.MH());
  EXPECT_DOUBLE_EQ(renderer.Value(kDelayLoop), 0);
  EXPECT_DOUBLE_EQ(renderer.Value(kReverbMode), 0);
}

TEST_F(ControlFixture, DoubleClickOnAToggleSetsTheDefault) {
  const IRECT r(100, 100, 200, 124);
  g.AttachControl(new PillToggle(r, kDelayLoop, "Off", "Loop"));
  Click(190, 110);
  ASSERT_DOUBLE_EQ(renderer.Value(kDelayLoop), 1);
  g.OnMouseDblClick(190, 110, {});
  g.OnMouseUp(190, 110, {});
  EXPECT_DOUBLE_EQ(renderer.Value(kDelayLoop), 0);
}

} // namespace
} // namespace orvelle::test
