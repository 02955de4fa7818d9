#pragma once
// The editor's graphics context: owns the controls, draws them with Cairo into an ARGB32 image
// surface and dispatches mouse and key events to them. It knows no platform: a window shell
// paints GetSurface() and forwards its input through the On... calls below. Everything here
// runs on the UI thread.
//
// Sizes: the editor has a design size (width × height, e.g. 900 × 640) in editor pixels. The
// draw scale maps editor pixels to window pixels (the corner resizer changes it), the screen
// scale maps window pixels to device pixels (a HiDPI monitor). Event coordinates are window
// pixels; drawing operations take editor pixels.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/IGraphicsStructs.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IMidiMsg.h"

namespace kit {

class IControl;
class ICornerResizerControl;
class QwertyNoteInput;

class IGraphics : public IEditorView {
public:
  IGraphics(IEditorDelegate& delegate, int width, int height, int fps = 60, float drawScale = 1.f);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IEditorDelegate& GetDelegate() const { return mDelegate; }

  // ---- Size and scale
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  int GetScreenScale() const { return mScreenScale; }
  IRECT GetBounds() const { return {0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
  // The window's size in window pixels: the design size times the draw scale, rounded.
  int WindowWidth() const;
  int WindowHeight() const;
  // Sets the design size and draw scale (clamped to the scale limits); reallocates the surface
  // and marks everything dirty. Sizes below 1, and sizes whose surface would exceed
  // kMaxSurfacePx on a side, are ignored.
  void Resize(int width, int height, float drawScale);
  static constexpr int kMaxSurfacePx = 16384;
  // 1..4; a scale whose surface would be too large is ignored.
  void SetScreenScale(int screenScale);
  void SetScaleLimits(float minScale, float maxScale);
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // Told the new window size after the corner resizer changed the draw scale.
  void SetWindowResizeFunc(std::function<void(int windowWidth, int windowHeight)> func) {
    mWindowResizeFunc = std::move(func);
  }
  void NotifyWindowResized() {
    if (mWindowResizeFunc) mWindowResizeFunc(WindowWidth(), WindowHeight());
  }

  // ---- Drawing into the surface
  // The image the editor draws into, WindowWidth() × WindowHeight() × screen scale device
  // pixels, premultiplied ARGB32. Valid until the next Resize or SetScreenScale.
  cairo_surface_t* GetSurface() const { return mSurface; }
  // The frame clock's tick: advances animations to nowMs, then DrawIfDirty.
  bool OnFrameTick(double nowMs);
  // Redraws the controls that report themselves dirty (and whatever lies under them), each
  // clipped to its own rectangle. True when anything was drawn.
  bool DrawIfDirty();
  // Where the last DrawIfDirty changed the surface, in window pixels (whole pixels): the window
  // repaints only these. A control redrawn without a visible change adds nothing, so one that
  // reports itself dirty at every frame costs no repaint while it looks the same.
  const std::vector<IRECT>& GetUpdatedAreas() const { return mUpdatedAreas; }
  // Redraws the whole editor.
  void DrawAll();
  double GetNowMs() const { return mNowMs; }

  // ---- Fonts
  // Registers a TrueType font under a name from bytes that outlive every graphics context.
  // False when the bytes are not a usable font.
  bool LoadFont(const std::string& name, const void* data, size_t size);
  bool HasFont(const std::string& name) const;

  // ---- Controls, in attach order (which is also drawing order)
  // Takes ownership and appends; tag -1 means no tag. Returns the control.
  IControl* AttachControl(IControl* control, int tag = -1);
  // A solid background panel over the bounds, inserted at index 0.
  IControl* AttachPanelBackground(const IColor& color);
  // The corner resize handle, held outside the control list and hit first.
  void AttachCornerResizer(float size = 20.f, const IColor& color = {10, 0, 0, 0},
                           const IColor& mouseOverColor = {255, 0, 0, 0},
                           const IColor& dragColor = {255, 0, 0, 0});
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int index) const;
  IControl* GetControlWithTag(int tag) const;
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func);
  void SetAllControlsDirty();
  // Redraws whatever lies in r (editor pixels) at the next frame, e.g. where a control was.
  void SetRegionDirty(const IRECT& r);
  void RemoveAllControls();
  void EnableMouseOver(bool enable) { mMouseOverEnabled = enable; }
  // Touch input is not offered on this platform: the request changes nothing.
  void EnableMultiTouch(bool) {}

  // ---- Computer-keyboard note input
  // Installs it: keys that no control handles play notes through the delegate, then func is
  // told each message sent.
  void SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg&)> func);
  // The window lost the keyboard: the releases of held keys will not arrive, so every note
  // they hold ends now.
  void OnFocusLost();

  // ---- Pop-up menus and URLs
  void SetPopupMenuPresenter(IPopupMenuPresenter* presenter) { mMenuPresenter = presenter; }
  // Shows menu anchored at anchor (editor pixels) and then calls the caller's selection hook
  // with the menu holding the choice, or null when dismissed or when no presenter is set. An
  // entry that opens a submenu is never a choice.
  void CreatePopupMenu(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx = 0);
  void SetOpenURLFunc(std::function<bool(const std::string& url)> func) { mOpenURLFunc = std::move(func); }
  bool OpenURL(const std::string& url);

  // ---- Input from the window (window pixels)
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  // The window lost the pointer grab: the held press ends as a release at its last position.
  void OnMouseCaptureLost();
  // Motion with a button held: goes to the control that took the press.
  void OnMouseDrag(float x, float y, const IMouseMod& mod);
  // The second press of a double click; its drag and release go to the control it hit. It
  // belongs to the control that took the first press: where another control now lies (the
  // first press opened, hid or moved something) it is dropped.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // Motion without a button held.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the window.
  void OnMouseOut();
  // True when a control or the note input used the key.
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  IControl* GetCapturedControl() const { return mCapturedControl; }
  IControl* GetMouseOverControl() const { return mMouseOverControl; }

  // ---- Drawing operations, for the controls' Draw hooks (editor pixels)
  void FillRect(const IColor& color, const IRECT& rect);
  void DrawRect(const IColor& color, const IRECT& rect, float thickness = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& rect, float radius);
  void DrawRoundRect(const IColor& color, const IRECT& rect, float radius, float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float r);
  void DrawCircle(const IColor& color, float cx, float cy, float r, float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness = 1.f);
  void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                      float thickness = 1.f, float dashLength = 2.f);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3);
  void PathClear();
  void PathMoveTo(float x, float y);
  void PathLineTo(float x, float y);
  void PathClose();
  // Both consume the path.
  void PathStroke(const IColor& color, float thickness = 1.f);
  void PathFill(const IColor& color);
  void DrawText(const IText& text, std::string_view str, const IRECT& bounds);
  // The width of str in text's font and size; bounds becomes the box DrawText would fill.
  float MeasureText(const IText& text, std::string_view str, IRECT& bounds) const;
  // The box the drawing under way can change (editor pixels), empty outside drawing.
  IRECT GetClipBounds() const;
  // For a control whose picture changes in a small part: it keeps the rest of its picture once
  // drawn, and later puts it back instead of drawing it again. Copies the pixels of r as drawn
  // so far; false, with pixels untouched, when r does not lie on whole device pixels, when the
  // drawing under way does not reach all of r (the copy would hold old pixels), or in a layer.
  bool CopyPixels(const IRECT& r, std::vector<uint32_t>& pixels);
  // Puts pixels copied from r back where the drawing under way reaches, exactly as they were.
  // False when they do not fit r (the scale changed), r does not lie on whole device pixels, or
  // in a layer.
  bool PastePixels(const IRECT& r, const std::vector<uint32_t>& pixels);
  // Everything drawn between the two is composited onto the editor at the opacity (0..1).
  void StartLayer(const IRECT& rect);
  void EndLayer(float opacity);

  // ---- IEditorView
  void SetParameterValueFromDelegate(int paramIdx, double normalizedValue) override;
  void OnMidiMsgFromDelegate(const IMidiMsg& msg) override;
  // Resize, then, when asked, tell the window-resize function the new window size.
  void ResizeEditor(int width, int height, float scale, bool resizePlatformWindow) override;

private:
  bool FitsSurface(int width, int height, float drawScale, int screenScale) const;
  void ReallocateSurface();
  void DrawRegion();  // redraws mDirtyRects
  // Device-pixel boxes of the dirty rectangles, clamped to the surface.
  struct PixelBox {
    int x0, y0, x1, y1;
  };
  PixelBox ToPixelBox(const IRECT& editorRect) const;
  // r's device pixels when r lies on whole ones within the surface.
  bool WholePixelBox(const IRECT& r, PixelBox& box) const;
  void SavePixels();  // of mDirtyBoxes, into mPixelsBefore
  // Adds to mUpdatedAreas the part of each dirty box whose pixels differ from the saved ones.
  void CollectChangedAreas();
  float ToEditor(float windowCoord) const { return windowCoord / mDrawScale; }
  // The topmost control at (x, y) in editor pixels that takes mouse input, or with hover set
  // that takes hovering (inactive controls do, see IControl::IsActive).
  IControl* ControlAt(float x, float y, bool hover = false) const;
  void SetColor(const IColor& color);
  // Whether anything drawn within reach of r can show: it meets one of the boxes the control
  // being drawn may change. Operations wholly outside them are skipped; they would draw nothing.
  bool Visible(const IRECT& r, float reach) const;
  void UpdateMouseOver(IControl* control, float x, float y, const IMouseMod& mod);
  // A press or the second press of a double click: ends a held press, then starts this one.
  void Press(float x, float y, const IMouseMod& mod, bool secondOfDouble);
  void BeginGesture(IControl& control, float x, float y);
  void EndGesture(float x, float y, const IMouseMod& mod);  // release to the held control, if any
  void EndGestureAfterMenu(IControl& control);

  IEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mMinScale = 0.5f;  // before mDrawScale, which the constructor clamps to them
  float mMaxScale = 4.f;
  float mDrawScale;
  int mScreenScale = 1;
  cairo_surface_t* mSurface = nullptr;
  cairo_t* mContext = nullptr;  // only while drawing
  int mLayerDepth = 0;
  bool mAllDirty = true;
  // Pending areas, kept apart so distant changes stay small; past kMaxDirtyRects the whole
  // editor is redrawn instead (and a window that draws nothing never piles them up).
  static constexpr size_t kMaxDirtyRects = 64;
  std::vector<IRECT> mDirtyRects;
  std::vector<IRECT> mUpdatedAreas;
  std::vector<IRECT> mClipBoxes;  // the dirty rectangles within the control being drawn
  std::vector<size_t> mFirstToDraw;  // per dirty rectangle, the first control that draws in it
  std::vector<PixelBox> mDirtyBoxes;
  std::vector<uint32_t> mPixelsBefore;  // the dirty boxes' pixels before a redraw, row by row
  double mNowMs = 0.0;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  IControl* mCapturedControl = nullptr;
  int mCapturedParamIdx = -1;  // the gesture's parameter (-1: none), so its end matches its begin
  IControl* mMouseOverControl = nullptr;
  IControl* mLastPressedControl = nullptr;  // only compared, never called
  float mLastDragX = 0.f;
  float mLastDragY = 0.f;
  bool mMouseOverEnabled = false;
  bool mMenuShownDuringPress = false;
  bool mMenuPresenting = false;

  std::unique_ptr<QwertyNoteInput> mQwerty;
  IPopupMenuPresenter* mMenuPresenter = nullptr;
  std::function<bool(const std::string&)> mOpenURLFunc;
  std::function<void(int, int)> mWindowResizeFunc;
};

} // namespace kit
