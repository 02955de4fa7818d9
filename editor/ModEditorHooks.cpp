/*
 * Routes a parameter change to the MOD panel, re-laying the cards only when a slot's Source
 * changed.
 */
#include "editor/ModEditorHooks.h"

#include "core/OrvellePlugin.h"
#include "editor/ModPanelLayout.h"

namespace orvelle {

void RefreshModViewForParam(OrvellePlugin& plugin, int paramIdx) {
  const int offset = paramIdx - kMod1Source;
  if (offset >= 0 && paramIdx < kDelaySync && offset % kModSlotStride == kModSlotSource) RefreshModPanel(plugin);
}

} // namespace orvelle
