#pragma once
// The large knob: a 48-dot value ring, with an optional label line and value pill in a 36-pixel
// band under the knob. It looks the same when disabled. UI thread only.
#include "editor/controls/RotaryKnob.h"

namespace orvelle {

class MacroKnob : public RotaryKnob {
public:
  MacroKnob(const kit::IRECT& bounds, int paramIdx, const kit::IColor& color, const char* label = nullptr,
            bool showLabel = false, bool showValue = false)
      : RotaryKnob(bounds, paramIdx, color, label, showLabel, showValue) {}

  void Draw(kit::IGraphics& g) override;

  static const KnobBodyStyle kBodyStyle;

private:
  static void DrawKnobBody(kit::IGraphics& g, float cx, float cy, float r, float v) {
    DrawBody(g, kBodyStyle, cx, cy, r, v);
  }
};

} // namespace orvelle
