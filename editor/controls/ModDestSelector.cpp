/*
 * Shows and edits a modulation slot's destination as a menu box. The tags run from -1, meaning no
 * destination, up to the last parameter index, so any parameter index that a group lists can be
 * chosen. Draw looks the current value up in the groups, and FillMenu rebuilds the same groups as
 * submenus on every click.
 */
#include "editor/controls/ModDestSelector.h"

#include <memory>
#include <string>

#include "params/ParamTypes.h"

namespace orvelle {

namespace {
constexpr int kNoDestination = -1;
}

// The base normalises a tag as (tag + 1) / kParamCount, so a chosen index lands on its own value
// only if the parameter spans exactly -1..kParamCount - 1.
ModDestSelector::ModDestSelector(const kit::IRECT& bounds, int paramIdx, std::span<const ModDestinationGroup> groups)
    : ModMenuSelector(bounds, paramIdx, kNoDestination, kParamCount - 1, kNoDestination), mGroups(groups) {}

void ModDestSelector::Draw(kit::IGraphics& g) {
  const int v = CurrentValue();
  const std::string_view name = ModDestinationName(mGroups, v);
  // A destination that no group lists still counts as set: "None" in the set colours.
  DrawLabelledBox(g, name.empty() ? "None" : name, v >= 0);
}

void ModDestSelector::FillMenu(kit::IPopupMenu& menu, int current) {
  // "None" is checked for any negative value, not only -1.
  menu.AddItem("None", kNoDestination, current < 0);
  for (const ModDestinationGroup& group : mGroups) {
    kit::IPopupMenu& sub =
        menu.AddSubmenu(std::string(group.name), std::make_unique<kit::IPopupMenu>(std::string(group.name)));
    // The check compares parameter indices, so an index listed in two groups would show as checked
    // in both.
    for (const ModDestination& item : group.items)
      sub.AddItem(std::string(item.name), item.paramIdx, item.paramIdx == current);
  }
}

} // namespace orvelle
