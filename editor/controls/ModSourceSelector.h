#pragma once
// The menu box of a modulation slot's Source: "Off", "LFO", "Envelope", "Macro", "Velocity",
// "Pressure".
#include "editor/controls/ModMenuSelector.h"

namespace orvelle {

class ModSourceSelector : public ModMenuSelector {
public:
  ModSourceSelector(const kit::IRECT& bounds, int paramIdx);

  void Draw(kit::IGraphics& g) override;

protected:
  void FillMenu(kit::IPopupMenu& menu, int current) override;
};

} // namespace orvelle
