// Event dispatch of the graphics context: which control gets a press, a drag, its release, the
// wheel, hover and keys; value edits through the delegate; pop-up menus.
#include <gtest/gtest.h>

#include <limits>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/ScriptedMenuPresenter.h"
#include "tests/kit/GraphicsTestSupport.h"

namespace orvelle::test {
namespace {

using kit::IMouseMod;
using kit::IRECT;

struct DispatchFixture : ::testing::Test {
  RecordingDelegate delegate;
  kit::IGraphics g{delegate, 200, 100};
  ProbeControl* below = nullptr;
  ProbeControl* above = nullptr;

  void SetUp() override {
    below = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({0, 0, 200, 100})));
    above = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({50, 20, 150, 80}, 0), 7));
  }
};

// Every press, double click, drag and wheel passes a control that is hidden, disabled, inactive
// or ignores the mouse; of these only the inactive one still sees the pointer hover.
TEST_F(DispatchFixture, PressGoesToTopmostControlThatTakesMouse) {
  struct Row {
    const char* label;
    bool hidden;
    bool disabled;
    bool ignoreMouse;
    bool inactive;
    bool aboveGetsInput;
    bool aboveGetsHover;
  };
  const Row rows[] = {
      {"plain", false, false, false, false, true, true},
      {"hidden", true, false, false, false, false, false},
      {"disabled", false, true, false, false, false, false},
      {"ignores mouse", false, false, true, false, false, false},
      {"inactive", false, false, false, true, false, true},
  };
  g.EnableMouseOver(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    above->Hide(row.hidden);
    above->SetDisabled(row.disabled);
    above->SetIgnoreMouse(row.ignoreMouse);
    above->active = !row.inactive;
    above->events.clear();
    below->events.clear();
    g.OnMouseDown(100, 50, {});
    g.OnMouseDrag(101, 50, {});
    g.OnMouseUp(101, 50, {});
    g.OnMouseDblClick(100, 50, {});
    g.OnMouseUp(100, 50, {});
    g.OnMouseWheel(100, 50, {}, 1.f);
    const std::vector<std::string> all = {"down", "drag", "up", "dbl", "up", "wheel"};
    EXPECT_EQ(above->events, row.aboveGetsInput ? all : std::vector<std::string>{});
    EXPECT_EQ(below->events, row.aboveGetsInput ? std::vector<std::string>{} : all);
    g.OnMouseOver(100, 50, {});
    EXPECT_EQ(g.GetMouseOverControl(), row.aboveGetsHover ? above : below);
    g.OnMouseOut();
  }
}

// A control that only knows presses.
class PressCounter : public kit::IControl {
public:
  using IControl::IControl;
  void Draw(kit::IGraphics&) override {}
  void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
  int presses = 0;
};

// The second press of a double click is a press by default, so none is lost; it belongs to the
// control that took the first press and reaches no other.
TEST_F(DispatchFixture, TheSecondPressOfADoubleClickIsAPressUnlessItsControlSaysOtherwise) {
  auto* counter = static_cast<PressCounter*>(g.AttachControl(new PressCounter({160, 20, 190, 80})));
  g.OnMouseDown(170, 50, {});
  g.OnMouseUp(170, 50, {});
  g.OnMouseDblClick(170, 50, {});
  g.OnMouseUp(170, 50, {});
  EXPECT_EQ(counter->presses, 2);

  struct Row {
    const char* label;
    float firstX;  // the first press; the second is on "above"
    std::vector<std::string> aboveEvents;
  };
  const Row rows[] = {
      {"both on the control", 100, {"down", "up", "dbl", "up"}},
      {"the first elsewhere", 20, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    above->events.clear();
    g.OnMouseDown(row.firstX, 50, {});
    g.OnMouseUp(row.firstX, 50, {});
    g.OnMouseDblClick(100, 50, {});
    g.OnMouseUp(100, 50, {});
    EXPECT_EQ(above->events, row.aboveEvents);
  }
}

TEST_F(DispatchFixture, DragAndReleaseReachThePressedControlWherever) {
  g.OnMouseDown(60, 30, {});
  g.OnMouseDrag(10, 10, {});   // over the control below
  g.OnMouseDrag(-40, 300, {});  // outside the editor
  above->SetDisabled(true);     // a state change mid-drag stops the motion but not the release
  g.OnMouseDrag(20, 20, {});
  g.OnMouseUp(10, 10, {});
  EXPECT_EQ(above->events, (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_TRUE(below->events.empty());
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
  // A bound control's press brackets a gesture.
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin 0", "end 0"}));
  // Without a press, a release or drag goes nowhere.
  g.OnMouseUp(60, 30, {});
  g.OnMouseDrag(60, 30, {});
  EXPECT_EQ(above->events.size(), 4u);
}

TEST_F(DispatchFixture, AHeldPressEndsBeforeAnotherStartsOrWhenTheGrabIsLost) {
  struct Row {
    const char* label;
    void (*interrupt)(kit::IGraphics&);
    std::vector<std::string> belowEvents;
  };
  const Row rows[] = {
      {"second press", [](kit::IGraphics& g) { g.OnMouseDown(10, 10, {}); }, {"down"}},
      // Not where the first press landed: dropped.
      {"double click", [](kit::IGraphics& g) { g.OnMouseDblClick(10, 10, {}); }, {}},
      {"grab lost", [](kit::IGraphics& g) { g.OnMouseCaptureLost(); }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    above->events.clear();
    below->events.clear();
    delegate.log.clear();
    g.OnMouseDown(60, 30, {});
    g.OnMouseDrag(70, 40, {});
    row.interrupt(g);
    // The held control gets its release where the pointer was last seen, and the host's
    // gesture is closed.
    EXPECT_EQ(above->events, (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_FLOAT_EQ(above->lastX, 70.f);
    EXPECT_FLOAT_EQ(above->lastY, 40.f);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin 0", "end 0"}));
    EXPECT_EQ(below->events, row.belowEvents);
    g.OnMouseUp(10, 10, {});
    EXPECT_EQ(g.GetCapturedControl(), nullptr);
  }
  g.OnMouseCaptureLost();  // nothing held: nothing happens
  EXPECT_EQ(above->events.size(), 3u);
}

TEST_F(DispatchFixture, ADoubleClickHoldsItsControlUntilTheRelease) {
  g.OnMouseDown(100, 50, {});
  g.OnMouseUp(100, 50, {});
  g.OnMouseDblClick(100, 50, {});
  EXPECT_EQ(g.GetCapturedControl(), above);
  g.OnMouseDrag(10, 10, {});  // over the control below
  g.OnMouseUp(10, 10, {});
  EXPECT_EQ(above->events, (std::vector<std::string>{"down", "up", "dbl", "drag", "up"}));
  EXPECT_TRUE(below->events.empty());
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin 0", "end 0", "begin 0", "end 0"}));
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(DispatchFixture, WindowCoordinatesAreScaledToEditorPixels) {
  g.Resize(200, 100, 2.f);
  EXPECT_EQ(g.WindowWidth(), 400);
  EXPECT_EQ(cairo_image_surface_get_width(g.GetSurface()), 400);
  g.OnMouseDown(120, 60, {});  // editor (60, 30): inside "above"
  EXPECT_EQ(above->events, std::vector<std::string>{"down"});
  EXPECT_FLOAT_EQ(above->lastX, 60.f);
  EXPECT_FLOAT_EQ(above->lastY, 30.f);
  g.OnMouseUp(120, 60, {});
}

TEST_F(DispatchFixture, PositionsThatAreNoNumbersAreIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  g.EnableMouseOver(true);
  g.OnMouseDown(nan, 50, {});
  g.OnMouseOver(100, inf, {});
  g.OnMouseWheel(100, 50, {}, nan);
  g.OnMouseDblClick(inf, inf, {});
  EXPECT_TRUE(above->events.empty());
  g.OnMouseDown(100, 50, {});
  g.OnMouseDrag(nan, nan, {});
  g.OnMouseUp(nan, 50, {});  // still ends the press, at the last known position
  EXPECT_EQ(above->events, (std::vector<std::string>{"down", "up"}));
  EXPECT_FLOAT_EQ(above->lastX, 100.f);
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(DispatchFixture, SurfacesTooLargeToAllocateAreRefused) {
  g.Resize(200000, 100, 1.f);
  g.Resize(200, 100, std::numeric_limits<float>::quiet_NaN());
  g.SetScaleLimits(0.5f, 4.f);
  g.Resize(5000, 5000, 4.f);  // 20000 px a side
  EXPECT_EQ(g.Width(), 200);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.f);
  g.Resize(2100, 100, 4.f);
  g.SetScreenScale(2);  // would be 16800 px wide
  EXPECT_EQ(g.GetScreenScale(), 1);
  EXPECT_EQ(cairo_image_surface_get_width(g.GetSurface()), 8400);
  EXPECT_EQ(cairo_surface_status(g.GetSurface()), CAIRO_STATUS_SUCCESS);
}

TEST_F(DispatchFixture, HoverMovesBetweenControlsAndLeavesWithTheWindow) {
  g.OnMouseOver(100, 50, {});
  EXPECT_TRUE(above->events.empty()) << "mouse-over is off until enabled";
  g.EnableMouseOver(true);
  g.OnMouseOver(100, 50, {});
  g.OnMouseOver(101, 50, {});
  g.OnMouseOver(10, 10, {});
  g.OnMouseOut();
  EXPECT_EQ(above->events, (std::vector<std::string>{"over", "over", "out"}));
  EXPECT_EQ(below->events, (std::vector<std::string>{"over", "out"}));
  EXPECT_FALSE(above->GetMouseIsOver());
  EXPECT_EQ(g.GetMouseOverControl(), nullptr);
}

TEST_F(DispatchFixture, EditsTravelThroughTheDelegateAndBack) {
  above->SetValue(0.75);
  above->SetDirty(true);
  ASSERT_EQ(delegate.sent.size(), 1u);
  EXPECT_EQ(delegate.sent[0].idx, 0);
  EXPECT_DOUBLE_EQ(delegate.sent[0].value, 0.75);
  above->SetDirty(false);  // a redraw only
  above->SetValueFromUserInput(0.75);  // unchanged: nothing sent
  EXPECT_EQ(delegate.sent.size(), 1u);

  // Restoring the default (0.25) is an edit.
  auto* plain = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({0, 0, 10, 10}, 1)));
  plain->SetValue(0.9);
  plain->SetValueToDefault();
  ASSERT_EQ(delegate.sent.size(), 2u);
  EXPECT_EQ(delegate.sent[1].idx, 1);
  EXPECT_DOUBLE_EQ(delegate.sent[1].value, 0.25);

  // Values from the plug-in reach every control bound to the parameter, clamped, no edit sent.
  g.SetParameterValueFromDelegate(0, 1.7);
  EXPECT_DOUBLE_EQ(above->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(below->GetValue(), 0.0);
  EXPECT_EQ(delegate.sent.size(), 2u);
}

class MenuControl : public ProbeControl {
public:
  using ProbeControl::ProbeControl;
  void OnMouseDown(float, float, const IMouseMod&) override {
    GetUI()->CreatePopupMenu(*this, menu, GetRECT());
  }
  void OnPopupMenuSelection(kit::IPopupMenu* chosen, int) override {
    selections.push_back(chosen ? chosen->GetChosenItem()->GetTag() : -100);
  }
  kit::IPopupMenu menu;
  std::vector<int> selections;
};

TEST(GraphicsMenus, ScriptedChoicesReachTheSelectionHook) {
  RecordingDelegate delegate;
  kit::IGraphics g(delegate, 100, 100, 60, 2.f);
  kit::ScriptedMenuPresenter presenter;
  auto* control = static_cast<MenuControl*>(g.AttachControl(new MenuControl({0, 0, 50, 50})));
  control->menu.AddItem("one", 1);
  auto sub = std::make_unique<kit::IPopupMenu>("more");
  sub->AddItem("two", 2);
  sub->AddItem("three", 3);
  control->menu.AddSubmenu("more", std::move(sub));

  g.OnMouseDown(10, 10, {});  // no presenter: dismissed
  g.SetPopupMenuPresenter(&presenter);
  presenter.QueueChoice({1, 1});  // "three" inside the submenu
  presenter.QueueChoice({1});     // an entry that opens a submenu is not choosable
  presenter.QueueChoice({0});
  presenter.QueueDismiss();
  for (int i = 0; i < 4; ++i) {
    g.OnMouseDown(10, 10, {});
    g.OnMouseUp(10, 10, {});
  }
  EXPECT_EQ(control->selections, (std::vector<int>{-100, 3, -100, 1, -100}));
  // The release of the click that opened a menu never reaches the control.
  EXPECT_TRUE(control->events.empty());
  ASSERT_EQ(presenter.GetShown().size(), 4u);
  EXPECT_EQ(presenter.GetShown()[0].itemTexts, (std::vector<std::string>{"one", "more"}));
  EXPECT_EQ(presenter.GetShown()[0].anchor, IRECT(0, 0, 100, 100)) << "anchor in window pixels";
}

// A menu that takes the pointer grab from the press that opened it, as a real one does.
class GrabbingMenuPresenter : public kit::IPopupMenuPresenter {
public:
  explicit GrabbingMenuPresenter(kit::IGraphics& g) : mGraphics(g) {}
  kit::IPopupMenu* Present(kit::IPopupMenu&, const IRECT&) override {
    mGraphics.OnMouseCaptureLost();
    return nullptr;
  }

private:
  kit::IGraphics& mGraphics;
};

TEST(GraphicsMenus, TheMenusOwnGrabDoesNotEndThePressTwice) {
  RecordingDelegate delegate;
  kit::IGraphics g(delegate, 100, 100);
  GrabbingMenuPresenter presenter(g);
  g.SetPopupMenuPresenter(&presenter);
  auto* control = static_cast<MenuControl*>(g.AttachControl(new MenuControl({0, 0, 50, 50}, 0)));
  g.OnMouseDown(10, 10, {});
  g.OnMouseUp(10, 10, {});
  EXPECT_EQ(control->selections, std::vector<int>{-100});
  EXPECT_TRUE(control->events.empty()) << "no release in the middle of the press";
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin 0", "end 0"}));
}

// A platform menu that reports whatever entry the user activated, as it is.
class ActivatingMenuPresenter : public kit::IPopupMenuPresenter {
public:
  kit::IPopupMenu* Present(kit::IPopupMenu& menu, const IRECT&) override {
    menu.SetChosenItemIdx(activated);
    return &menu;
  }
  int activated = -1;
};

TEST(GraphicsMenus, AnEntryThatOpensASubmenuIsNeverAChoice) {
  RecordingDelegate delegate;
  kit::IGraphics g(delegate, 100, 100);
  ActivatingMenuPresenter presenter;
  g.SetPopupMenuPresenter(&presenter);
  auto* control = static_cast<MenuControl*>(g.AttachControl(new MenuControl({0, 0, 50, 50})));
  control->menu.AddItem("none", -1);
  auto sub = std::make_unique<kit::IPopupMenu>("group");
  sub->AddItem("deep", 7);
  control->menu.AddSubmenu("group", std::move(sub));  // its tag, -1, would read as "none"
  struct Row {
    const char* label;
    int activated;
    int selection;  // the chosen tag, -100 for a dismissal
  };
  const Row rows[] = {{"plain item", 0, -1}, {"entry that opens a submenu", 1, -100}, {"no such entry", 5, -100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    control->selections.clear();
    presenter.activated = row.activated;
    g.OnMouseDown(10, 10, {});
    g.OnMouseUp(10, 10, {});
    EXPECT_EQ(control->selections, std::vector<int>{row.selection});
  }
}

class KeyControl : public ProbeControl {
public:
  using ProbeControl::ProbeControl;
  bool OnKeyDown(float, float, const kit::IKeyPress& key) override { return key.VK == kit::kVK_ESCAPE; }
};

TEST(GraphicsKeys, ControlsSeeKeysFirstThenTheNoteInput) {
  RecordingDelegate delegate;
  kit::IGraphics g(delegate, 100, 100);
  auto* keyControl = g.AttachControl(new KeyControl({0, 0, 100, 100}));
  std::vector<int> told;
  g.SetQwertyMidiKeyHandlerFunc([&](const kit::IMidiMsg& m) { told.push_back(m.NoteNumber()); });
  EXPECT_TRUE(g.OnKeyDown(0, 0, {kit::kVK_ESCAPE}));
  EXPECT_TRUE(delegate.midi.empty());
  EXPECT_TRUE(g.OnKeyDown(0, 0, {'A'}));
  EXPECT_FALSE(g.OnKeyDown(0, 0, {'A', false, true}));  // Ctrl+A belongs to the window
  EXPECT_FALSE(g.OnKeyDown(0, 0, {'Q'}));
  keyControl->Hide(true);
  EXPECT_FALSE(g.OnKeyDown(0, 0, {kit::kVK_ESCAPE})) << "a hidden control gets no keys";
  ASSERT_EQ(delegate.midi.size(), 1u);
  EXPECT_EQ(told, std::vector<int>{48});
}

} // namespace
} // namespace orvelle::test
