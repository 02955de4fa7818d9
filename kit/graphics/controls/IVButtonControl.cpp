/*
 * Shows the pressed colour while held, and draws a fading circle from the press point while an
 * animation runs. The press marks the control dirty with an action, and the release only redraws.
 */
#include "kit/graphics/controls/IVButtonControl.h"

#include <cmath>

#include "kit/graphics/IGraphics.h"

namespace kit {

void SplashClickActionFunc(IControl& caller) { caller.StartAnimation(IVButtonControl::kSplashMs); }

void IVButtonControl::Draw(IGraphics& g) {
  const IRECT& r = GetRECT();
  g.FillRect(mPressed ? mStyle.pressed : mStyle.background, r);
  const double progress = GetAnimationProgress();
  if (progress >= 0.0) {
    // Using the diagonal as the final radius lets the ripple cover the whole button from any press
    // point, while its opacity falls to zero.
    const float reach = std::hypot(r.W(), r.H());
    g.FillCircle(mStyle.splash.WithOpacity(static_cast<float>(1.0 - progress)), mSplashX, mSplashY,
                 static_cast<float>(progress) * reach);
  }
  g.DrawRect(mStyle.frame, r.GetPadded(-0.5f * mStyle.frameThickness), mStyle.frameThickness);
  g.DrawText(mStyle.label, mLabel, r);
}

void IVButtonControl::OnMouseDown(float x, float y, const IMouseMod&) {
  mPressed = true;
  mSplashX = x;
  mSplashY = y;
  SetDirty(true);
}

void IVButtonControl::OnMouseUp(float, float, const IMouseMod&) {
  mPressed = false;
  SetDirty(false);
}

} // namespace kit
