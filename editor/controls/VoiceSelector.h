#pragma once
// Three hardware-style buttons "1", "2" and "4" with amber lamps for Polyphony: a press on a
// third of the control selects that voice count, a double click restores the default; the lit
// button follows the parameter's value. It looks the same when disabled.
#include "kit/graphics/IControl.h"

namespace orvelle {

class VoiceSelector : public kit::IControl {
public:
  VoiceSelector(const kit::IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseDblClick(float, float, const kit::IMouseMod&) override { SetValueToDefault(); }

private:
  // One button square with its lamp, lit or dark.
  static void DrawButton(kit::IGraphics& g, const kit::IRECT& square, bool lit);
  // The parameter's plain value rounded (the lit button's index), 0 without a parameter.
  int CurrentIndex() const;
};

} // namespace orvelle
