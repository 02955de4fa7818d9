#pragma once
// The dimmed look of a disabled control: its drawing goes through a layer of its rectangle that
// is composited at the disabled opacity. Enabled controls draw straight onto the editor.
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

inline constexpr float kDisabledOpacity = 0.4f;

template <typename DrawBody>
void DrawDimmedWhileDisabled(kit::IGraphics& g, const kit::IControl& control, DrawBody&& body) {
  const bool dimmed = control.IsDisabled();
  if (dimmed) g.StartLayer(control.GetRECT());
  body();
  if (dimmed) g.EndLayer(kDisabledOpacity);
}

} // namespace orvelle
