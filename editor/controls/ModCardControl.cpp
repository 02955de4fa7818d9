#include "editor/controls/ModCardControl.h"

#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/ModPanelLayout.h"

namespace orvelle {

void ModCardControl::OnMouseOver(float x, float y, const kit::IMouseMod&) {
  const bool hover = GetRECT().Contains(x, y);
  if (hover == mHover) return;
  mHover = hover;
  SetDirty(false);
}

void ModCardControl::OnMouseOut() {
  if (!mHover) return;
  mHover = false;
  SetDirty(false);
}

void ModCardControl::OnMouseWheel(float, float, const kit::IMouseMod&, float delta) {
  if (auto* plugin = dynamic_cast<OrvellePlugin*>(GetDelegate())) ScrollModPanel(*plugin, delta);
}

const kit::IColor& ModCardControl::BackgroundColor() const {
  return mHover ? kEditorColors.selectorHover : kEditorColors.trackFill;
}

} // namespace orvelle
