// The modulation card's menu boxes driven through the window's events: menus with their check
// marks and submenus, choices written as user edits (and none when unchanged), entries that
// only open a submenu never chosen, hovering, and the boxes' labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modulation/ModTypes.h"
#include "editor/EditorColors.h"
#include "tests/editor/ModViewFixture.h"

namespace orvelle::test {
namespace {

using Path = std::vector<int>;

// Slot 1's boxes with every card at its unscrolled place (sources Off, LFO for the shape).
constexpr float kSourceX = 176, kDestX = 372, kCurveX = 765, kBoxY = 136;
constexpr float kShapeX = 345, kShapeY = 241;

TEST_F(ModViewFixture, SelectorMenusChooseAndSendOnlyChanges) {
  struct Row {
    const char* label;
    float x, y;
    Path path;
    int param;
    double value;  // plain value after the choice
    bool sent;
  };
  const Row rows[] = {
      {"source LFO", kSourceX, kBoxY, {1}, kMod1Source, kModSourceLFO, true},
      {"source LFO again", kSourceX, kBoxY, {1}, kMod1Source, kModSourceLFO, false},
      {"shape S&H", kShapeX, kShapeY, {5}, kMod1LFOShape, kLFOSampleHold, true},
      {"shape Sine", kShapeX, kShapeY, {0}, kMod1LFOShape, kLFOSine, true},
      {"destination in a submenu", kDestX, kBoxY, {2, 1}, kMod1Dest, kDamping, true},
      {"same destination again", kDestX, kBoxY, {2, 1}, kMod1Dest, kDamping, false},
      {"a group entry alone", kDestX, kBoxY, {4}, kMod1Dest, kDamping, false},
      {"an unapplied destination", kDestX, kBoxY, {4, 2}, kMod1Dest, kReverbMix, true},
      {"destination None", kDestX, kBoxY, {0}, kMod1Dest, -1, true},
      {"curve Creative", kCurveX, kBoxY, {1, 2}, kMod1Curve, kCurveThreshold, true},
      {"curve Core", kCurveX, kBoxY, {0, 3}, kMod1Curve, kCurveSCurve, true},
      {"the Core entry alone", kCurveX, kBoxY, {0}, kMod1Curve, kCurveSCurve, false},
      {"dismissed", kCurveX, kBoxY, {}, kMod1Curve, kCurveSCurve, false},
      {"last curve", kCurveX, kBoxY, {1, 4}, kMod1Curve, kCurveBipolar, true},
      {"last source", kSourceX, kBoxY, {5}, kMod1Source, kModSourcePressure, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    edited.clear();
    menus.QueueChoice(row.path);
    const size_t shownBefore = menus.GetShown().size();
    Click(row.x, row.y);
    ASSERT_EQ(menus.GetShown().size(), shownBefore + 1) << "the click opened a menu";
    EXPECT_EQ(renderer.Value(row.param), row.value);
    EXPECT_EQ(edited, row.sent ? std::vector<int>{row.param} : std::vector<int>{});
  }
}

TEST_F(ModViewFixture, MenusListTheChoicesWithTheCurrentOneChecked) {
  SetFromHost(kMod1Source, kModSourceEnvelope);
  SetFromHost(kMod1Dest, kFM);
  struct Row {
    const char* label;
    float x;
    std::vector<std::string> texts;
    std::vector<bool> checked;
  };
  const Row rows[] = {
      {"source", kSourceX, {"Off", "LFO", "Envelope", "Macro", "Velocity", "Pressure"}, {0, 0, 1, 0, 0, 0}},
      {"destination: groups open submenus", kDestX, {"None", "Pitch", "Timbre", "Amplitude", "Spatial", "Engine"},
       {0, 0, 0, 0, 0, 0}},
      {"curve: two submenus", kCurveX, {"Core", "Creative"}, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    menus.QueueDismiss();
    Click(row.x, kBoxY);
    ASSERT_FALSE(menus.GetShown().empty());
    EXPECT_EQ(menus.GetShown().back().itemTexts, row.texts);
    EXPECT_EQ(menus.GetShown().back().itemChecked, row.checked);
  }
  SetFromHost(kMod1Dest, -1);
  menus.QueueDismiss();
  Click(kDestX, kBoxY);
  EXPECT_TRUE(menus.GetShown().back().itemChecked[0]) << "None is checked while no destination is set";
}

// A presenter that reports an entry of the root menu as chosen, whatever it is, and records
// each submenu's items as "group/item" with a trailing '*' when checked.
struct RootChoicePresenter : kit::IPopupMenuPresenter {
  int index = 0;
  std::vector<std::string> tree;
  kit::IPopupMenu* Present(kit::IPopupMenu& menu, const kit::IRECT&) override {
    tree.clear();
    for (int i = 0; i < menu.NItems(); ++i) {
      const kit::IPopupMenu* sub = menu.GetItem(i)->GetSubmenu();
      for (int j = 0; sub && j < sub->NItems(); ++j)
        tree.push_back(sub->GetTitle() + "/" + sub->GetItem(j)->GetText() + (sub->GetItem(j)->GetChecked() ? "*" : ""));
    }
    menu.SetChosenItemIdx(index);
    return &menu;
  }
};

TEST_F(ModViewFixture, EntriesThatOpenSubmenusAreNeverChoices) {
  RootChoicePresenter presenter;
  g->SetPopupMenuPresenter(&presenter);
  SetFromHost(kMod1Dest, kDamping);
  SetFromHost(kMod1Curve, kCurveInverted);

  presenter.index = 1;  // "Pitch", whose tag would read as None
  Click(kDestX, kBoxY);
  EXPECT_EQ(renderer.Value(kMod1Dest), kDamping);
  const std::vector<std::string> destinations = {
      "Pitch/Frequency", "Timbre/Brightness", "Timbre/Damping*", "Timbre/Position", "Amplitude/Level",
      "Spatial/Stereo Width", "Spatial/Delay Mix", "Spatial/Reverb Mix", "Engine/Structure", "Engine/FM",
      "Engine/Friction", "Engine/Impact Hardness", "Engine/Structure Env"};
  EXPECT_EQ(presenter.tree, destinations);

  for (int entry : {0, 1}) {  // "Core", "Creative"
    presenter.index = entry;
    Click(kCurveX, kBoxY);
    EXPECT_EQ(renderer.Value(kMod1Curve), kCurveInverted);
  }
  const std::vector<std::string> curves = {"Core/Linear",        "Core/Exponential",    "Core/Logarithmic",
                                           "Core/S-Curve",       "Creative/Stepped",    "Creative/Random Smooth",
                                           "Creative/Threshold", "Creative/Inverted*",  "Creative/Bipolar"};
  EXPECT_EQ(presenter.tree, curves);

  presenter.index = 0;  // a plain item still works: "None"
  Click(kDestX, kBoxY);
  EXPECT_EQ(renderer.Value(kMod1Dest), -1);
  EXPECT_EQ(edited, (std::vector<int>{kMod1Dest}));
}

TEST_F(ModViewFixture, HoverDarkensABoxUntilThePointerLeaves) {
  const int px = 120, py = 122;  // flat fill inside slot 1's source box
  g->DrawAll();
  EXPECT_EQ(Pixel(px, py), kEditorColors.trackFill);
  g->OnMouseOver(kSourceX, kBoxY, {});
  g->DrawIfDirty();
  EXPECT_EQ(Pixel(px, py), kEditorColors.selectorHover);
  g->OnMouseOver(500, 170, {});  // onto the card
  g->DrawIfDirty();
  EXPECT_EQ(Pixel(px, py), kEditorColors.trackFill);
}

TEST_F(ModViewFixture, TheWheelOverASelectorScrollsThePanelAndKeepsItsValue) {
  SetFromHost(kMod1Source, kModSourceVelocity);
  g->OnMouseWheel(kSourceX, kBoxY, {}, -1.f);
  EXPECT_FLOAT_EQ(plugin.mModPanelScroll, 30.f);
  EXPECT_EQ(renderer.Value(kMod1Source), kModSourceVelocity);
  EXPECT_TRUE(edited.empty());
  g->OnMouseWheel(kDestX, kBoxY - 30, {}, -10.f);  // the box moved up with the card
  EXPECT_FLOAT_EQ(plugin.mModPanelScroll, 108.f) << "all cards 120 high: 628 - 520 to scroll";
}

} // namespace
} // namespace orvelle::test
