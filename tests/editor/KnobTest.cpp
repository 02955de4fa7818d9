// The two knobs driven through the graphics context's dispatch: drag gearing, the wheel,
// stepped parameters, the double click, the modulation arc and the disabled look.
#include <gtest/gtest.h>

#include <cmath>

#include "params/ParamTypes.h"
#include "editor/EditorColors.h"
#include "editor/controls/MacroKnob.h"
#include "editor/controls/MiniKnob.h"
#include "tests/editor/ControlFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IMouseMod;
using kit::IRECT;

// Designated initializers set one modifier and leave every other flag false.
constexpr IMouseMod kShift{.S = true};
constexpr IMouseMod kCtrl{.C = true};

// The MAIN view's sizes: a small knob of 80 × 149 and a large one of 126 × 125, each far
// smaller or larger than the 120-pixel drag box.
constexpr IRECT kMiniRect{100, 100, 180, 249};
constexpr IRECT kMacroRect{300, 100, 426, 225};
// Same size as the small knob but bound to the stepped Chord parameter, so drag and wheel results
// can be compared against it.
constexpr IRECT kSteppedRect{500, 100, 580, 249};

// Attaches one knob of each kind and keeps the pointers, so tests can disable them or set their
// modulation offset directly.
struct KnobRig : ControlFixture {
  MiniKnob* mini = nullptr;
  MacroKnob* macro = nullptr;
  MiniKnob* stepped = nullptr;

  void SetUp() override {
    ControlFixture::SetUp();
    // A known background is needed because the disabled small knob is expected to blend toward it.
    g.AttachPanelBackground(kEditorColors.background);
    mini = Attach(new MiniKnob(kMiniRect, kDamping, kEditorColors.accent, "Damping", true, true));
    macro = Attach(new MacroKnob(kMacroRect, kBrightness, kEditorColors.accent, "BRIGHTNESS", true, true));
    stepped = Attach(new MiniKnob(kSteppedRect, kChord, kEditorColors.accent, "Chord", true, true));
  }
  // Any parameter other than Damping or Brightness maps to the stepped knob's rectangle.
  static IRECT RectOf(int param) {
    return param == kDamping ? kMiniRect : param == kBrightness ? kMacroRect : kSteppedRect;
  }
};

// The rows agree with 180 px of drag spanning the whole range on both knob sizes: 90/180 = 0.5 up
// from 0, and 45/180 = 0.25 down from 0.5. For Chord (0 to 10), 40 px gives 2.2 steps, rounded to
// 2, and 50 px gives 2.8, rounded to 3.
TEST_F(KnobRig, DragMovesTheValueByTheDragBoxNotTheKnobSize) {
  struct Row {
    const char* label;
    int param;
    double start;
    float dy;
    IMouseMod mod;
    double expected;
  };
  const Row rows[] = {
      {"small knob: 90 px up from 0 is half the range", kDamping, 0.0, -90.f, {}, 0.5},
      {"small knob: Shift gears ten times finer", kDamping, 0.0, -90.f, kShift, 0.05},
      {"small knob: Ctrl gears ten times finer", kDamping, 0.0, -90.f, kCtrl, 0.05},
      {"large knob: the same 90 px give the same half", kBrightness, 0.0, -90.f, {}, 0.5},
      {"large knob: 45 px down from the middle", kBrightness, 0.5, 45.f, {}, 0.25},
      {"past the top stops at the end", kDamping, 0.5, -400.f, {}, 1.0},
      {"past the bottom stops at the start", kBrightness, 0.5, 400.f, {}, 0.0},
      {"stepped: 40 px up (2.2 steps) lands on 2", kChord, 0.0, -40.f, {}, 2.0},
      {"stepped: 50 px up (2.8 steps) lands on 3", kChord, 0.0, -50.f, {}, 3.0},
      {"stepped: Shift needs ten times the distance", kChord, 0.0, -50.f, kShift, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row first resets its parameter, so no row depends on the one before it.
    SetParam(row.param, row.start);
    const IRECT r = RectOf(row.param);
    Drag(r.MW(), r.MH(), row.dy, row.mod);
    EXPECT_NEAR(Param(row.param), row.expected, 1e-9);
  }
}

// Each one-pixel move is about 1/18 of a step and would round to 0 on its own; reaching 5 after 90
// moves requires the drag to add up from the press point.
TEST_F(KnobRig, SlowDragsStillCrossSteps) {
  SetParam(kChord, 0.0);
  g.OnMouseDown(kSteppedRect.MW(), 150, {});
  for (int i = 1; i <= 90; ++i) g.OnMouseDrag(kSteppedRect.MW(), 150.f - static_cast<float>(i), {});
  g.OnMouseUp(kSteppedRect.MW(), 60, {});
  EXPECT_EQ(Param(kChord), 5.0) << "90 one-pixel moves are half the range";
}

// A wheel notch adds 0.01 on continuous knobs (0.001 with Shift) and is clamped at the ends;
// stepped knobs move exactly one step with or without Shift.
TEST_F(KnobRig, WheelStepsFinelyOrByOneStep) {
  struct Row {
    const char* label;
    int param;
    double start;
    float delta;
    IMouseMod mod;
    double expected;
  };
  const Row rows[] = {
      {"one notch adds 0.01", kDamping, 0.5, 1.f, {}, 0.51},
      {"Shift adds 0.001", kDamping, 0.5, 1.f, kShift, 0.501},
      {"three notches down", kBrightness, 0.5, -3.f, {}, 0.47},
      {"stops at the end", kBrightness, 0.995, 1.f, {}, 1.0},
      {"stepped: one step per notch", kChord, 3.0, 1.f, {}, 4.0},
      {"stepped: Shift is still one step", kChord, 3.0, -1.f, kShift, 2.0},
      {"stepped: no step past the last", kChord, 10.0, 1.f, {}, 10.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetParam(row.param, row.start);
    const IRECT r = RectOf(row.param);
    g.OnMouseWheel(r.MW(), r.MH(), row.mod, row.delta);
    EXPECT_NEAR(Param(row.param), row.expected, 1e-9);
  }
}

TEST_F(KnobRig, DoubleClickRestoresTheDefault) {
  struct Row {
    int param;
    double start;
    double defaultValue;
  };
  // Defaults expected: 0.5 for Damping and Brightness, 0 for Chord.
  for (const Row& row : {Row{kDamping, 0.2, 0.5}, Row{kBrightness, 0.9, 0.5}, Row{kChord, 7.0, 0.0}}) {
    SCOPED_TRACE(row.param);
    SetParam(row.param, row.start);
    const IRECT r = RectOf(row.param);
    g.OnMouseDown(r.MW(), r.MH(), {});
    g.OnMouseUp(r.MW(), r.MH(), {});
    g.OnMouseDblClick(r.MW(), r.MH(), {});
    // The 30 px move after the double click must not change the value, or the restored default
    // would not survive.
    g.OnMouseDrag(r.MW(), r.MH() - 30.f, {});  // the second press is no drag
    g.OnMouseUp(r.MW(), r.MH() - 30.f, {});
    EXPECT_EQ(Param(row.param), row.defaultValue);
  }
}

// Drag, wheel and double click must all leave 0.2 unchanged; after re-enabling, the same 90 px
// drag adds 0.5 and gives 0.7.
TEST_F(KnobRig, ADisabledKnobIsDeafToTheMouse) {
  SetParam(kDamping, 0.2);
  mini->SetDisabled(true);
  Drag(kMiniRect.MW(), kMiniRect.MH(), -90.f);
  g.OnMouseWheel(kMiniRect.MW(), kMiniRect.MH(), {}, 3.f);
  g.OnMouseDblClick(kMiniRect.MW(), kMiniRect.MH(), {});
  EXPECT_EQ(Param(kDamping), 0.2);
  mini->SetDisabled(false);
  Drag(kMiniRect.MW(), kMiniRect.MH(), -90.f);
  EXPECT_NEAR(Param(kDamping), 0.7, 1e-9);
}

// The cap's centre is a flat fill (cap, highlight and shade all cover it).
TEST_F(KnobRig, OnlyTheSmallKnobFadesWhenDisabled) {
  const int miniCapX = static_cast<int>(kMiniRect.MW());
  // The cap centre lies midway between T + 2 and B - 32: (249 - 32 + 100 + 2) / 2 = 159.5,
  // truncated to 159.
  const int miniCapY = static_cast<int>(0.5f * (kMiniRect.B - 32.f + kMiniRect.T + 2.f));
  const int macroCapX = static_cast<int>(kMacroRect.MW());
  // For the large knob the bounds are T + 4 and B - 36: (104 + 189) / 2 = 146.5, truncated to 146.
  const int macroCapY = static_cast<int>(0.5f * (kMacroRect.T + 4.f + kMacroRect.B - 36.f));
  g.DrawAll();
  const IColor miniCap = Pixel(miniCapX, miniCapY);
  const IColor macroCap = Pixel(macroCapX, macroCapY);
  EXPECT_TRUE(Near(miniCap, IColor(255, 37, 37, 47), 2)) << "the cap's own colours, not the background";

  mini->SetDisabled(true);
  macro->SetDisabled(true);
  g.DrawAll();
  // The disabled small cap should look like the background laid over the original cap at 0.4; the
  // large knob's cap must stay unchanged.
  EXPECT_TRUE(Near(Pixel(miniCapX, miniCapY), Over(kEditorColors.background, miniCap, 0.4f), 2));
  EXPECT_EQ(Pixel(macroCapX, macroCapY), macroCap);
}

// The arc's dots lie on the value ring; each probe compares the same pixel with and without
// the offset, so only the arc can make a difference.
TEST_F(KnobRig, ModulationArcRunsFromTheValueByTheOffset) {
  // For the large knob: 0.44 × min(125 - 40, 126) = 0.44 × 85 = 37.4 px, scaled by the style's
  // ring distance.
  const float r = 0.44f * std::min(kMacroRect.H() - 40.f, kMacroRect.W());
  const float ring = MacroKnob::kBodyStyle.ringDistance * r;
  const float cx = kMacroRect.MW();
  const float cy = 0.5f * (kMacroRect.T + 4.f + kMacroRect.B - 36.f);
  // Maps a value to the floor-rounded pixel on the ring at that value's angle.
  auto at = [&](float v) {
    const float a = RotaryKnob::Angle(v);
    return std::pair{static_cast<int>(std::floor(cx + ring * std::cos(a))),
                     static_cast<int>(std::floor(cy + ring * std::sin(a)))};
  };
  struct Row {
    const char* label;
    float offset;
    float probe;
    bool changed;
  };
  const Row rows[] = {
      {"+0.3 from 0.5 reaches 0.8", 0.3f, 0.8f, true},
      {"+0.3 from 0.5 stops before 0.9", 0.3f, 0.92f, false},
      {"-0.2 from 0.5 reaches 0.3", -0.2f, 0.3f, true},
      {"-0.2 from 0.5 leaves 0.15 alone", -0.2f, 0.15f, false},
      {"0.001 draws nothing", 0.001f, 0.5f, false},
      {"0.0015 draws three dots at the value", 0.0015f, 0.5f, true},
  };
  SetParam(kBrightness, 0.5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto [x, y] = at(row.probe);
    // Each row draws first with no offset and then with the row's offset, so only the arc can make
    // the probed pixel differ.
    macro->mModOffset = 0.f;
    g.DrawAll();
    const IColor plain = Pixel(x, y);
    macro->mModOffset = row.offset;
    g.DrawAll();
    EXPECT_EQ(Pixel(x, y) != plain, row.changed);
  }
}

// SetLabel must mark the knob dirty so the new text is drawn, without touching the parameter.
TEST_F(KnobRig, SetLabelRedrawsWithoutAnEdit) {
  g.DrawAll();
  SetParam(kDamping, 0.3);
  g.DrawAll();
  mini->SetLabel("Timbre");
  EXPECT_EQ(mini->mLabel, "Timbre");
  EXPECT_TRUE(mini->IsDirty());
  EXPECT_EQ(Param(kDamping), 0.3);
}

TEST(KnobGeometry, DragBoxIsA120SquareAroundTheCentre) {
  // Includes a 70 × 70 rectangle, smaller than the box, to show the box stays 120 square and
  // centred whatever the knob size.
  for (const IRECT& r : {kMiniRect, kMacroRect, IRECT(0, 0, 70, 70)}) {
    const MiniKnob knob(r, kDamping, kEditorColors.accent);
    const IRECT box = knob.KnobDragBounds();
    EXPECT_FLOAT_EQ(box.W(), 120.f);
    EXPECT_FLOAT_EQ(box.H(), 120.f);
    EXPECT_FLOAT_EQ(box.MW(), r.MW());
    EXPECT_FLOAT_EQ(box.MH(), r.MH());
  }
}

} // namespace
} // namespace orvelle::test
