// The stock controls the frame uses: the vector button's press, action and ripple, and the
// static text.
#include <gtest/gtest.h>

#include "kit/graphics/controls/ITextControl.h"
#include "kit/graphics/controls/IVButtonControl.h"
#include "tests/kit/GraphicsTestSupport.h"

namespace orvelle::test {
namespace {

// Before any press no ripple runs, which GetAnimationProgress reports as -1; the same value comes
// back once the ripple has ended.
TEST(GraphicsButton, APressRunsTheActionAndTheRippleFadesWithTheFrameClock) {
  RecordingDelegate delegate;
  kit::IGraphics g(delegate, 200, 100);
  int actions = 0;
  auto* button = static_cast<kit::IVButtonControl*>(g.AttachControl(new kit::IVButtonControl(
      {20, 20, 130, 54}, [&](kit::IControl& c) { ++actions; kit::SplashClickActionFunc(c); }, "MIDI Learn")));
  g.OnFrameTick(1000.0);
  EXPECT_DOUBLE_EQ(button->GetAnimationProgress(), -1.0);
  g.OnMouseDown(30, 30, {});
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(delegate.sent.empty()) << "an unbound button changes no parameter";
  // The press came after the tick at 1000 ms, and 125 ms later progress is 0.5, so the ripple the
  // test expects lasts 250 ms; while it runs the tick returns true.
  EXPECT_TRUE(g.OnFrameTick(1125.0));
  EXPECT_NEAR(button->GetAnimationProgress(), 0.5, 1e-9);
  g.OnMouseUp(30, 30, {});
  EXPECT_FALSE(button->IsPressed());
  g.OnFrameTick(1300.0);  // past the ripple's end
  EXPECT_DOUBLE_EQ(button->GetAnimationProgress(), -1.0);
  // Releasing the button does not run the action a second time; it ran once, on the press.
  EXPECT_EQ(actions, 1);
}

TEST(GraphicsText, StaticTextLetsClicksThroughAndRedrawsWhenChanged) {
  RecordingDelegate delegate;
  kit::IGraphics g(delegate, 200, 100);
  // The probe is attached first and the text second, over the same rectangle, so the down event
  // reaching the probe shows the text lets clicks through.
  auto* below = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({0, 0, 200, 100})));
  auto* text = static_cast<kit::ITextControl*>(
      g.AttachControl(new kit::ITextControl({0, 0, 200, 100}, "CC 1", kit::IText(12.f, {255, 112, 110, 106}))));
  g.OnMouseDown(50, 50, {});
  EXPECT_EQ(below->events, std::vector<std::string>{"down"});
  g.DrawAll();
  // After a full draw nothing is dirty; SetStr must mark the text dirty again, which the last
  // check requires.
  EXPECT_FALSE(g.DrawIfDirty());
  text->SetStr("CC 2");
  EXPECT_EQ(text->GetStr(), "CC 2");
  EXPECT_TRUE(g.DrawIfDirty());
}

} // namespace
} // namespace orvelle::test
