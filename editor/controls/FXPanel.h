#pragma once
// The FX view's background: the window fill with the two titled section frames "DELAY" and
// "REVERB". Takes no mouse input and never asks to be redrawn by itself.
#include <string_view>

#include "kit/graphics/IControl.h"

namespace orvelle {

class FXPanel : public kit::IControl {
public:
  explicit FXPanel(const kit::IRECT& bounds) : IControl(bounds) { SetIgnoreMouse(true); }

  void Draw(kit::IGraphics& g) override;
  bool IsDirty() override { return false; }

  kit::IRECT DelaySectionRect() const;
  kit::IRECT ReverbSectionRect() const;

private:
  void DrawSection(kit::IGraphics& g, const kit::IRECT& s, float radius, std::string_view title) const;
};

} // namespace orvelle
