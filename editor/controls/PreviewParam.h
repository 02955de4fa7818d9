#pragma once
// How the modulation previews read the slot parameters they draw: through the control's
// delegate, with the parameter's default standing in for a missing index or delegate.
#include "kit/graphics/IControl.h"
#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

inline double PreviewParamValue(const kit::IControl& control, int paramIdx, double fallback) {
  kit::IEditorDelegate* delegate = control.GetDelegate();
  if (!delegate || paramIdx < 0 || paramIdx >= delegate->NParams()) return fallback;
  return delegate->GetParam(paramIdx)->Value();
}

} // namespace orvelle
