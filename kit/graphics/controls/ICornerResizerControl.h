#pragma once
// The handle in the bottom-right corner: dragging it scales the whole editor (no re-layout).
// The graphics context holds it outside the control list.
#include "kit/graphics/IControl.h"

namespace kit {

class ICornerResizerControl : public IControl {
public:
  ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // Keeps the handle in the corner of new editor bounds.
  void OnEditorResized(const IRECT& editorBounds);

private:
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mDragging = false;
  bool mOver = false;
  float mGrabOffsetX = 0.f;  // window pixels from the press to the window's corner
  float mGrabOffsetY = 0.f;
};

} // namespace kit
