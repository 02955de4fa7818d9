#pragma once
// The lamp button "Retrig" of a modulation slot's LFO Retrigger: a press flips the value, the
// lamp and the edge light amber while on; a double click restores the default. The wheel
// scrolls the modulation panel.
#include "editor/controls/ModCardControl.h"

namespace orvelle {

class RetriggerButton : public ModCardControl {
public:
  RetriggerButton(const kit::IRECT& bounds, int paramIdx) : ModCardControl(bounds, paramIdx) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseDblClick(float, float, const kit::IMouseMod&) override { SetValueToDefault(); }

private:
  // The parameter exists and its plain value is above 0.5.
  bool IsOn() const;
};

} // namespace orvelle
