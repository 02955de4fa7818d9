/*
 * Maps mouse drags and wheel turns to changes in the normalised value of the bound parameter,
 * snapping stepped parameters to their steps. A drag accumulates into mDragValue from the press,
 * and each value that changes is marked with SetDirty(true).
 */
#include "kit/graphics/controls/IKnobControlBase.h"

#include <algorithm>

#include "kit/plugin/IParam.h"

namespace kit {

namespace {
// A zero range counts as unstepped, which keeps WheelStep from dividing by zero.
bool IsStepped(const IParam& p) { return p.IsStepped() && p.GetRange() > 0.0; }
}

double IKnobControlBase::Snap(double normalized) const {
  const IParam* p = GetParam();
  if (!p || !IsStepped(*p)) return normalized;
  return p->ToNormalized(p->RoundToStep(p->FromNormalized(normalized)));
}

double IKnobControlBase::WheelStep(const IMouseMod& mod) const {
  const IParam* p = GetParam();
  // A step of 1 over a range of 10 gives 0.1 per wheel unit, whatever the modifiers.
  if (p && IsStepped(*p)) return p->GetStep() / p->GetRange();
  return mod.S || mod.C ? kFineWheelStep : kWheelStep;
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&) {
  mDragValue = GetValue();
  mDragging = true;
}

void IKnobControlBase::OnMouseDblClick(float, float, const IMouseMod&) { SetValueToDefault(); }

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) { mDragging = false; }

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
  if (!mDragging) return;
  const IRECT box = KnobDragBounds();
  const bool vertical = mDirection == EDirection::kVertical;
  const float extent = vertical ? box.H() : box.W();
  // A zero, negative or NaN extent ignores the drag.
  if (!(extent > 0.f)) return;
  const double gearing = mod.S || mod.C ? mGearing * kFineFactor : mGearing;
  // Dragging 100 pixels up a 200-pixel box at gearing 4 adds 0.125, or 0.0125 with Shift. Screen y
  // grows downward, hence -dY.
  const double delta = (vertical ? -dY : dX) / extent / gearing;
  mDragValue = std::clamp(mDragValue + delta, 0.0, 1.0);
  const double before = GetValue();
  SetValue(Snap(mDragValue));
  if (GetValue() != before) SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float delta) {
  const double before = GetValue();
  SetValue(Snap(std::clamp(before + WheelStep(mod) * delta, 0.0, 1.0)));
  if (GetValue() != before) SetDirty(true);
}

} // namespace kit
