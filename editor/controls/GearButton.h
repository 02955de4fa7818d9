#pragma once
// The gear icon at the right end of the header: a press runs the click function (the layout's
// opens the about overlay); it is drawn lit while the lit function answers true.
#include <functional>

#include "kit/graphics/IControl.h"

namespace orvelle {

class GearButton : public kit::IControl {
public:
  GearButton(const kit::IRECT& bounds, std::function<void()> clickFunc, std::function<bool()> litFunc)
      : IControl(bounds), mClickFunc(std::move(clickFunc)), mLitFunc(std::move(litFunc)) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  bool IsLit() const { return mLitFunc && mLitFunc(); }

private:
  std::function<void()> mClickFunc;
  std::function<bool()> mLitFunc;
};

} // namespace orvelle
