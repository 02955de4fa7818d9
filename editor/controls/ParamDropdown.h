#pragma once
// A menu box for an enumerated parameter: a dark rounded box with the parameter's display text
// and a chevron; a press opens a pop-up menu of every value with the current one checked, and a
// choice writes it. While inactive (IsActive) it is drawn dimmed and the mouse does nothing to
// it but hover. The chord and exciter-mode dropdowns are this box with their own names and
// activity.
#include <span>
#include <string_view>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IPopupMenu.h"

namespace orvelle {

class ParamDropdown : public kit::IControl {
public:
  // One menu item per name, in order; choosing item i writes i / (count − 1).
  ParamDropdown(const kit::IRECT& bounds, int paramIdx, std::span<const std::string_view> names);

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnPopupMenuSelection(kit::IPopupMenu* menu, int valIdx) override;
  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOut() override;

  bool IsHovered() const { return mHover; }

private:
  bool mHover = false;
  kit::IPopupMenu mMenu;
};

} // namespace orvelle
