#pragma once
// The MAIN view's Exciter Mode box, always active.
#include <array>
#include <string_view>

#include "editor/controls/ParamDropdown.h"

namespace orvelle {

// The menu's items, in exciter-mode order.
inline constexpr std::array<std::string_view, 7> kExciterModeNames = {
  "Classic", "Mallet", "Plectrum", "Particles", "Flow", "Noise", "External"};

class ExciterModeDropdown : public ParamDropdown {
public:
  ExciterModeDropdown(const kit::IRECT& bounds, int paramIdx) : ParamDropdown(bounds, paramIdx, kExciterModeNames) {}
};

} // namespace orvelle
