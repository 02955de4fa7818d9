#pragma once
// A vector push button with a label: a rectangle that darkens while pressed. A press runs the
// action function (SplashClickActionFunc plays a short ripple from the press point).
#include <string>

#include "kit/graphics/IControl.h"

namespace kit {

struct IVStyle {
  IColor background{255, 70, 70, 82};
  IColor pressed{255, 52, 52, 62};
  IColor frame{255, 30, 30, 38};
  IColor splash{90, 255, 255, 255};
  IText label{14.f, {255, 230, 230, 228}};
  float frameThickness = 1.f;
};

// The click action that plays the button's ripple.
void SplashClickActionFunc(IControl& caller);

class IVButtonControl : public IControl {
public:
  static constexpr double kSplashMs = 250.0;

  IVButtonControl(const IRECT& bounds, IActionFunction action, std::string label, const IVStyle& style = {})
      : IControl(bounds, kNoParameter, std::move(action)), mLabel(std::move(label)), mStyle(style) {}

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool IsPressed() const { return mPressed; }
  const std::string& GetLabel() const { return mLabel; }

private:
  std::string mLabel;
  IVStyle mStyle;
  bool mPressed = false;
  float mSplashX = 0.f;
  float mSplashY = 0.f;
};

} // namespace kit
