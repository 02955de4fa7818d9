#pragma once
// The small knob: a 36-dot value ring, an optional upper-cased label line and an optional value
// pill under the knob. Drawn at opacity 0.4 while disabled. UI thread only.
#include <string_view>

#include "editor/controls/RotaryKnob.h"

namespace orvelle {

class MiniKnob : public RotaryKnob {
public:
  MiniKnob(const kit::IRECT& bounds, int paramIdx, const kit::IColor& color, const char* label = nullptr,
           bool showLabel = false, bool showValue = false)
      : RotaryKnob(bounds, paramIdx, color, label, showLabel, showValue) {}

  void Draw(kit::IGraphics& g) override;
  // A new label (the exciter knobs follow Exciter Mode): redraw only, no parameter change.
  void SetLabel(std::string_view label);

  static const KnobBodyStyle kBodyStyle;

private:
  // Upper-cased, top-aligned in r.
  void DrawLabel(kit::IGraphics& g, const kit::IRECT& r) const;
  static void DrawKnobBody(kit::IGraphics& g, float cx, float cy, float r, float v) {
    DrawBody(g, kBodyStyle, cx, cy, r, v);
  }
};

} // namespace orvelle
