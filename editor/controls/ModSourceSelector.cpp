/*
 * Shows and edits a slot's Source as a flat menu of kModSourceNames, where item i carries tag i.
 * Tags run from 0 to the last name index, and 0 is also the no-parameter value.
 */
#include "editor/controls/ModSourceSelector.h"

#include <algorithm>

#include "core/modulation/ModTypes.h"

namespace orvelle {

namespace {
constexpr int kLastSource = static_cast<int>(kModSourceNames.size()) - 1;
}

ModSourceSelector::ModSourceSelector(const kit::IRECT& bounds, int paramIdx)
    : ModMenuSelector(bounds, paramIdx, 0, kLastSource, 0) {}

void ModSourceSelector::Draw(kit::IGraphics& g) {
  const int v = CurrentValue();
  // The clamp keeps any out-of-range value inside the name table; the box uses the set colours for
  // every value except kModSourceOff.
  DrawLabelledBox(g, kModSourceNames[static_cast<size_t>(std::clamp(v, 0, kLastSource))], v != kModSourceOff);
}

void ModSourceSelector::FillMenu(kit::IPopupMenu& menu, int current) { FillFlatMenu(menu, kModSourceNames, current); }

} // namespace orvelle
