#pragma once
// The behaviour shared by rotary knobs, without drawing: a drag changes the value by its
// distance over the drag box's extent divided by the gearing (ten times finer with Shift or
// Ctrl); the wheel adds 0.01 per unit (0.001 fine, one step for stepped parameters); values
// stay in 0..1 and stepped parameters land on their steps; a double click restores the
// default. Every change is a user edit.
#include "kit/graphics/IControl.h"

namespace kit {

class IKnobControlBase : public IControl {
public:
  enum class EDirection { kVertical, kHorizontal };
  static constexpr double kDefaultGearing = 4.0;
  static constexpr double kFineFactor = 10.0;
  static constexpr double kWheelStep = 0.01;
  static constexpr double kFineWheelStep = 0.001;

  IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction = EDirection::kVertical,
                   double gearing = kDefaultGearing)
      : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;
  // The box whose extent a full-range drag covers (times the gearing); the control's own
  // rectangle unless a knob chooses otherwise.
  virtual IRECT KnobDragBounds() const { return GetRECT(); }

protected:
  // The normalised value on the bound parameter's nearest step when it is stepped, else
  // unchanged.
  double Snap(double normalized) const;
  // One wheel step in normalised units.
  double WheelStep(const IMouseMod& mod) const;

private:
  EDirection mDirection;
  double mGearing;
  double mDragValue = 0.0;  // unsnapped, so slow drags still cross steps
  // Only a press starts a drag: motion after a double click keeps the restored default.
  bool mDragging = false;
};

} // namespace kit
