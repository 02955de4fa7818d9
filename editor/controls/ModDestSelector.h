#pragma once
// The menu box of a modulation slot's Dest: "None" and the destination groups as submenus.
#include <span>

#include "editor/controls/ModDestinationGroups.h"
#include "editor/controls/ModMenuSelector.h"

namespace orvelle {

class ModDestSelector : public ModMenuSelector {
public:
  ModDestSelector(const kit::IRECT& bounds, int paramIdx, std::span<const ModDestinationGroup> groups);

  void Draw(kit::IGraphics& g) override;

protected:
  void FillMenu(kit::IPopupMenu& menu, int current) override;

private:
  std::span<const ModDestinationGroup> mGroups;
};

} // namespace orvelle
