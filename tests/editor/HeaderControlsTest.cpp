// The header controls and the panels: tab geometry and presses, the gear's click and lit
// state, the background panels, the FX section frames and the modulation panel's scrolling.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>

#include "editor/EditorColors.h"
#include "editor/controls/FXPanel.h"
#include "editor/controls/GearButton.h"
#include "editor/controls/ModPanel.h"
#include "editor/controls/PanelSegments.h"
#include "editor/controls/SectionTitle.h"
#include "editor/controls/ViewTabBar.h"
#include "kit/graphics/IGraphics.h"
#include "tests/editor/ControlFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;

TEST(ViewTabBarGeometry, UnderlineFollowsTabWidthWithinItsLimits) {
  struct Row {
    float barWidth, inset, underline;
  };
  const Row rows[] = {{240, 14.4f, 51.2f}, {60, 8, 16}, {450, 18, 114}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.barWidth);
    EXPECT_NEAR(ViewTabBar::UnderlineInset(row.barWidth / 3), row.inset, 1e-4f);
    EXPECT_NEAR(ViewTabBar::UnderlineWidth(row.barWidth / 3), row.underline, 1e-4f);
  }
}

TEST_F(ControlFixture, TabPressesReportEveryTabAndHoverLightsLabels) {
  std::vector<int> reported;
  auto* tabs = static_cast<ViewTabBar*>(
      g.AttachControl(new ViewTabBar({614, 4, 854, 38}, [&](EViewTab t) { reported.push_back(t); }, kViewMain)));
  g.EnableMouseOver(true);
  g.OnMouseDown(700, 20, {});  // before drawing: no hit areas yet
  g.DrawAll();
  EXPECT_EQ(tabs->GetTabRect(1), IRECT(694, 4, 774, 38));
  for (float x : {700.f, 700.f, 620.f, 853.f}) g.OnMouseDown(x, 20, {});
  g.OnMouseDblClick(853, 20, {});  // the second press of a double click is a press too
  EXPECT_EQ(reported, (std::vector<int>{1, 1, 0, 2, 2})) << "the current tab is reported again";

  g.OnMouseOver(700, 20, {});
  EXPECT_EQ(tabs->GetHoverTab(), 1);
  g.OnMouseOut();
  EXPECT_EQ(tabs->GetHoverTab(), -1);

  // The lit tab (MOD) has the accent underline in its middle, the others none.
  g.DrawAll();
  EXPECT_TRUE(Near(Pixel(814, 37), kEditorColors.accent, 3));
  EXPECT_FALSE(Near(Pixel(734, 37), kEditorColors.accent, 40));
  EXPECT_FALSE(Near(Pixel(774 + 10, 37), kEditorColors.accent, 40)) << "outside the 51.2 px underline";
}

TEST_F(ControlFixture, GearRunsItsClickAndLightsWhileAsked) {
  int clicks = 0;
  bool lit = false;
  // A 48-pixel gear has wide enough strokes to probe: the tooth top at angle 0 crosses
  // (cx + 0.98 × 10.5 × s, cy) with s = 46 / 24.
  auto* gear = g.AttachControl(new GearButton({100, 100, 148, 148}, [&] { ++clicks; }, [&] { return lit; }));
  auto* dark = g.AttachControl(new GearButton({200, 100, 224, 124}, nullptr, nullptr));
  const int toothX = static_cast<int>(124.f + 0.98f * 10.5f * 46.f / 24.f);
  g.DrawAll();
  EXPECT_TRUE(Near(Pixel(toothX, 124), kEditorColors.dimText, 12));
  lit = true;
  gear->SetDirty(false);
  g.DrawAll();
  EXPECT_TRUE(Near(Pixel(toothX, 124), kEditorColors.accent, 12));
  EXPECT_TRUE(Near(Pixel(124, 124), IColor(255, 0, 0, 0), 0)) << "nothing drawn in the hole";

  g.OnMouseDown(120, 120, {});
  g.OnMouseUp(120, 120, {});
  g.OnMouseDblClick(120, 120, {});
  g.OnMouseUp(120, 120, {});
  g.OnMouseDown(210, 110, {});  // empty click function: ignored
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(static_cast<GearButton*>(dark)->IsLit());
}

TEST_F(ControlFixture, PanelSegmentsDrawTheMainPanelsOnlyInTheMainView) {
  auto* segments = static_cast<PanelSegments*>(g.AttachControl(new PanelSegments({0, 0, 900, 640}, 80)));
  const auto rects = segments->MainPanelRects();
  const IRECT expected[6] = {{14, 74, 286.64f, 336.9f},     {14, 344.9f, 286.64f, 552},
                             {296.64f, 74, 603.36f, 336.9f}, {296.64f, 344.9f, 603.36f, 552},
                             {613.36f, 74, 886, 336.9f},     {613.36f, 344.9f, 886, 552}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(rects[i].L, expected[i].L, 0.01f);
    EXPECT_NEAR(rects[i].T, expected[i].T, 0.01f);
    EXPECT_NEAR(rects[i].R, expected[i].R, 0.01f);
    EXPECT_NEAR(rects[i].B, expected[i].B, 0.01f);
  }
  struct Row {
    int mode;
    IColor insidePanel;
  };
  for (const Row& row : {Row{kViewMain, kEditorColors.sectionFill}, Row{kViewFX, kEditorColors.background},
                         Row{kViewMod, kEditorColors.background}}) {
    SCOPED_TRACE(row.mode);
    segments->mSegmentMode = row.mode;
    g.DrawAll();
    EXPECT_EQ(Pixel(150, 200), row.insidePanel);
    // The frame lines at the panels' tops, just left of where a title starts: cut behind the
    // four section titles, drawn over the two untitled panels.
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const IRECT& p = rects[i];
      const IColor line = Pixel(static_cast<int>(p.L + 16), static_cast<int>(std::floor(p.T)));
      const bool cut = !PanelSegments::kMainTitles[i].empty() || row.mode != kViewMain;
      EXPECT_EQ(line == kEditorColors.background, cut);
    }
    EXPECT_EQ(Pixel(450, 20), kEditorColors.headerBand);
    EXPECT_EQ(Pixel(450, 600), kEditorColors.background);
    // The shadow line: the header band under 30/255 of black.
    EXPECT_TRUE(Near(Pixel(450, 39), IColor(255, 23, 23, 34), 1));
  }
}

TEST_F(ControlFixture, FXPanelSectionsSitInThePanelWithTitlesCuttingTheFrame) {
  auto* panel = static_cast<FXPanel*>(g.AttachControl(new FXPanel({14, 40, 886, 560})));
  EXPECT_EQ(panel->DelaySectionRect(), IRECT(28, 46, 872, 296));
  EXPECT_EQ(panel->ReverbSectionRect(), IRECT(28, 304, 872, 546));
  const IRECT gap = TitleGap(28 + 14, 46, 40);  // a title 40 wide, 14 in from the left
  EXPECT_FLOAT_EQ(gap.L, 28 + 10);
  EXPECT_FLOAT_EQ(gap.R, 28 + 62);
  EXPECT_FALSE(panel->IsDirty());
  g.DrawAll();
  EXPECT_EQ(Pixel(450, 150), kEditorColors.sectionFill);
  EXPECT_EQ(Pixel(20, 300), kEditorColors.background);
  EXPECT_EQ(Pixel(39, 46), kEditorColors.background) << "the frame line is cut left of the title";
  EXPECT_NE(Pixel(600, 46), kEditorColors.background) << "and drawn elsewhere";
}

TEST_F(ControlFixture, ModPanelWheelScrollsWithinTheContent) {
  auto* panel = static_cast<ModPanel*>(g.AttachControl(new ModPanel({14, 40, 886, 560})));
  std::vector<float> told;
  panel->mScrollFunc = [&](float offset) { told.push_back(offset); };
  EXPECT_FLOAT_EQ(panel->ScrollLimit(), 1278 - 520);
  for (float wheel : {-1.f, -2.f, 1.f, -100.f, 0.5f, 100.f}) g.OnMouseWheel(450, 300, {}, wheel);
  EXPECT_EQ(told, (std::vector<float>{30, 90, 60, 758, 743, 0}));
  // With every card at 120 the content is 628: 108 pixels to scroll.
  panel->mCardHeights = {120, 120, 120, 120, 120};
  panel->mContentHeight = 628;
  g.OnMouseWheel(450, 300, {}, -10.f);
  EXPECT_FLOAT_EQ(panel->mScrollOffset, 108);
}

TEST_F(ControlFixture, ModPanelReadsEachSlotsSourceRoundedAndClamped) {
  auto* panel = static_cast<ModPanel*>(g.AttachControl(new ModPanel({14, 40, 886, 560})));
  struct Row {
    double value;
    int source;
  };
  for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{3, 3}, Row{5, 5}}) {
    SCOPED_TRACE(row.value);
    renderer.Plugin().GetParam(kMod1Source + kModSlotStride * 4)->Set(row.value);
    EXPECT_EQ(panel->SlotSource(4), row.source);
  }
  renderer.Plugin().GetParam(kMod1Source)->Set(2);
  panel->mCardHeights = {250, 120, 120, 120, 120};
  g.DrawAll();
  // Slot 1's stripe is in the envelope colour; its sub-card is drawn.
  EXPECT_EQ(Pixel(14 + 14 + 2, 40 + 28 + 60), kEditorColors.sourceEnvelope);
  EXPECT_EQ(Pixel(450, 40 + 28 + 200), kEditorColors.headerBand);
}

} // namespace
} // namespace orvelle::test
