/*
 * Hover and wheel handling shared by the modulation cards' controls. Hover is set while the
 * pointer lies inside the bounds and cleared when it leaves, and the box fill follows that state.
 * Wheel motion is sent to the modulation panel and never reaches the control's value.
 */
#include "editor/controls/ModCardControl.h"

#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/ModPanelLayout.h"
#include "editor/controls/HoverState.h"

namespace orvelle {

void ModCardControl::OnMouseOver(float x, float y, const kit::IMouseMod&) {
  SetHoverState(*this, mHover, GetRECT().Contains(x, y));
}

void ModCardControl::OnMouseOut() { SetHoverState(*this, mHover, false); }

void ModCardControl::OnMouseWheel(float, float, const kit::IMouseMod&, float delta) {
  // If the delegate is not an OrvellePlugin, the wheel does nothing at all.
  if (auto* plugin = dynamic_cast<OrvellePlugin*>(GetDelegate())) ScrollModPanel(*plugin, delta);
}

const kit::IColor& ModCardControl::BackgroundColor() const {
  return mHover ? kEditorColors.selectorHover : kEditorColors.trackFill;
}

} // namespace orvelle
