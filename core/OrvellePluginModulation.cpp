/*
 * Copies one modulation slot's parameters into the matrix.
 */
#include "core/OrvellePlugin.h"

namespace orvelle {

void OrvellePlugin::UpdateModSlot(int slot) {
  if (slot < 0 || slot >= kModSlotCount) return;
  ModMatrix::SlotValues values{};
  for (int j = 0; j < kModSlotStride; ++j) {
    // Slot parameters are read in EModSlotParam order, one value per stride entry.
    values[j] = GetParam(ModSlotParam(slot, static_cast<EModSlotParam>(j)))->Value();
  }
  mModMatrix.LoadSlot(slot, values, GetParam(ModSlotSyncParam(slot))->Value());
}

} // namespace orvelle
