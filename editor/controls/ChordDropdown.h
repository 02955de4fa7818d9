#pragma once
// The MAIN view's Chord box. Chords play only with the models that strum them (Symp Quant and
// the string-synthesiser models), so the box is active only while one of those is selected.
#include "editor/controls/ParamDropdown.h"

namespace orvelle {

class ChordDropdown : public ParamDropdown {
public:
  ChordDropdown(const kit::IRECT& bounds, int paramIdx);

  // True while the Model parameter, rounded, is 4 or above 5; false without a Model parameter.
  bool IsActive() const override;
};

} // namespace orvelle
