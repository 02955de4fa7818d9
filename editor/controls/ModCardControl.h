#pragma once
// A control on a modulation card that lights while hovered and hands the mouse wheel to the
// modulation panel, so the wheel over it scrolls the cards instead of changing its value.
#include "kit/graphics/IControl.h"

namespace orvelle {

class ModCardControl : public kit::IControl {
public:
  using IControl::IControl;

  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnMouseWheel(float x, float y, const kit::IMouseMod& mod, float delta) override;

  bool IsHovered() const { return mHover; }

protected:
  // The box fill: slightly darker while hovered.
  const kit::IColor& BackgroundColor() const;

private:
  bool mHover = false;
};

} // namespace orvelle
