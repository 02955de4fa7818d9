/*
 * Holds the controls of one editor and draws them with Cairo into an ARGB32 image surface. The
 * surface is the window size times the screen scale, and its device scale lets all drawing use
 * editor units. Each frame tick advances animations, collects dirty rectangles, widens them to
 * whole device pixels, clears them to black, and redraws in attachment order every shown control
 * that meets them, skipping controls covered by an opaque one. The corner resizer is drawn last. A
 * partial redraw compares pixels before and after, so only areas that actually changed are
 * reported, in window pixels. Mouse input goes to the topmost control that takes it, and a press
 * is held by that control until release.
 */
#include "kit/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kit/graphics/FontStore.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/QwertyNoteInput.h"
#include "kit/graphics/controls/ICornerResizerControl.h"
#include "kit/graphics/controls/IPanelControl.h"

namespace kit {

namespace {

// Fixed options so that text pixels do not depend on the machine's font settings.
const cairo_font_options_t* TextOptions() {
  // Created once and shared by every text draw. Hinting and hinted metrics are off, so Cairo draws
  // glyphs at exactly the positions HarfBuzz computed.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

void RoundRectPath(cairo_t* cr, const IRECT& r, float radius) {
  // A rectangle with swapped sides has a negative half-extent: no corner to round.
  const double rad = std::max(0.0, std::min(static_cast<double>(radius), 0.5 * std::min(r.W(), r.H())));
  if (rad <= 0.0) {
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
    return;
  }
  constexpr double kPi = std::numbers::pi;
  // The radius is clamped to half the shorter side: a 10×40 rectangle asked for radius 8 gets 5.
  // The four arcs run clockwise from the top-right corner, and the new sub-path keeps the shape
  // from joining an earlier point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.R - rad, r.T + rad, rad, -0.5 * kPi, 0.0);
  cairo_arc(cr, r.R - rad, r.B - rad, rad, 0.0, 0.5 * kPi);
  cairo_arc(cr, r.L + rad, r.B - rad, rad, 0.5 * kPi, kPi);
  cairo_arc(cr, r.L + rad, r.T + rad, rad, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

bool IsFinitePoint(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// Text placement shared by drawing and measuring: pen start (x, baseline y).
void PlaceText(const IText& text, const ShapedText& shaped, const IRECT& bounds, double& x, double& y) {
  // Horizontal pen start. For example, with L=0, R=100 and a text width of 40, centred text starts
  // at x=30.
  switch (text.mAlign) {
    case EAlign::kNear: x = bounds.L; break;
    case EAlign::kCenter: x = bounds.MW() - 0.5 * shaped.width; break;
    case EAlign::kFar: x = bounds.R - shaped.width; break;
  }
  switch (text.mVAlign) {
    case EVAlign::kTop: y = bounds.T + shaped.ascent; break;
    // Centres the ink box, ascent above and descent below the baseline. With MH=50, ascent 12 and
    // descent 4, the baseline is at 54 and the ink spans 42 to 58.
    case EVAlign::kMiddle: y = bounds.MH() + 0.5 * (shaped.ascent - shaped.descent); break;
    case EVAlign::kBottom: y = bounds.B - shaped.descent; break;
  }
}

} // namespace

// Each side is clamped to 1..kMaxSurfacePx, and a non-finite draw scale becomes 1.
IGraphics::IGraphics(IEditorDelegate& delegate, int width, int height, int fps, float drawScale)
    : mDelegate(delegate),
      mWidth(std::clamp(width, 1, kMaxSurfacePx)),
      mHeight(std::clamp(height, 1, kMaxSurfacePx)),
      mFPS(fps),
      mDrawScale(std::isfinite(drawScale) ? std::clamp(drawScale, mMinScale, mMaxScale) : 1.f) {
  // If the clamped scale would make the surface too large, the context falls back to scale 1.
  if (!FitsSurface(mWidth, mHeight, mDrawScale, mScreenScale)) mDrawScale = 1.f;
  ReallocateSurface();
}

IGraphics::~IGraphics() {
  RemoveAllControls();
  if (mSurface) cairo_surface_destroy(mSurface);
}

// ---- Size and scale

int IGraphics::WindowWidth() const { return static_cast<int>(std::lround(mWidth * mDrawScale)); }
// Window size is the editor size times the draw scale, rounded: 601 × 1.5 = 901.5, which becomes
// 902.
int IGraphics::WindowHeight() const { return static_cast<int>(std::lround(mHeight * mDrawScale)); }

bool IGraphics::FitsSurface(int width, int height, float drawScale, int screenScale) const {
  const double scale = static_cast<double>(drawScale) * screenScale;
  // Both scales multiply the editor size, and each side must stay within kMaxSurfacePx device
  // pixels.
  return width >= 1 && height >= 1 && width * scale <= kMaxSurfacePx && height * scale <= kMaxSurfacePx;
}

void IGraphics::Resize(int width, int height, float drawScale) {
  // A rejected request changes nothing: neither the size nor the scale.
  if (!std::isfinite(drawScale)) return;
  const float scale = std::clamp(drawScale, mMinScale, mMaxScale);
  if (!FitsSurface(width, height, scale, mScreenScale)) return;
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  // The resizer is moved to the new bounds before the surface is rebuilt.
  if (mCornerResizer) mCornerResizer->OnEditorResized(GetBounds());
  ReallocateSurface();
}

void IGraphics::SetScreenScale(int screenScale) {
  // The screen scale is clamped to 1..4 and applied only if the surface still fits.
  const int scale = std::clamp(screenScale, 1, 4);
  if (!FitsSurface(mWidth, mHeight, mDrawScale, scale)) return;
  mScreenScale = scale;
  ReallocateSurface();
}

void IGraphics::SetScaleLimits(float minScale, float maxScale) {
  // NaN limits fail these comparisons and are rejected, as is a minimum above the maximum. The
  // current draw scale is not clamped again.
  if (!(minScale > 0.f) || !(maxScale >= minScale)) return;
  mMinScale = minScale;
  mMaxScale = maxScale;
}

void IGraphics::ReallocateSurface() {
  if (mSurface) cairo_surface_destroy(mSurface);
  // Device pixels: for example, a 1000-px-wide window at screen scale 2 gives a 2000-px-wide
  // surface.
  const int w = std::max(1, WindowWidth() * mScreenScale);
  const int h = std::max(1, WindowHeight() * mScreenScale);
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Out of memory leaves an error surface, which draws nothing; scaling it would abort.
  if (cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS) {
    const double deviceScale = static_cast<double>(mDrawScale) * mScreenScale;
    // For example, draw scale 1.25 and screen scale 2 give a device scale of 2.5, so editor units
    // map straight onto device pixels.
    cairo_surface_set_device_scale(mSurface, deviceScale, deviceScale);
  }
  // A new surface is blank, so everything must be drawn.
  mAllDirty = true;
}

// ---- Drawing into the surface

bool IGraphics::OnFrameTick(double nowMs) {
  mNowMs = nowMs;
  // Animations advance before dirtiness is checked, so a step they mark dirty is drawn in this
  // same tick.
  for (auto& control : mControls) control->AdvanceAnimation();
  return DrawIfDirty();
}

bool IGraphics::DrawIfDirty() {
  mUpdatedAreas.clear();
  if (mAllDirty) {
    mDirtyRects.assign(1, GetBounds());
  } else {
    // Rectangles added through SetRegionDirty are already in mDirtyRects; the rectangles of dirty
    // shown controls are appended to them.
    for (auto& control : mControls)
      if (!control->IsHidden() && control->IsDirty()) mDirtyRects.push_back(control->GetDirtyRECT());
    if (mCornerResizer && mCornerResizer->IsDirty()) mDirtyRects.push_back(mCornerResizer->GetRECT());
  }
  // The negated test drops empty rectangles, swapped rectangles and rectangles with NaN sides.
  // When none remain, nothing is drawn, false is returned, and mUpdatedAreas stays empty.
  std::erase_if(mDirtyRects, [](const IRECT& r) { return !(r.W() > 0.f && r.H() > 0.f); });
  if (mDirtyRects.empty()) return false;
  DrawRegion();
  mAllDirty = false;
  mDirtyRects.clear();
  return true;
}

void IGraphics::DrawAll() {
  mAllDirty = true;
  DrawIfDirty();
}

void IGraphics::DrawRegion() {
  // Clip to whole device pixels so partly covered pixels are redrawn by every control under them.
  const double s = static_cast<double>(mDrawScale) * mScreenScale;
  // Each edge is moved outward to a device pixel. At s=2.5, L=10.1 gives floor(25.25)=25, so L
  // becomes 10.0; R=20.3 gives ceil(50.75)=51, so R becomes 20.4.
  for (IRECT& r : mDirtyRects)
    r = IRECT(static_cast<float>(std::floor(r.L * s) / s), static_cast<float>(std::floor(r.T * s) / s),
              static_cast<float>(std::ceil(r.R * s) / s), static_cast<float>(std::ceil(r.B * s) / s));

  mDirtyBoxes.clear();
  // A full redraw saves no pixels, because the whole window is reported as updated anyway.
  if (!mAllDirty) {
    for (const IRECT& r : mDirtyRects) mDirtyBoxes.push_back(ToPixelBox(r));
    SavePixels();
  }

  mContext = cairo_create(mSurface);
  for (const IRECT& r : mDirtyRects) cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  cairo_clip(mContext);
  cairo_set_source_rgb(mContext, 0.0, 0.0, 0.0);
  // Every dirty area starts from black before any control draws, so each redraw begins from the
  // same state.
  cairo_paint(mContext);

  // A dirty rectangle that a control paints over entirely needs none of the controls under it.
  mFirstToDraw.assign(mDirtyRects.size(), 0);
  // For each dirty rectangle, the search runs from the topmost control down to the first shown
  // control that contains the rectangle and paints it opaquely. Controls at lower indices are
  // skipped there. In a full redraw this is skipped, and every entry stays 0.
  for (size_t k = 0; k < mDirtyRects.size() && !mAllDirty; ++k) {
    const IRECT& r = mDirtyRects[k];
    for (size_t i = mControls.size(); i-- > 0;) {
      IControl& control = *mControls[i];
      if (!control.IsHidden() && control.GetRECT().Contains(r) && control.IsOpaqueIn(r)) {
        mFirstToDraw[k] = i;
        break;
      }
    }
  }

  // The clip boxes are the parts of the dirty rectangles that this control meets and is not
  // covered in. When no rectangle excludes it, clipping to its own rectangle is enough, because
  // the outer clip already limits drawing to the dirty union.
  auto drawOne = [&](IControl& control, size_t index) {
    const IRECT& rect = control.GetRECT();
    mClipBoxes.clear();
    bool everyBox = true;
    for (size_t k = 0; k < mDirtyRects.size(); ++k) {
      const IRECT& r = mDirtyRects[k];
      if (!r.Intersects(rect)) continue;
      if (index < mFirstToDraw[k]) {
        everyBox = false;
        continue;
      }
      mClipBoxes.push_back(r.Intersect(rect));
    }
    if (mClipBoxes.empty()) return;
    cairo_save(mContext);
    if (everyBox) {
      cairo_rectangle(mContext, rect.L, rect.T, rect.W(), rect.H());
    } else {
      for (const IRECT& box : mClipBoxes) cairo_rectangle(mContext, box.L, box.T, box.W(), box.H());
    }
    cairo_clip(mContext);
    // Clears any path left over, so nothing carries from one control into the next.
    cairo_new_path(mContext);
    control.Draw(*this);
    while (mLayerDepth > 0) EndLayer(1.f);  // a layer the control left open
    cairo_restore(mContext);
  };
  for (size_t i = 0; i < mControls.size(); ++i) {
    if (!mControls[i]->IsHidden()) drawOne(*mControls[i], i);
    // Every control is marked clean, whether drawn or hidden.
    mControls[i]->SetClean();
  }
  if (mCornerResizer) {
    // The resizer's index equals the control count, which is above any mFirstToDraw entry, so no
    // control can cover it.
    drawOne(*mCornerResizer, mControls.size());
    mCornerResizer->SetClean();
  }
  cairo_destroy(mContext);
  mContext = nullptr;
  // The surface is flushed so its data holds the finished frame before pixels are compared.
  cairo_surface_flush(mSurface);
  if (mAllDirty)
    mUpdatedAreas.assign(1, IRECT(0.f, 0.f, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight())));
  else
    CollectChangedAreas();
}

// Each edge is rounded to the nearest device pixel and clamped to the surface, so a rectangle
// lying off the surface yields an empty box.
IGraphics::PixelBox IGraphics::ToPixelBox(const IRECT& r) const {
  const double s = static_cast<double>(mDrawScale) * mScreenScale;
  const int w = cairo_image_surface_get_width(mSurface);
  const int h = cairo_image_surface_get_height(mSurface);
  auto px = [s](float v, int limit) { return std::clamp(static_cast<int>(std::lround(v * s)), 0, limit); };
  return {px(r.L, w), px(r.T, h), px(r.R, w), px(r.B, h)};
}

// True only when every edge lies within 1e-3 of a device pixel, clamping changed nothing, and the
// box is non-empty. At s=2, an edge at 10.25 maps to 20.5 and fails.
bool IGraphics::WholePixelBox(const IRECT& r, PixelBox& box) const {
  const double s = static_cast<double>(mDrawScale) * mScreenScale;
  const double edges[4] = {r.L * s, r.T * s, r.R * s, r.B * s};
  for (double e : edges)
    if (!(std::fabs(e - std::round(e)) < 1e-3)) return false;
  box = ToPixelBox(r);
  return box.x0 == std::lround(edges[0]) && box.y0 == std::lround(edges[1]) && box.x1 == std::lround(edges[2]) &&
         box.y1 == std::lround(edges[3]) && box.x0 < box.x1 && box.y0 < box.y1;
}

bool IGraphics::CopyPixels(const IRECT& r, std::vector<uint32_t>& pixels) {
  PixelBox b{};
  // Only works while drawing, and not inside a layer: drawing in a layer goes to a group, not to
  // mSurface.
  if (!mContext || mLayerDepth > 0 || !WholePixelBox(r, b)) return false;
  // r must lie wholly inside one clip box of the control being drawn, so the pixels read were
  // cleared and repainted in this pass.
  const bool reached = std::any_of(mClipBoxes.begin(), mClipBoxes.end(), [&](const IRECT& c) { return c.Contains(r); });
  if (!reached) return false;
  cairo_surface_flush(mSurface);
  const unsigned char* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  const int w = b.x1 - b.x0;
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(b.y1 - b.y0));
  uint32_t* out = pixels.data();
  for (int y = b.y0; y < b.y1; ++y, out += w)
    std::memcpy(out, data + static_cast<ptrdiff_t>(y) * stride + b.x0 * 4, static_cast<size_t>(w) * 4);
  return true;
}

bool IGraphics::PastePixels(const IRECT& r, const std::vector<uint32_t>& pixels) {
  PixelBox b{};
  if (!mContext || mLayerDepth > 0 || !WholePixelBox(r, b)) return false;
  const int w = b.x1 - b.x0;
  // The buffer must match the box exactly, as produced by CopyPixels for the same r.
  if (pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(b.y1 - b.y0)) return false;
  cairo_surface_flush(mSurface);
  unsigned char* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  // The clip boxes lie on whole pixels (dirty rectangles are widened to them, r lies on them).
  for (const IRECT& c : mClipBoxes) {
    // Only the parts inside the current clip boxes are written, so a paste obeys the clip just as
    // drawing does.
    const PixelBox p = ToPixelBox(c.Intersect(r));
    if (p.x0 >= p.x1 || p.y0 >= p.y1) continue;
    for (int y = p.y0; y < p.y1; ++y)
      std::memcpy(data + static_cast<ptrdiff_t>(y) * stride + p.x0 * 4,
                  pixels.data() + static_cast<size_t>(y - b.y0) * static_cast<size_t>(w) + (p.x0 - b.x0),
                  static_cast<size_t>(p.x1 - p.x0) * 4);
    // Tells Cairo that its pixels were changed behind its back.
    cairo_surface_mark_dirty_rectangle(mSurface, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
  }
  return true;
}

// Copies the pixels of each dirty box into one buffer, box after box and row by row.
// CollectChangedAreas walks the buffer in the same order; overlapping boxes are copied once each.
void IGraphics::SavePixels() {
  cairo_surface_flush(mSurface);
  const unsigned char* data = cairo_image_surface_get_data(mSurface);
  if (!data) return;
  const int stride = cairo_image_surface_get_stride(mSurface);
  size_t total = 0;
  for (const PixelBox& b : mDirtyBoxes) total += static_cast<size_t>(std::max(b.x1 - b.x0, 0)) * std::max(b.y1 - b.y0, 0);
  mPixelsBefore.resize(total);
  uint32_t* out = mPixelsBefore.data();
  for (const PixelBox& b : mDirtyBoxes) {
    const int w = b.x1 - b.x0;
    if (w <= 0) continue;
    for (int y = b.y0; y < b.y1; ++y, out += w)
      std::memcpy(out, data + static_cast<ptrdiff_t>(y) * stride + b.x0 * 4, static_cast<size_t>(w) * 4);
  }
}

// For each dirty box, finds the bounding box of the pixels that changed and reports it in window
// pixels.
void IGraphics::CollectChangedAreas() {
  const unsigned char* data = cairo_image_surface_get_data(mSurface);
  if (!data) return;
  const int stride = cairo_image_surface_get_stride(mSurface);
  const uint32_t* before = mPixelsBefore.data();
  for (const PixelBox& b : mDirtyBoxes) {
    const int w = b.x1 - b.x0;
    if (w <= 0) continue;
    int x0 = b.x1, x1 = b.x0, y0 = b.y1, y1 = b.y0;  // the changed pixels' box, empty so far
    for (int y = b.y0; y < b.y1; ++y, before += w) {
      const auto* now = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride) + b.x0;
      if (std::memcmp(now, before, static_cast<size_t>(w) * 4) == 0) continue;
      // memcmp found a difference in this row, so both scans below stop inside it.
      int first = 0;
      while (now[first] == before[first]) ++first;
      int last = w - 1;
      while (now[last] == before[last]) --last;
      x0 = std::min(x0, b.x0 + first);
      x1 = std::max(x1, b.x0 + last + 1);
      y0 = std::min(y0, y);
      // Rows are visited in increasing order, so the last changed row seen sets the bottom edge.
      y1 = y + 1;
    }
    // A box in which nothing changed adds no area.
    if (x0 >= x1) continue;
    const float ss = static_cast<float>(mScreenScale);
    // Device pixels are divided by the screen scale, rounding outward. At scale 2, pixels 5..8
    // become window pixels 2..4.
    mUpdatedAreas.emplace_back(std::floor(x0 / ss), std::floor(y0 / ss), std::ceil(x1 / ss), std::ceil(y1 / ss));
  }
}

// ---- Fonts

bool IGraphics::LoadFont(const std::string& name, const void* data, size_t size) {
  // The store is shared by every context, so a font loaded through one context is available to
  // all.
  return FontStore::Instance().Load(name, data, size);
}

bool IGraphics::HasFont(const std::string& name) const { return FontStore::Instance().Has(name); }

// ---- Controls

IControl* IGraphics::AttachControl(IControl* control, int tag) {
  // A null control is ignored. Later controls are drawn above earlier ones and are hit-tested
  // first.
  if (!control) return nullptr;
  control->SetAttachment(this, tag);
  mControls.emplace_back(control);
  control->OnAttached();
  // Marked dirty without triggering an action, so attaching sends no edit.
  control->SetDirty(false);
  return control;
}

IControl* IGraphics::AttachPanelBackground(const IColor& color) {
  auto* panel = new IPanelControl(GetBounds(), color);
  panel->SetAttachment(this, kNoTag);
  // The panel goes to index 0, under every other control; the indices of the existing controls
  // shift up by one.
  mControls.emplace(mControls.begin(), panel);
  panel->OnAttached();
  panel->SetDirty(false);
  return panel;
}

void IGraphics::AttachCornerResizer(float size, const IColor& color, const IColor& mouseOverColor,
                                    const IColor& dragColor) {
  // The resizer is kept outside mControls: it is drawn last, hit-tested first, and has no index
  // for GetControl. A second call replaces the first resizer.
  mCornerResizer = std::make_unique<ICornerResizerControl>(GetBounds(), size, color, mouseOverColor, dragColor);
  mCornerResizer->SetAttachment(this, kNoTag);
  mCornerResizer->OnAttached();
}

IControl* IGraphics::GetControl(int index) const {
  return index >= 0 && index < NControls() ? mControls[static_cast<size_t>(index)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const {
  // kNoTag is never matched, so untagged controls cannot be found by tag.
  if (tag == kNoTag) return nullptr;
  for (const auto& control : mControls)
    if (control->GetTag() == tag) return control.get();
  return nullptr;
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func) {
  if (paramIdx < 0) return;
  for (auto& control : mControls)
    if (control->GetParamIdx() == paramIdx) func(*control);
}

void IGraphics::SetAllControlsDirty() {
  // Each control is marked dirty without an action, and the separate rectangles give way to one
  // full redraw.
  for (auto& control : mControls) control->SetDirty(false);
  mAllDirty = true;
  mDirtyRects.clear();
}

void IGraphics::SetRegionDirty(const IRECT& r) {
  // A pending full redraw already covers r. Past kMaxDirtyRects entries, the list collapses into a
  // full redraw.
  if (mAllDirty) return;
  if (mDirtyRects.size() >= kMaxDirtyRects) {
    mAllDirty = true;
    mDirtyRects.clear();
    return;
  }
  mDirtyRects.push_back(r);
}

void IGraphics::RemoveAllControls() {
  // These pointers are cleared before the controls go, so no input event reaches a deleted
  // control.
  mCapturedControl = nullptr;
  mMouseOverControl = nullptr;
  mLastPressedControl = nullptr;
  mControls.clear();
  mCornerResizer.reset();
  mAllDirty = true;
}

// ---- Computer-keyboard note input

void IGraphics::SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg&)> func) {
  // Each note goes to the delegate first, then to func when one is given. Setting a new handler
  // replaces the previous note input.
  mQwerty = std::make_unique<QwertyNoteInput>([this, func = std::move(func)](const IMidiMsg& msg) {
    mDelegate.SendMidiMsgFromUI(msg);
    if (func) func(msg);
  });
}

void IGraphics::OnFocusLost() {
  // Releases every held note, so no note stays on after a key release is missed.
  if (mQwerty) mQwerty->ReleaseAll();
}

// ---- Menus and URLs

void IGraphics::CreatePopupMenu(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx) {
  // Set before presenting, so that EndGestureAfterMenu knows a menu consumed the release.
  mMenuShownDuringPress = true;
  const IRECT windowAnchor(anchor.L * mDrawScale, anchor.T * mDrawScale, anchor.R * mDrawScale,
                           anchor.B * mDrawScale);
  // While this is set, OnMouseCaptureLost ignores the grab the menu takes. Without a presenter,
  // the menu counts as dismissed.
  mMenuPresenting = true;
  IPopupMenu* chosen = mMenuPresenter ? mMenuPresenter->Present(menu, windowAnchor) : nullptr;
  mMenuPresenting = false;
  // Only a plain item is a choice. An entry that opens a submenu has no value of its own (its
  // tag would read as a real one, "None" say), so an answer naming it counts as dismissed.
  if (chosen) {
    const IPopupMenu::Item* item = chosen->GetChosenItem();
    if (!item || item->GetSubmenu()) chosen = nullptr;
  }
  // The caller is always answered; a null menu means dismissed.
  caller.OnPopupMenuSelection(chosen, valIdx);
}

// False when no handler is set or the URL is empty.
bool IGraphics::OpenURL(const std::string& url) { return mOpenURLFunc && !url.empty() && mOpenURLFunc(url); }

// ---- Input

IControl* IGraphics::ControlAt(float x, float y, bool hover) const {
  // The resizer is checked first and needs only its rectangle. The other controls are checked
  // topmost first, filtered by TakesMouseOver when hovering and by TakesMouseInput for presses.
  if (mCornerResizer && mCornerResizer->GetTargetRECT().Contains(x, y)) return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
    IControl& control = **it;
    if (!(hover ? control.TakesMouseOver() : control.TakesMouseInput())) continue;
    if (control.GetTargetRECT().Contains(x, y)) return &control;
  }
  return nullptr;
}

void IGraphics::BeginGesture(IControl& control, float x, float y) {
  mCapturedControl = &control;
  // A host gesture is opened only when the control is bound to a parameter that exists.
  mCapturedParamIdx = control.GetParam() ? control.GetParamIdx() : kNoParameter;
  mLastDragX = x;
  mLastDragY = y;
  mMenuShownDuringPress = false;
  if (mCapturedParamIdx != kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(mCapturedParamIdx);
}

void IGraphics::EndGestureAfterMenu(IControl& control) {
  // A modal menu took the release of this click: the gesture is over.
  if (!mMenuShownDuringPress || mCapturedControl != &control) return;
  mCapturedControl = nullptr;
  if (mCapturedParamIdx != kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(mCapturedParamIdx);
}

void IGraphics::EndGesture(float x, float y, const IMouseMod& mod) {
  // The capture is cleared before OnMouseUp, so the control's release runs with no gesture held.
  IControl* control = mCapturedControl;
  if (!control) return;
  mCapturedControl = nullptr;
  control->OnMouseUp(x, y, mod);
  if (mCapturedParamIdx != kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(mCapturedParamIdx);
}

void IGraphics::Press(float wx, float wy, const IMouseMod& mod, bool secondOfDouble) {
  if (!IsFinitePoint(wx, wy)) return;
  // A press while another is held (a release that never came) first ends the held one.
  EndGesture(mLastDragX, mLastDragY, mod);
  const float x = ToEditor(wx);
  const float y = ToEditor(wy);
  IControl* control = ControlAt(x, y);
  // The second press of a double click counts only when it lands on the same control as the first.
  // Otherwise it is ignored entirely, and the next double-click test fails too.
  if (secondOfDouble && control != mLastPressedControl) control = nullptr;
  mLastPressedControl = control;
  if (!control) return;
  BeginGesture(*control, x, y);
  if (secondOfDouble) control->OnMouseDblClick(x, y, mod);
  else control->OnMouseDown(x, y, mod);
  EndGestureAfterMenu(*control);
}

void IGraphics::OnMouseDown(float wx, float wy, const IMouseMod& mod) { Press(wx, wy, mod, false); }

void IGraphics::OnMouseUp(float wx, float wy, const IMouseMod& mod) {
  // The release always ends the gesture; a position that is no number becomes the last one.
  const bool finite = IsFinitePoint(wx, wy);
  EndGesture(finite ? ToEditor(wx) : mLastDragX, finite ? ToEditor(wy) : mLastDragY, mod);
}

void IGraphics::OnMouseCaptureLost() {
  if (mMenuPresenting) return;  // the menu's own grab; the press ends when the menu closes
  EndGesture(mLastDragX, mLastDragY, IMouseMod());
}

void IGraphics::OnMouseDrag(float wx, float wy, const IMouseMod& mod) {
  if (!IsFinitePoint(wx, wy)) return;
  // A control that went inert mid-gesture still gets its release, but no more motion.
  if (!mCapturedControl || !mCapturedControl->TakesMouseInput()) return;
  const float x = ToEditor(wx);
  const float y = ToEditor(wy);
  const float dX = x - mLastDragX;
  const float dY = y - mLastDragY;
  mLastDragX = x;
  mLastDragY = y;
  // A drag event with no movement does not reach the control.
  if (dX != 0.f || dY != 0.f) mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
}

// The second press of a double click is held like any press: its drag and release follow.
void IGraphics::OnMouseDblClick(float wx, float wy, const IMouseMod& mod) { Press(wx, wy, mod, true); }

void IGraphics::OnMouseWheel(float wx, float wy, const IMouseMod& mod, float delta) {
  if (!std::isfinite(delta) || !IsFinitePoint(wx, wy)) return;
  const float x = ToEditor(wx);
  const float y = ToEditor(wy);
  // The wheel goes to the topmost control under the pointer, whether or not a press is held.
  if (IControl* control = ControlAt(x, y)) control->OnMouseWheel(x, y, mod, delta);
}

void IGraphics::UpdateMouseOver(IControl* control, float x, float y, const IMouseMod& mod) {
  // On a change of control, the old one is told it lost the pointer before the new one is flagged;
  // OnMouseOver then runs on every move.
  if (control != mMouseOverControl) {
    if (mMouseOverControl) {
      mMouseOverControl->SetMouseIsOver(false);
      mMouseOverControl->OnMouseOut();
    }
    mMouseOverControl = control;
    if (control) control->SetMouseIsOver(true);
  }
  if (control) control->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOver(float wx, float wy, const IMouseMod& mod) {
  if (!IsFinitePoint(wx, wy)) return;
  if (!mMouseOverEnabled) return;
  const float x = ToEditor(wx);
  const float y = ToEditor(wy);
  UpdateMouseOver(ControlAt(x, y, true), x, y, mod);
}

void IGraphics::OnMouseOut() {
  if (!mMouseOverControl) return;
  mMouseOverControl->SetMouseIsOver(false);
  mMouseOverControl->OnMouseOut();
  mMouseOverControl = nullptr;
}

bool IGraphics::OnKeyDown(float wx, float wy, const IKeyPress& key) {
  const float x = ToEditor(wx);
  const float y = ToEditor(wy);
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
    IControl& control = **it;
    // Controls are asked topmost first, hidden and disabled ones skipped, and the first to accept
    // the key stops the search.
    if (!control.IsHidden() && !control.IsDisabled() && control.OnKeyDown(x, y, key)) return true;
  }
  // Shortcuts with Ctrl or Alt belong to the window, not to the note input.
  return mQwerty && !key.C && !key.A && mQwerty->OnKeyDown(key.VK);
}

bool IGraphics::OnKeyUp(float wx, float wy, const IKeyPress& key) {
  const float x = ToEditor(wx);
  const float y = ToEditor(wy);
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
    IControl& control = **it;
    if (!control.IsHidden() && !control.IsDisabled() && control.OnKeyUp(x, y, key)) return true;
  }
  // Releases are not filtered by Ctrl or Alt, so a note whose key was pressed before the modifier
  // still ends.
  return mQwerty && mQwerty->OnKeyUp(key.VK);
}

// ---- IEditorView

void IGraphics::SetParameterValueFromDelegate(int paramIdx, double normalizedValue) {
  // A value from the delegate is stored and redrawn without an action, so it is not sent back as a
  // user edit.
  ForControlWithParam(paramIdx, [normalizedValue](IControl& control) {
    control.SetValue(normalizedValue);
    control.SetDirty(false);
  });
}

void IGraphics::ResizeEditor(int width, int height, float scale, bool resizePlatformWindow) {
  Resize(width, height, scale);
  if (resizePlatformWindow) NotifyWindowResized();
}

void IGraphics::OnMidiMsgFromDelegate(const IMidiMsg& msg) {
  for (auto& control : mControls)
    if (control->GetWantsMidi()) control->OnMidi(msg);
}

// ---- Drawing operations

bool IGraphics::Visible(const IRECT& r, float reach) const {
  // Cairo draws a rectangle with swapped sides as well.
  const IRECT n = IRECT(std::min(r.L, r.R), std::min(r.T, r.B), std::max(r.L, r.R), std::max(r.T, r.B)).GetPadded(reach);
  return std::any_of(mClipBoxes.begin(), mClipBoxes.end(), [&](const IRECT& box) { return box.Intersects(n); });
}

void IGraphics::SetColor(const IColor& c) {
  // Channels go from 0..255 to 0..1, and only alpha is clamped.
  cairo_set_source_rgba(mContext, c.R / 255.0, c.G / 255.0, c.B / 255.0, std::clamp(c.A, 0, 255) / 255.0);
}

void IGraphics::FillRect(const IColor& color, const IRECT& rect) {
  if (!mContext || !Visible(rect, 1.f)) return;
  SetColor(color);
  cairo_rectangle(mContext, rect.L, rect.T, rect.W(), rect.H());
  cairo_fill(mContext);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& rect, float thickness) {
  if (!mContext || !Visible(rect, thickness + 1.f)) return;
  SetColor(color);
  cairo_set_line_width(mContext, thickness);
  cairo_rectangle(mContext, rect.L, rect.T, rect.W(), rect.H());
  cairo_stroke(mContext);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& rect, float radius) {
  if (!mContext || !Visible(rect, 1.f)) return;
  SetColor(color);
  RoundRectPath(mContext, rect, radius);
  cairo_fill(mContext);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& rect, float radius, float thickness) {
  if (!mContext || !Visible(rect, thickness + 1.f)) return;
  SetColor(color);
  cairo_set_line_width(mContext, thickness);
  RoundRectPath(mContext, rect, radius);
  cairo_stroke(mContext);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r) {
  // A zero, negative or NaN radius draws nothing. Visibility is tested on the centre padded by the
  // radius.
  if (!mContext || !(r > 0.f) || !Visible(IRECT(cx, cy, cx, cy), r + 1.f)) return;
  SetColor(color);
  cairo_new_sub_path(mContext);
  cairo_arc(mContext, cx, cy, r, 0.0, 2.0 * std::numbers::pi);
  cairo_fill(mContext);
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, float thickness) {
  if (!mContext || !(r > 0.f) || !Visible(IRECT(cx, cy, cx, cy), r + thickness + 1.f)) return;
  SetColor(color);
  cairo_set_line_width(mContext, thickness);
  cairo_new_sub_path(mContext);
  cairo_arc(mContext, cx, cy, r, 0.0, 2.0 * std::numbers::pi);
  cairo_stroke(mContext);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) {
  if (!mContext || !Visible(IRECT(x1, y1, x2, y2), thickness + 1.f)) return;
  SetColor(color);
  cairo_set_line_width(mContext, thickness);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_stroke(mContext);
}

void IGraphics::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness,
                               float dashLength) {
  if (!mContext || !Visible(IRECT(x1, y1, x2, y2), thickness + 1.f)) return;
  // One dash value gives equal on and off lengths, at least 0.5 unit each. The save and restore
  // keep the dash from lasting past this line.
  const double dash = std::max(static_cast<double>(dashLength), 0.5);
  cairo_save(mContext);
  cairo_set_dash(mContext, &dash, 1, 0.0);
  DrawLine(color, x1, y1, x2, y2, thickness);
  cairo_restore(mContext);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3) {
  // The triangle's bounding box serves for the visibility test.
  const IRECT box(std::min({x1, x2, x3}), std::min({y1, y2, y3}), std::max({x1, x2, x3}), std::max({y1, y2, y3}));
  if (!mContext || !Visible(box, 1.f)) return;
  SetColor(color);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_line_to(mContext, x3, y3);
  cairo_close_path(mContext);
  cairo_fill(mContext);
}

// The path calls do nothing outside drawing, and PathStroke and PathFill do no visibility test.
void IGraphics::PathClear() {
  if (mContext) cairo_new_path(mContext);
}

void IGraphics::PathMoveTo(float x, float y) {
  if (mContext) cairo_move_to(mContext, x, y);
}

void IGraphics::PathLineTo(float x, float y) {
  if (mContext) cairo_line_to(mContext, x, y);
}

void IGraphics::PathClose() {
  if (mContext) cairo_close_path(mContext);
}

void IGraphics::PathStroke(const IColor& color, float thickness) {
  if (!mContext) return;
  SetColor(color);
  cairo_set_line_width(mContext, thickness);
  cairo_stroke(mContext);
}

void IGraphics::PathFill(const IColor& color) {
  if (!mContext) return;
  SetColor(color);
  cairo_fill(mContext);
}

void IGraphics::DrawText(const IText& text, std::string_view str, const IRECT& bounds) {
  // Empty text, or a size that is not positive, draws nothing.
  if (!mContext || str.empty() || !(text.mSize > 0.f)) return;
  const ShapedText* shaped = FontStore::Instance().Shape(text.mFont, text.mSize, str);
  if (!shaped) return;
  double x = 0.0;
  double y = 0.0;
  PlaceText(text, *shaped, bounds, x, y);
  // Glyphs may reach past the advance and the font's ascent: allow an em around them.
  const IRECT ink(static_cast<float>(x), static_cast<float>(y - shaped->ascent), static_cast<float>(x + shaped->width),
                  static_cast<float>(y + shaped->descent));
  // The ink box is padded by one em, the text size.
  if (!Visible(ink, text.mSize)) return;
  SetColor(text.mColor);
  cairo_set_font_options(mContext, TextOptions());
  cairo_set_font_size(mContext, text.mSize);
  std::vector<cairo_glyph_t> glyphs;
  for (const ShapedText::Run& run : shaped->runs) {
    // Run glyphs are relative to the pen start; they are copied and moved to the placed pen each
    // time.
    glyphs = run.glyphs;
    for (cairo_glyph_t& g : glyphs) {
      g.x += x;
      g.y += y;
    }
    // Each run uses its own font's Cairo face; the font size set above applies to all runs.
    cairo_set_font_face(mContext, run.face);
    cairo_show_glyphs(mContext, glyphs.data(), static_cast<int>(glyphs.size()));
  }
}

float IGraphics::MeasureText(const IText& text, std::string_view str, IRECT& bounds) const {
  // Needs no drawing context. bounds is replaced by the ink box placed as DrawText would place it;
  // with no font loaded, it collapses to a point at its top-left.
  const ShapedText* shaped = FontStore::Instance().Shape(text.mFont, text.mSize, str);
  if (!shaped) {
    bounds = IRECT(bounds.L, bounds.T, bounds.L, bounds.T);
    return 0.f;
  }
  double x = 0.0;
  double y = 0.0;
  PlaceText(text, *shaped, bounds, x, y);
  bounds = IRECT(static_cast<float>(x), static_cast<float>(y - shaped->ascent),
                 static_cast<float>(x + shaped->width), static_cast<float>(y + shaped->descent));
  return static_cast<float>(shaped->width);
}

IRECT IGraphics::GetClipBounds() const {
  if (!mContext) return {};
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  // Reports the extent of the current clip in editor units.
  cairo_clip_extents(mContext, &x1, &y1, &x2, &y2);
  return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
}

// Each layer clips to rect and pushes a group. The matching EndLayer composites it, and drawOne
// closes any layer a control left open.
void IGraphics::StartLayer(const IRECT& rect) {
  if (!mContext) return;
  cairo_save(mContext);
  cairo_rectangle(mContext, rect.L, rect.T, rect.W(), rect.H());
  cairo_clip(mContext);
  cairo_push_group(mContext);
  ++mLayerDepth;
}

void IGraphics::EndLayer(float opacity) {
  if (!mContext || mLayerDepth == 0) return;
  --mLayerDepth;
  cairo_pop_group_to_source(mContext);
  // Opacity is clamped to 0..1, and the restore undoes the layer's clip.
  cairo_paint_with_alpha(mContext, std::clamp(static_cast<double>(opacity), 0.0, 1.0));
  cairo_restore(mContext);
}

} // namespace kit
