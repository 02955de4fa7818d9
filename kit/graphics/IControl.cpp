/*
 * Default behaviour of the control base. It has empty input hooks and stores a value clamped to
 * 0..1. Marking it dirty can forward a user edit to the delegate and run the action function, and
 * visibility or placement changes invalidate the area the control covered. It also keeps a timed
 * animation read from the frame clock. The delegate and the clock are reached only through the
 * IGraphics the control is attached to. Before attachment GetParam is null, no edit is sent, and
 * animation progress stays at 0.
 */
#include "kit/graphics/IControl.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/IGraphics.h"
#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IParam.h"

namespace kit {

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction action)
    : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx), mActionFunc(std::move(action)) {}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}
void IControl::OnMouseOver(float, float, const IMouseMod&) {}
void IControl::OnMouseOut() {}
bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }
bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }
void IControl::OnPopupMenuSelection(IPopupMenu*, int) {}
void IControl::OnMidi(const IMidiMsg&) {}

// Without an override, a double click behaves like two single presses.
void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }

void IControl::SetValueToDefault() {
  if (const IParam* param = GetParam()) {
    // Reported as a user edit even when the value already equals the default.
    SetValue(param->ToNormalized(param->GetDefault()));
    SetDirty(true);
  }
}

IEditorDelegate* IControl::GetDelegate() const {
  return mGraphics ? &mGraphics->GetDelegate() : nullptr;
}

const IParam* IControl::GetParam() const {
  IEditorDelegate* delegate = GetDelegate();
  // Rejects an index outside the delegate's parameter range as well as kNoParameter.
  if (!delegate || mParamIdx < 0 || mParamIdx >= delegate->NParams()) return nullptr;
  return delegate->GetParam(mParamIdx);
}

void IControl::SetValue(double normalizedValue) {
  // A NaN leaves the old value in place. Other input is clamped, so 1.3 is stored as 1.0.
  if (std::isnan(normalizedValue)) return;
  mValue = std::clamp(normalizedValue, 0.0, 1.0);
}

void IControl::SetValueFromUserInput(double normalizedValue) {
  const double before = mValue;
  SetValue(normalizedValue);
  // The comparison is made after clamping. With the value at 1.0, an input of 1.2 clamps to 1.0,
  // and no edit is sent.
  if (mValue != before) SetDirty(true);
}

void IControl::SetDirty(bool triggerAction) {
  mDirty = true;
  if (!triggerAction) return;
  // GetParam is non-null only when a delegate exists, so GetDelegate() is not null here.
  if (GetParam()) GetDelegate()->SendParameterValueFromUI(mParamIdx, mValue);
  if (mActionFunc) mActionFunc(*this);
}

void IControl::SetTargetAndDrawRECTs(const IRECT& r) {
  // The old rectangle is invalidated in the context so that what it covered is redrawn; the new
  // rectangle is covered by SetDirty below.
  if (mGraphics) mGraphics->SetRegionDirty(mRECT);
  mRECT = r;
  mTargetRECT = r;
  // The pointer may no longer be over the moved control; the next mouse move sets the flag again.
  mMouseIsOver = false;
  OnResize();
  SetDirty(false);
}

void IControl::Hide(bool hide) {
  if (mHidden == hide) return;
  mHidden = hide;
  // A hidden control leaves a hole that the controls below must fill.
  if (mGraphics) mGraphics->SetRegionDirty(mRECT);
  SetDirty(false);
}

void IControl::SetDisabled(bool disabled) {
  mDisabled = disabled;
  SetDirty(false);
}

void IControl::StartAnimation(double durationMs) {
  mAnimationStartMs = mGraphics ? mGraphics->GetNowMs() : 0.0;
  // The duration is at least 1 ms, because a duration of 0 means that no animation is running.
  mAnimationDurationMs = std::max(durationMs, 1.0);
  SetDirty(false);
}

double IControl::GetAnimationProgress() const {
  if (mAnimationDurationMs <= 0.0) return -1.0;
  const double now = mGraphics ? mGraphics->GetNowMs() : mAnimationStartMs;
  return std::clamp((now - mAnimationStartMs) / mAnimationDurationMs, 0.0, 1.0);
}

void IControl::AdvanceAnimation() {
  if (mAnimationDurationMs <= 0.0) return;
  // Once progress reaches 1, the control is marked dirty one last time so the final frame is
  // drawn. The duration is then zeroed, which stops further frames.
  if (GetAnimationProgress() >= 1.0) mAnimationDurationMs = 0.0;
  SetDirty(false);
}

} // namespace kit
