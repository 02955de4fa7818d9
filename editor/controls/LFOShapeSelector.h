#pragma once
// The menu box of a modulation slot's LFO Shape, with a glyph of the wave.
#include "editor/controls/ModMenuSelector.h"

namespace orvelle {

class LFOShapeSelector : public ModMenuSelector {
public:
  LFOShapeSelector(const kit::IRECT& bounds, int paramIdx);

  void Draw(kit::IGraphics& g) override;
  // The glyph of shape in r; a value outside the shapes draws nothing.
  static void DrawShapeIcon(kit::IGraphics& g, const kit::IRECT& r, int shape);

protected:
  void FillMenu(kit::IPopupMenu& menu, int current) override;
};

} // namespace orvelle
