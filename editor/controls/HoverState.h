#pragma once
// The lit-while-hovered state the editor's menu boxes and displays share. UI thread only.
#include "kit/graphics/IControl.h"

namespace orvelle {

// Sets hover to on and, when that changes it, redraws control without triggering its action.
inline void SetHoverState(kit::IControl& control, bool& hover, bool on) {
  if (hover == on) return;
  hover = on;
  control.SetDirty(false);
}

} // namespace orvelle
