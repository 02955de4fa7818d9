// The knob behaviour: drag gearing and fine mode, the wheel, stepped parameters, clamping.
#include <gtest/gtest.h>

#include "kit/graphics/controls/IKnobControlBase.h"
#include "tests/kit/GraphicsTestSupport.h"

namespace orvelle::test {
namespace {

// A knob that drags over a 120-pixel box whatever its size, geared 1.5.
class BoxKnob : public kit::IKnobControlBase {
public:
  BoxKnob(const kit::IRECT& r, int paramIdx) : IKnobControlBase(r, paramIdx, EDirection::kVertical, 1.5) {}
  void Draw(kit::IGraphics&) override {}
  kit::IRECT KnobDragBounds() const override {
    const kit::IRECT& r = GetRECT();
    return {r.MW() - 60.f, r.MH() - 60.f, r.MW() + 60.f, r.MH() + 60.f};
  }
};

struct KnobFixture : ::testing::Test {
  RecordingDelegate delegate;
  kit::IGraphics g{delegate, 400, 400};
  BoxKnob* number = nullptr;
  BoxKnob* choice = nullptr;
  void SetUp() override {
    number = static_cast<BoxKnob*>(g.AttachControl(new BoxKnob({0, 0, 70, 70}, 0)));
    choice = static_cast<BoxKnob*>(g.AttachControl(new BoxKnob({100, 0, 170, 70}, 1)));
  }
  // Presses at (x, 300 - up), drags up by `up` pixels in steps of 5, releases.
  void DragUp(float x, float up, const kit::IMouseMod& mod = {}) {
    g.OnMouseDown(x, 35, mod);
    for (float done = 5; done <= up + 1e-3f; done += 5) g.OnMouseDrag(x, 35 - done, mod);
    g.OnMouseUp(x, 35 - up, mod);
  }
};

TEST_F(KnobFixture, DragsCoverTheRangeIn180PixelsOr1800WhenFine) {
  struct Row {
    const char* label;
    float up;
    kit::IMouseMod mod;
    double expected;
  };
  const Row rows[] = {
      {"90 up", 90, {}, 0.5},
      {"90 up with shift", 90, {false, false, true}, 0.05},
      {"90 up with ctrl", 90, {false, false, false, true}, 0.05},
      {"400 up stops at 1", 400, {}, 1.0},
      {"90 down stops at 0", -90, {}, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    number->SetValue(0.0);
    if (row.up >= 0) DragUp(35, row.up, row.mod);
    else {
      g.OnMouseDown(35, 35, row.mod);
      g.OnMouseDrag(35, 35 - row.up, row.mod);
      g.OnMouseUp(35, 35 - row.up, row.mod);
    }
    EXPECT_NEAR(number->GetValue(), row.expected, 1e-6);  // pointer positions are floats
  }
  ASSERT_FALSE(delegate.sent.empty());
  EXPECT_EQ(delegate.sent.back().idx, 0) << "edits go to the bound parameter";
}

TEST_F(KnobFixture, MotionAfterADoubleClickKeepsTheDefault) {
  number->SetValue(0.9);
  g.OnMouseDown(35, 35, {});
  g.OnMouseUp(35, 35, {});
  g.OnMouseDblClick(35, 35, {});
  g.OnMouseDrag(35, 20, {});
  g.OnMouseUp(35, 20, {});
  EXPECT_DOUBLE_EQ(number->GetValue(), 0.25);
  DragUp(35, 90);  // the next press drags from there
  EXPECT_NEAR(number->GetValue(), 0.75, 1e-6);
}

TEST_F(KnobFixture, SteppedParametersMoveStepByStep) {
  choice->SetValue(0.0);
  DragUp(135, 20);  // 0.074 of the range: still the first step
  EXPECT_DOUBLE_EQ(choice->GetValue(), 0.0);
  DragUp(135, 30);  // 50 px in all would be 0.278, but each drag starts from the shown value
  EXPECT_DOUBLE_EQ(choice->GetValue(), 0.25);
  g.OnMouseWheel(135, 35, {}, 1.f);
  EXPECT_DOUBLE_EQ(choice->GetValue(), 0.5) << "one wheel unit is one step";
  g.OnMouseWheel(135, 35, {}, -5.f);
  EXPECT_DOUBLE_EQ(choice->GetValue(), 0.0);
}

TEST_F(KnobFixture, WheelAddsAHundredthOrAThousandthAndSendsOnlyChanges) {
  number->SetValue(0.5);
  g.OnMouseWheel(35, 35, {}, 1.f);
  EXPECT_NEAR(number->GetValue(), 0.51, 1e-12);
  g.OnMouseWheel(35, 35, {false, false, true}, -2.f);
  EXPECT_NEAR(number->GetValue(), 0.508, 1e-12);
  number->SetValue(1.0);
  const size_t sent = delegate.sent.size();
  g.OnMouseWheel(35, 35, {}, 3.f);
  EXPECT_DOUBLE_EQ(number->GetValue(), 1.0);
  EXPECT_EQ(delegate.sent.size(), sent) << "no edit when the value cannot move";
}

} // namespace
} // namespace orvelle::test
