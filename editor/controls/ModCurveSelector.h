#pragma once
// The menu box of a modulation slot's Curve, with a glyph of the curve; its menu groups the
// nine curves into "Core" and "Creative" submenus.
#include "editor/controls/ModMenuSelector.h"

namespace orvelle {

class ModCurveSelector : public ModMenuSelector {
public:
  ModCurveSelector(const kit::IRECT& bounds, int paramIdx);

  void Draw(kit::IGraphics& g) override;
  // The glyph of curve in r; a value outside the curves draws nothing.
  static void DrawCurveIcon(kit::IGraphics& g, const kit::IRECT& r, int curve);

protected:
  void FillMenu(kit::IPopupMenu& menu, int current) override;
};

} // namespace orvelle
