/*
 * Keeps controls that depend on another parameter in step with it and shows live modulation on the
 * knobs. RefreshControlsForParam dispatches on the changed parameter to update display text, knob
 * labels, disabled states or the MOD panel layout. Label and disabled changes go through
 * per-control functions handed to ForControlWithParam. UpdateKnobModulation reads the sums the
 * plug-in publishes in atomics.
 */
#include "editor/EditorRefresh.h"

#include <algorithm>
#include <cmath>

#include "core/ExciterKnobLabels.h"
#include "core/OrvellePlugin.h"
#include "editor/EditorFrame.h"
#include "editor/EditorTypes.h"
#include "editor/ModPanelLayout.h"
#include "editor/ReverbModeLabels.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/OLEDDisplay.h"
#include "engine/EngineTypes.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

std::string_view ModelDisplayName(int modelIndex) {
  // The index is compared as unsigned, so a negative one such as -1 becomes a huge value and
  // yields "Unknown", as does any index past the table.
  return static_cast<unsigned>(modelIndex) < kModelTable.size() ? kModelTable[static_cast<size_t>(modelIndex)].name
                                                                 : "Unknown";
}

void RefreshControlsForParam(OrvellePlugin& plugin, kit::IGraphics& g, int paramIdx) {
  // The value is read from the parameter rather than passed in, so each call reflects the current
  // state.
  const double v = plugin.GetParam(paramIdx)->Value();
  switch (paramIdx) {
    case kModel:
      if (auto* display = dynamic_cast<OLEDDisplay*>(g.GetControlWithTag(kTagModelDisplay)))
        display->SetDisplayText(ModelDisplayName(static_cast<int>(v)));
      // The chord box only needs a redraw, because its IsActive reads Model itself.
      if (kit::IControl* chord = g.GetControlWithTag(kTagChordDropdown)) chord->SetDirty(false);
      break;
    case kExciterMode: {
      // An out-of-range mode is clamped to the first or last row of kExciterKnobLabels.
      const ExciterKnobLabels& labels = kExciterKnobLabels[static_cast<size_t>(std::clamp(static_cast<int>(v), 0, static_cast<int>(kExciterKnobLabels.size()) - 1))];
      if (auto* knob = dynamic_cast<MiniKnob*>(g.GetControlWithTag(kTagHardnessKnob))) knob->SetLabel(labels.hardnessKnob);
      if (auto* knob = dynamic_cast<MiniKnob*>(g.GetControlWithTag(kTagFrictionKnob))) knob->SetLabel(labels.frictionKnob);
      break;
    }
    case kReverbMode: ApplyReverbModeLabels(plugin, g, static_cast<int>(v)); break;
    case kDelayLinkLR: ApplyDelayLinkState(plugin, g); break;
    default:
      // A slot's Source sets its card's height.
      if (paramIdx >= kMod1Source && paramIdx < kDelaySync && (paramIdx - kMod1Source) % kModSlotStride == kModSlotSource)
        RefreshModPanel(plugin);
      break;
  }
}

void ApplyDelayLinkState(OrvellePlugin& plugin, kit::IGraphics& g) {
  // A Link value of 0.5 or more disables every control of kDelayTimeR; a lower value re-enables
  // them.
  g.ForControlWithParam(kDelayTimeR, SetDisabledFunc(plugin.GetParam(kDelayLinkLR)->Value() >= 0.5));
}

void ApplyReverbModeLabels(OrvellePlugin& plugin, kit::IGraphics& g, int mode) {
  // Any negative mode reads the parameter. A mode past the table, for example 5 with three rows,
  // clamps to the last row.
  if (mode < 0) mode = static_cast<int>(plugin.GetParam(kReverbMode)->Value());
  const ReverbModeLabels& row = kReverbModeLabels[static_cast<size_t>(std::clamp(mode, 0, static_cast<int>(kReverbModeLabels.size()) - 1))];
  g.ForControlWithParam(kReverbSize, RelabelKnobFunc(row.size));
  g.ForControlWithParam(kReverbDamping, RelabelKnobFunc(row.damping));
  g.ForControlWithParam(kReverbWidth, RelabelKnobFunc(row.width));
  // Shimmer and Freeze stay enabled only where shimmerAndFreeze is true, which is only the table's
  // third row.
  g.ForControlWithParam(kReverbShimmer, SetDisabledFunc(!row.shimmerAndFreeze));
  g.ForControlWithParam(kReverbFreeze, SetDisabledFunc(!row.shimmerAndFreeze));
}

std::function<void(kit::IControl&)> RelabelKnobFunc(std::string_view label) {
  // The label is copied into a std::string, so the returned function does not depend on the
  // caller's text staying alive.
  return [label = std::string(label)](kit::IControl& control) {
    if (auto* knob = dynamic_cast<MiniKnob*>(&control)) knob->SetLabel(label);
  };
}

void UpdateKnobModulation(OrvellePlugin& plugin, kit::IGraphics& g) {
  for (size_t j = 0; j < kModDisplayDestinations.size(); ++j) {
    const int param = kModDisplayDestinations[j];
    // Each value is loaded on its own with relaxed ordering, and no other data depends on it.
    float x = plugin.mModDisplayValues[j].load(std::memory_order_relaxed);
    // The sum comes in the parameter's units; only Frequency's (octaves) are not already 0..1.
    if (param == kFrequency) x /= static_cast<float>(plugin.GetParam(param)->GetRange());
    g.ForControlWithParam(param, [x](kit::IControl& control) {
      auto* knob = dynamic_cast<RotaryKnob*>(&control);
      // A change smaller than kModOffsetRedrawStep skips the redraw. Because the comparison is
      // negated, a NaN x is skipped as well.
      if (!knob || !(std::fabs(x - knob->mModOffset) >= kModOffsetRedrawStep)) return;
      knob->mModOffset = x;
      knob->SetDirty(false);
    });
  }
}

} // namespace orvelle
