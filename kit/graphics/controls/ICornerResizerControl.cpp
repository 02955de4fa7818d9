/*
 * Keeps a square of side mSize in the editor's bottom-right corner, drawn as a triangle coloured
 * by drag and hover state. Dragging it changes only the draw scale, never the editor's width and
 * height.
 */
#include "kit/graphics/controls/ICornerResizerControl.h"

#include <algorithm>

#include "kit/graphics/IGraphics.h"

namespace kit {

ICornerResizerControl::ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRECT()), mSize(size), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor) {
  OnEditorResized(editorBounds);
}

void ICornerResizerControl::OnEditorResized(const IRECT& b) {
  SetTargetAndDrawRECTs(IRECT(b.R - mSize, b.B - mSize, b.R, b.B));
}

void ICornerResizerControl::Draw(IGraphics& g) {
  const IRECT& r = GetRECT();
  const IColor& c = mDragging ? mDragColor : mOver ? mMouseOverColor : mColor;
  g.FillTriangle(c, r.R, r.T, r.R, r.B, r.L, r.B);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&) {
  IGraphics* ui = GetUI();
  if (!ui) return;
  mDragging = true;
  // The offset is in window pixels. At press time, x times the scale plus this offset equals the
  // scaled width, so the first drag step keeps the current scale.
  mGrabOffsetX = (ui->Width() - x) * ui->GetDrawScale();
  mGrabOffsetY = (ui->Height() - y) * ui->GetDrawScale();
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&) {
  IGraphics* ui = GetUI();
  if (!ui || !mDragging) return;
  // Fit the editor into the rectangle from the window's origin to the dragged corner.
  const float windowX = x * ui->GetDrawScale() + mGrabOffsetX;
  const float windowY = y * ui->GetDrawScale() + mGrabOffsetY;
  // At width 400 and scale 1, a press at x 390 gives an offset of 10; dragging to x 490 makes
  // windowX 500 and the scale 1.25, unless the height ratio is smaller. The smaller ratio keeps
  // the whole editor inside the dragged rectangle.
  const float scale = std::min(windowX / static_cast<float>(ui->Width()), windowY / static_cast<float>(ui->Height()));
  const float clamped = std::clamp(scale, ui->GetMinScale(), ui->GetMaxScale());
  // An unchanged scale after clamping skips the resize and the window notification.
  if (clamped == ui->GetDrawScale()) return;
  ui->Resize(ui->Width(), ui->Height(), clamped);
  ui->NotifyWindowResized();
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&) {
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseOver(float, float, const IMouseMod&) {
  if (mOver) return;
  mOver = true;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseOut() {
  mOver = false;
  SetDirty(false);
}

} // namespace kit
