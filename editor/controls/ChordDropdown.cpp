/*
 * A dropdown over kChordNames whose IsActive follows the rounded Model value: 3.6 rounds to 4 and
 * activates it, while 5.4 rounds to 5 and does not.
 */
#include "editor/controls/ChordDropdown.h"

#include <cmath>

#include "params/ParamTypes.h"
#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

ChordDropdown::ChordDropdown(const kit::IRECT& bounds, int paramIdx) : ParamDropdown(bounds, paramIdx, kChordNames) {}

bool ChordDropdown::IsActive() const {
  kit::IEditorDelegate* delegate = GetDelegate();
  if (!delegate || delegate->NParams() <= kModel) return false;
  const kit::IParam* model = delegate->GetParam(kModel);
  if (!model) return false;
  const double m = std::round(model->Value());
  return m == 4.0 || m > 5.0;
}

} // namespace orvelle
