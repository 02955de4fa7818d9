#pragma once
// A solid fill over the control's rectangle; takes no mouse input.
#include "kit/graphics/IControl.h"

namespace kit {

class IPanelControl : public IControl {
public:
  IPanelControl(const IRECT& bounds, const IColor& color) : IControl(bounds), mColor(color) {
    SetIgnoreMouse(true);
  }
  void Draw(IGraphics& g) override;

private:
  IColor mColor;
};

} // namespace kit
