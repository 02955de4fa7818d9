#pragma once
// The main window shell: a GtkWindow with a GtkMenuBar over a GtkDrawingArea. The drawing area
// paints the editor's image surface and forwards GDK input to the editor's dispatch; the widget's
// frame clock drives the editor's animation and redraw. UI thread only.

#include "kit/graphics/IGraphics.h"

#include <gtk/gtk.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace kit {

struct MenuCommandItem {
  std::string label; // '_' marks the mnemonic
  int command = 0;
  unsigned int accelKey = 0; // GDK key value; 0 for none
  GdkModifierType accelMods = static_cast<GdkModifierType>(0);
};

struct MenuBarMenu {
  std::string label;
  std::vector<MenuCommandItem> items;
};

// A key combination the window takes and ignores, so it never reaches the editor.
struct SwallowedKey {
  unsigned int key = 0;
  GdkModifierType mods = static_cast<GdkModifierType>(0);
};

class AppWindow {
public:
  struct Callbacks {
    std::function<void(int command)> onCommand;
    // The window manager's close button; the owner decides how to shut down.
    std::function<void()> onCloseRequest;
    // The drawing area got a new size (window pixels).
    std::function<void(int width, int height)> onClientResized;
  };

  AppWindow(const std::string& title, const std::vector<MenuBarMenu>& menus,
            const std::vector<SwallowedKey>& swallowed, Callbacks callbacks);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  GtkWindow* Window() const { return GTK_WINDOW(mWindow); }
  GtkWidget* DrawingArea() const { return mArea; }

  // Starts painting and forwarding input to graphics; null stops. The graphics must outlive
  // the attachment.
  void AttachGraphics(IGraphics* graphics);

  // Height of everything above the drawing area (the menu bar), in window pixels.
  int FrameHeight() const;
  // The work area of the monitor nearest the window, or the whole screen.
  GdkRectangle WorkArea() const;
  int ScaleFactor() const;
  // Client-area limits for ResizeClient.
  void SetClientLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
  // Sizes the window for a client area of width × height and moves it to x, y.
  void PlaceClient(int x, int y, int width, int height);
  // The editor resized itself: the client area follows, within the limits.
  void ResizeClient(int width, int height);
  void Show();
  // Brings the window to the front (a later start asked for it).
  void Present();
  // Destroys the window now; the object stays safe to delete.
  void Destroy();

private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer self);
  static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken* e, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer self);
  static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* e, gpointer self);
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void OnAllocate(GtkWidget*, GdkRectangle* a, gpointer self);
  static void OnScaleChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean OnTick(GtkWidget*, GdkFrameClock* clock, gpointer self);
  static void OnWindowUnrealized(GtkWidget*, gpointer self);
  static void OnAfterPaint(GdkFrameClock*, gpointer self);
  // The frame's changed areas go onto the window straight from the editor's surface, through
  // the drawing area's draw handler: GTK's own repaint of a few small areas (a double-buffer
  // pixmap, the window background, a copy to the window, frame bookkeeping) costs more than
  // drawing them. X11 only; elsewhere GTK repaints the areas queued to it.
  bool CanPaintDirectly() const;
  void PaintDirectly(const std::vector<IRECT>& areas);  // window pixels
  // Asks GTK to repaint the areas (window pixels) at its next frame.
  void QueueRepaint(const std::vector<IRECT>& areas);
  void WatchFrameClock(GdkFrameClock* clock);
  void ForgetFrameClock();
  void DropWindowSurface();
  // The window is not resizable, so it takes the drawing area's requested size.
  void SetClientSize(int width, int height);

  GtkWidget* mWindow = nullptr;
  GtkWidget* mMenuBar = nullptr;
  GtkWidget* mArea = nullptr;
  IGraphics* mGraphics = nullptr;
  guint mTickId = 0;
  cairo_surface_t* mWindowSurface = nullptr;  // the toplevel's X window, for PaintDirectly
  GdkFrameClock* mFrameClock = nullptr;
  gulong mAfterPaintId = 0;
  std::vector<IRECT> mToPaint;  // changed this frame, painted after its layout
  Callbacks mCallbacks;
  std::set<unsigned int> mKeysDown;
  int mMinWidth = 0;
  int mMinHeight = 0;
  int mMaxWidth = std::numeric_limits<int>::max();
  int mMaxHeight = std::numeric_limits<int>::max();
};

} // namespace kit
