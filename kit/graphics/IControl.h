#pragma once
// The base of every editor control: a rectangle, an optional bound parameter with its
// normalised value, visibility, enabled state, a tag, dirty tracking and the input hooks the
// graphics context calls. UI thread only.
#include <functional>

#include "kit/graphics/IGraphicsStructs.h"
#include "kit/plugin/IMidiMsg.h"

namespace kit {

class IGraphics;
class IEditorDelegate;
class IParam;
class IPopupMenu;
class IControl;

constexpr int kNoParameter = -1;
constexpr int kNoTag = -1;

// Run when the control is marked dirty with its action triggered (a user edit).
using IActionFunction = std::function<void(IControl&)>;

class IControl {
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Hooks (override what the control needs)
  virtual void Draw(IGraphics& g) = 0;
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // The second press of a double click on this control. Default: a press like the first, so
  // no press is lost; controls that give a double click a meaning of their own override it.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  // True when the key was used; otherwise the context passes it on.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  // menu is the (sub)menu holding the choice, null when dismissed.
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  virtual void OnMidi(const IMidiMsg& msg);
  virtual void OnResize() {}
  virtual void OnAttached() {}
  // Asked at every frame; true makes the context redraw the control.
  virtual bool IsDirty() { return mDirty; }
  // Asked right after IsDirty said true: the part of the drawing rectangle to redraw. All of it,
  // unless the control knows that only part of its picture changes.
  virtual IRECT GetDirtyRECT() { return mRECT; }
  // True when drawing paints every pixel of area (editor pixels) without letting anything under
  // it show: the context then draws none of the controls under it there.
  virtual bool IsOpaqueIn(const IRECT&) { return false; }
  // False while the control's own rule makes it inert (drawn its own way): like a disabled
  // control it then takes no press, double click, drag or wheel; hovering still reaches it.
  virtual bool IsActive() const { return true; }

  // ---- Value
  int GetParamIdx() const { return mParamIdx; }
  // The bound parameter, null without one or when the delegate has no such index.
  const IParam* GetParam() const;
  double GetValue() const { return mValue; }
  // Stores the normalised value clamped to 0..1 (a NaN is ignored); no redraw, no action.
  void SetValue(double normalizedValue);
  // Sets the value and sends it as a user edit only when it differs from the current one.
  void SetValueFromUserInput(double normalizedValue);
  // Sets the bound parameter's default value as a user edit; nothing without a parameter.
  void SetValueToDefault();
  // Requests a redraw; with triggerAction also sends the value to the delegate as a user edit
  // (when bound) and runs the action function.
  void SetDirty(bool triggerAction = true);
  void SetClean() { mDirty = false; }

  // ---- Placement
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  // Moves the control: clears its mouse-over state, calls OnResize and marks it dirty.
  void SetTargetAndDrawRECTs(const IRECT& r);

  // ---- State
  void Hide(bool hide);
  bool IsHidden() const { return mHidden; }
  void SetDisabled(bool disabled);
  bool IsDisabled() const { return mDisabled; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  // Shown, enabled and not ignoring the mouse: hovering reaches it.
  bool TakesMouseOver() const { return !mHidden && !mDisabled && !mIgnoreMouse; }
  // And active too: presses, double clicks, drags and the wheel reach it.
  bool TakesMouseInput() const { return TakesMouseOver() && IsActive(); }
  void SetWantsMidi(bool wants) { mWantsMidi = wants; }
  bool GetWantsMidi() const { return mWantsMidi; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  int GetTag() const { return mTag; }

  // ---- Context (set when attached)
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const;
  // Called by the graphics context only.
  void SetAttachment(IGraphics* graphics, int tag) { mGraphics = graphics; mTag = tag; }
  void SetMouseIsOver(bool over) { mMouseIsOver = over; }

  // ---- Animation (a short timed effect driven by the frame clock)
  void StartAnimation(double durationMs);
  // 0..1 while running, -1 when no animation runs.
  double GetAnimationProgress() const;
  // Called by the context at each frame tick; ends a finished animation and marks it dirty.
  void AdvanceAnimation();

private:
  IRECT mRECT;
  IRECT mTargetRECT;
  int mParamIdx;
  double mValue = 0.0;
  IActionFunction mActionFunc;
  IGraphics* mGraphics = nullptr;
  int mTag = kNoTag;
  bool mDirty = true;
  bool mHidden = false;
  bool mDisabled = false;
  bool mIgnoreMouse = false;
  bool mWantsMidi = false;
  bool mMouseIsOver = false;
  double mAnimationStartMs = 0.0;
  double mAnimationDurationMs = 0.0;
};

} // namespace kit
