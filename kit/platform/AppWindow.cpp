/*
 * Builds a GTK top-level window holding a menu bar and a drawing area, and forwards pointer and
 * key events from the drawing area to the attached IGraphics. The frame-clock tick asks the
 * graphics object which areas changed. On X11 those areas are painted straight into the toplevel's
 * X window after the frame clock's paint phase; elsewhere they are queued as ordinary GTK redraws.
 * Each redraw copies the graphics surface through OnDraw. Every signal is connected with this
 * object as its data, so Destroy can disconnect them all before the widgets go away.
 */
#include "kit/platform/AppWindow.h"

#include "kit/platform/KeyMapping.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#endif

namespace kit {
namespace {

// A press of any of the three buttons acts; the middle one is neither L nor R to the editor.
bool IsEditorButton(guint button) { return button >= 1 && button <= 3; }
// Any of these bits in a motion event's state turns the motion into a drag instead of a hover.
constexpr guint kEditorButtonMasks = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;

// In a press event, GDK's state holds the buttons as they were before that event, so the button
// argument supplies the one just pressed. For example, a first press of button 3 sets R even
// though BUTTON3_MASK is clear. Motion and scroll pass 0, so only the state counts there.
IMouseMod MouseMod(guint state, guint button) {
  IMouseMod mod;
  mod.L = button == 1 || (state & GDK_BUTTON1_MASK) != 0;
  mod.R = button == 3 || (state & GDK_BUTTON3_MASK) != 0;
  mod.S = (state & GDK_SHIFT_MASK) != 0;
  mod.C = (state & GDK_CONTROL_MASK) != 0;
  mod.A = (state & GDK_MOD1_MASK) != 0;
  return mod;
}

IKeyPress ToKeyPress(const GdkEventKey* e) {
  IKeyPress key;
  key.VK = VirtualKeyFromGdk(e->keyval);
  key.S = (e->state & GDK_SHIFT_MASK) != 0;
  key.C = (e->state & GDK_CONTROL_MASK) != 0;
  key.A = (e->state & GDK_MOD1_MASK) != 0;
  return key;
}

// Pointer position in the widget (window pixels), for key events that carry none.
void PointerPosition(GtkWidget* widget, float& x, float& y) {
  // Stays at 0,0 when the widget has no window or the seat has no pointer.
  x = y = 0.f;
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (window == nullptr || pointer == nullptr)
    return;
  gdouble px = 0, py = 0;
  gdk_window_get_device_position_double(window, pointer, &px, &py, nullptr);
  x = static_cast<float>(px);
  y = static_cast<float>(py);
}

// Holds a pointer to the callback member rather than a copy, so a callback assigned later is still
// the one called. Each closure is owned by its signal connection and deleted through FreeClosure.
struct CommandClosure {
  std::function<void(int)>* onCommand;
  int command;
};

void OnMenuItem(GtkMenuItem*, gpointer data) {
  auto* c = static_cast<CommandClosure*>(data);
  // An empty std::function is skipped.
  if (*c->onCommand)
    (*c->onCommand)(c->command);
}

void FreeClosure(gpointer data, GClosure*) { delete static_cast<CommandClosure*>(data); }

// Returning TRUE marks the accelerator as handled, so these keys never reach the drawing area's
// key handlers.
gboolean SwallowKey(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer) { return TRUE; }

} // namespace

AppWindow::AppWindow(const std::string& title, const std::vector<MenuBarMenu>& menus,
                     const std::vector<SwallowedKey>& swallowed, Callbacks callbacks)
  : mCallbacks(std::move(callbacks)) {
  mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(mWindow), title.c_str());
  // No sizing frame and no maximise: the window takes the drawing area's size, which only the
  // editor changes.
  gtk_window_set_resizable(GTK_WINDOW(mWindow), FALSE);
  // The window takes its own reference to the group, so the reference created here is dropped once
  // everything is connected.
  GtkAccelGroup* accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(mWindow), accel);

  mMenuBar = gtk_menu_bar_new();
  for (const auto& menu : menus) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(menu.label.c_str());
    GtkWidget* sub = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(sub), accel);
    for (const auto& item : menu.items) {
      GtkWidget* entry = gtk_menu_item_new_with_mnemonic(item.label.c_str());
      // An accelKey of 0 means the item has no shortcut.
      if (item.accelKey != 0)
        gtk_widget_add_accelerator(entry, "activate", accel, item.accelKey, item.accelMods, GTK_ACCEL_VISIBLE);
      g_signal_connect_data(entry, "activate", G_CALLBACK(OnMenuItem),
                            new CommandClosure{&mCallbacks.onCommand, item.command}, FreeClosure,
                            static_cast<GConnectFlags>(0));
      gtk_menu_shell_append(GTK_MENU_SHELL(sub), entry);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
    gtk_menu_shell_append(GTK_MENU_SHELL(mMenuBar), top);
  }
  for (const auto& key : swallowed)
    gtk_accel_group_connect(accel, key.key, key.mods, static_cast<GtkAccelFlags>(0),
                            g_cclosure_new(G_CALLBACK(SwallowKey), nullptr, nullptr));
  g_object_unref(accel);

  mArea = gtk_drawing_area_new();
  // Without focus the drawing area would receive no key events.
  gtk_widget_set_can_focus(mArea, TRUE);
  gtk_widget_add_events(mArea, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                 GDK_SCROLL_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                 GDK_KEY_RELEASE_MASK);
  gtk_widget_set_hexpand(mArea, TRUE);
  gtk_widget_set_vexpand(mArea, TRUE);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), mMenuBar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), mArea, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(mWindow), box);

  g_signal_connect(mArea, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(mArea, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(mArea, "button-release-event", G_CALLBACK(OnButtonRelease), this);
  g_signal_connect(mArea, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(mArea, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(mArea, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(mArea, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
  g_signal_connect(mArea, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(mArea, "key-release-event", G_CALLBACK(OnKeyRelease), this);
  g_signal_connect(mArea, "size-allocate", G_CALLBACK(OnAllocate), this);
  g_signal_connect(mArea, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
  g_signal_connect(mWindow, "unrealize", G_CALLBACK(OnWindowUnrealized), this);
  g_signal_connect(mWindow, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(mWindow, "focus-out-event", G_CALLBACK(OnFocusOut), this);
  // The tick runs on every frame of the area's frame clock and drives repainting.
  mTickId = gtk_widget_add_tick_callback(mArea, OnTick, this, nullptr);
  // Only the contents are shown here; the window itself appears in Show.
  gtk_widget_show_all(box);
}

AppWindow::~AppWindow() { Destroy(); }

// Calling this again does nothing because mWindow is cleared. The graphics pointer is cleared
// first, so no handler that runs during teardown reaches the editor. Handlers are disconnected
// before the widget is destroyed, so none of them runs against a half-destroyed object.
void AppWindow::Destroy() {
  if (mWindow == nullptr)
    return;
  mGraphics = nullptr;
  DropWindowSurface();
  ForgetFrameClock();
  gtk_widget_remove_tick_callback(mArea, mTickId);
  g_signal_handlers_disconnect_by_data(mArea, this);
  g_signal_handlers_disconnect_by_data(mWindow, this);
  gtk_widget_destroy(mWindow);
  mWindow = mMenuBar = mArea = nullptr;
}

// Passing null detaches the editor. Keys held for the previous editor are forgotten, so their
// releases are not paired with the new one.
void AppWindow::AttachGraphics(IGraphics* graphics) {
  mGraphics = graphics;
  mKeysDown.clear();
  if (mGraphics != nullptr) {
    mGraphics->SetScreenScale(ScaleFactor());
    gtk_widget_grab_focus(mArea);
  }
  if (mArea != nullptr)
    gtk_widget_queue_draw(mArea);
}

// Reports the menu bar's natural height, which is the space the window adds above the drawing
// area.
int AppWindow::FrameHeight() const {
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(mMenuBar, &minimum, &natural);
  return natural;
}

// Falls back from the window's monitor to the primary monitor, then to the monitor at the origin,
// and finally to the full root window.
GdkRectangle AppWindow::WorkArea() const {
  GdkDisplay* display = gtk_widget_get_display(mWindow);
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* w = gtk_widget_get_window(mWindow))
    monitor = gdk_display_get_monitor_at_window(display, w);
  if (monitor == nullptr)
    monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr)
    monitor = gdk_display_get_monitor_at_point(display, 0, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor != nullptr) {
    gdk_monitor_get_workarea(monitor, &area);
  } else {
    GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(mWindow));
    area.width = gdk_window_get_width(root);
    area.height = gdk_window_get_height(root);
  }
  return area;
}

int AppWindow::ScaleFactor() const { return mArea != nullptr ? gtk_widget_get_scale_factor(mArea) : 1; }

// A maximum below its minimum is raised to it; for example, min 400 with max 300 stores max 400.
void AppWindow::SetClientLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  mMinWidth = minWidth;
  mMinHeight = minHeight;
  mMaxWidth = std::max(minWidth, maxWidth);
  mMaxHeight = std::max(minHeight, maxHeight);
}

// Unlike ResizeClient, this does not clamp to the limits.
void AppWindow::PlaceClient(int x, int y, int width, int height) {
  SetClientSize(width, height);
  gtk_window_move(GTK_WINDOW(mWindow), x, y);
}

void AppWindow::ResizeClient(int width, int height) {
  SetClientSize(std::clamp(width, mMinWidth, mMaxWidth), std::clamp(height, mMinHeight, mMaxHeight));
}

// The window is not resizable, so it follows this size request.
void AppWindow::SetClientSize(int width, int height) {
  gtk_widget_set_size_request(mArea, width, height);
}

void AppWindow::Show() {
  gtk_widget_show(mWindow);
  gtk_widget_grab_focus(mArea);
}

// On X11 the server's current time is passed as the event time; on other backends GDK_CURRENT_TIME
// is passed.
void AppWindow::Present() {
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* w = gtk_widget_get_window(mWindow);
  if (w != nullptr && GDK_IS_X11_WINDOW(w))
    time = gdk_x11_get_server_time(w);
#endif
  gtk_window_present_with_time(GTK_WINDOW(mWindow), time);
}

gboolean AppWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  // The surface is kept current by the frame tick; a draw only copies the invalid part of it
  // (GTK has clipped cr to that). What the editor does not cover is black.
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  int covered = 0, coveredHeight = 0;
  if (w->mGraphics != nullptr) {
    covered = w->mGraphics->WindowWidth();
    coveredHeight = w->mGraphics->WindowHeight();
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Two black strips cover what the editor does not. For example, with an 800x500 area and a
  // 600x400 editor, one strip is x 600 to 800 at full height and the other is x 0 to 600, y 400 to
  // 500.
  cairo_rectangle(cr, covered, 0, std::max(width - covered, 0), height);
  cairo_rectangle(cr, 0, coveredHeight, std::min(covered, width), std::max(height - coveredHeight, 0));
  cairo_fill(cr);
  if (w->mGraphics == nullptr)
    return TRUE;
  // The surface is in device pixels; paint it one device pixel per device pixel, through the
  // pattern's matrix (changing the surface's own scale would count as drawing into it). It is
  // opaque, so it replaces what lies under it.
  cairo_surface_t* surface = w->mGraphics->GetSurface();
  double sx = 1.0, sy = 1.0;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  const double screen = w->mGraphics->GetScreenScale();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_matrix_t matrix;
  // The pattern matrix maps user space to surface pixels. With screen scale 2 and a surface device
  // scale of 1, user point 10 maps to surface pixel 20, which is device pixel 20 on a scale-2
  // window.
  cairo_matrix_init_scale(&matrix, screen / sx, screen / sy);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, 0, 0, std::min(covered, width), std::min(coveredHeight, height));
  cairo_fill(cr);
  return TRUE;
}

gboolean AppWindow::OnButtonPress(GtkWidget* widget, GdkEventButton* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  // Any press, even one the editor ignores, moves key focus to the drawing area.
  gtk_widget_grab_focus(widget);
  if (w->mGraphics == nullptr || !IsEditorButton(e->button))
    return FALSE;
  const IMouseMod mod = MouseMod(e->state, e->button);
  const float x = static_cast<float>(e->x), y = static_cast<float>(e->y);
  if (e->type == GDK_2BUTTON_PRESS) {
    w->mGraphics->OnMouseDblClick(x, y, mod);
  } else if (e->type == GDK_BUTTON_PRESS) {
    // The second press of a double click goes only to the double-click handler.
    if (GdkEvent* next = gdk_event_peek()) {
      const bool doubleQueued = next->type == GDK_2BUTTON_PRESS;
      gdk_event_free(next);
      if (doubleQueued)
        return TRUE;
    }
    w->mGraphics->OnMouseDown(x, y, mod);
  }
  // TRUE stops the event from propagating further.
  return TRUE;
}

gboolean AppWindow::OnButtonRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics == nullptr || !IsEditorButton(e->button))
    return FALSE;
  w->mGraphics->OnMouseUp(static_cast<float>(e->x), static_cast<float>(e->y), MouseMod(e->state, e->button));
  return TRUE;
}

gboolean AppWindow::OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics == nullptr)
    return FALSE;
  const IMouseMod mod = MouseMod(e->state, 0);
  const float x = static_cast<float>(e->x), y = static_cast<float>(e->y);
  if ((e->state & kEditorButtonMasks) != 0)
    w->mGraphics->OnMouseDrag(x, y, mod);
  else
    w->mGraphics->OnMouseOver(x, y, mod);
  return TRUE;
}

gboolean AppWindow::OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics == nullptr)
    return FALSE;
  // Only up and down steps produce a delta; other directions are consumed without a call.
  float delta = 0.f;
  if (e->direction == GDK_SCROLL_UP)
    delta = 1.f;
  else if (e->direction == GDK_SCROLL_DOWN)
    delta = -1.f;
  if (delta != 0.f)
    w->mGraphics->OnMouseWheel(static_cast<float>(e->x), static_cast<float>(e->y), MouseMod(e->state, 0), delta);
  return TRUE;
}

gboolean AppWindow::OnLeave(GtkWidget*, GdkEventCrossing*, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics != nullptr)
    w->mGraphics->OnMouseOut();
  return FALSE;
}

gboolean AppWindow::OnKeyPress(GtkWidget* widget, GdkEventKey* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics == nullptr)
    return FALSE;
  // Auto-repeat gives more presses for a held key; only the first counts.
  if (!w->mKeysDown.insert(e->hardware_keycode).second)
    return TRUE;
  float x = 0.f, y = 0.f;
  PointerPosition(widget, x, y);
  // The editor's answer decides whether GTK propagates the key further.
  return w->mGraphics->OnKeyDown(x, y, ToKeyPress(e));
}

gboolean AppWindow::OnKeyRelease(GtkWidget* widget, GdkEventKey* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  // Erased before the null check, so the set stays in step with the real keys even while no editor
  // is attached.
  w->mKeysDown.erase(e->hardware_keycode);
  if (w->mGraphics == nullptr)
    return FALSE;
  float x = 0.f, y = 0.f;
  PointerPosition(widget, x, y);
  return w->mGraphics->OnKeyUp(x, y, ToKeyPress(e));
}

gboolean AppWindow::OnGrabBroken(GtkWidget*, GdkEventGrabBroken* e, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  // The button's release will go elsewhere: end the press now.
  if (w->mGraphics != nullptr && !e->keyboard)
    w->mGraphics->OnMouseCaptureLost();
  return FALSE;
}

gboolean AppWindow::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  // Releases that happen elsewhere never arrive; forget which keys were down and end their notes.
  w->mKeysDown.clear();
  if (w->mGraphics != nullptr)
    w->mGraphics->OnFocusLost();
  return FALSE;
}

gboolean AppWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mCallbacks.onCloseRequest)
    w->mCallbacks.onCloseRequest();
  return TRUE; // the owner destroys the window in its own order
}

// Reports the drawing area's allocated size, not the window's.
void AppWindow::OnAllocate(GtkWidget*, GdkRectangle* a, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mCallbacks.onClientResized)
    w->mCallbacks.onClientResized(a->width, a->height);
}

void AppWindow::OnScaleChanged(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics != nullptr) {
    w->mGraphics->SetScreenScale(w->ScaleFactor());
    gtk_widget_queue_draw(w->mArea);
  }
}

// GDK frame time is in microseconds; dividing by 1000 gives milliseconds, so 2,000,000 becomes
// 2000.0. A false result from OnFrameTick means there is nothing to repaint.
gboolean AppWindow::OnTick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mGraphics == nullptr ||
      !w->mGraphics->OnFrameTick(static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1000.0))
    return G_SOURCE_CONTINUE;
  // Repaint only what changed: most frames redraw a control that looks the same.
  const std::vector<IRECT>& areas = w->mGraphics->GetUpdatedAreas();
  if (w->CanPaintDirectly()) {
    // Painted once this frame's layout is done (the drawing area must have its size).
    w->WatchFrameClock(clock);
    w->mToPaint.insert(w->mToPaint.end(), areas.begin(), areas.end());
  } else {
    w->QueueRepaint(areas);
  }
  return G_SOURCE_CONTINUE;
}

// Float rectangles are converted to ints by truncation before they are queued.
void AppWindow::QueueRepaint(const std::vector<IRECT>& areas) {
  for (const IRECT& r : areas)
    gtk_widget_queue_draw_area(mArea, static_cast<int>(r.L), static_cast<int>(r.T), static_cast<int>(r.W()),
                               static_cast<int>(r.H()));
}

// Connects at most once per clock; switching to a new clock disconnects the old one's handler
// first.
void AppWindow::WatchFrameClock(GdkFrameClock* clock) {
  if (clock == mFrameClock)
    return;
  if (mFrameClock != nullptr)
    g_signal_handler_disconnect(mFrameClock, mAfterPaintId);
  mFrameClock = clock;
  mAfterPaintId = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), this);
}

// Drawability is checked again because the window may have changed since the tick, in which case
// the areas fall back to queued GTK redraws.
void AppWindow::OnAfterPaint(GdkFrameClock*, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  if (w->mToPaint.empty())
    return;
  if (w->CanPaintDirectly())
    w->PaintDirectly(w->mToPaint);
  else
    w->QueueRepaint(w->mToPaint);
  w->mToPaint.clear();
}

bool AppWindow::CanPaintDirectly() const {
#ifdef GDK_WINDOWING_X11
  GdkWindow* area = gtk_widget_get_window(mArea);
  return area != nullptr && GDK_IS_X11_WINDOW(area) && gtk_widget_is_drawable(mArea);
#else
  return false;
#endif
}

// Adds up the positions of each GdkWindow from the area up to the toplevel to get the offset. For
// example, an area at 0,24 under a 24-pixel menu bar in a 400x300 toplevel at scale 2 gives an
// 800x600 surface with a device scale of 2 and a translation of 0,24. The surface is created once
// and then only resized. gtk_widget_draw runs the area's draw handler, OnDraw, into the clip, and
// the flush sends the result to the X server.
void AppWindow::PaintDirectly(const std::vector<IRECT>& areas) {
#ifdef GDK_WINDOWING_X11
  // The drawing area's place in the X window of its toplevel, in window pixels.
  GdkWindow* area = gtk_widget_get_window(mArea);
  GdkWindow* native = gdk_window_get_toplevel(area);
  int x = 0, y = 0;
  for (GdkWindow* child = area; child != native && child != nullptr; child = gdk_window_get_parent(child)) {
    int dx = 0, dy = 0;
    gdk_window_get_position(child, &dx, &dy);
    x += dx;
    y += dy;
  }
  const int scale = gdk_window_get_scale_factor(native);
  const int width = gdk_window_get_width(native) * scale, height = gdk_window_get_height(native) * scale;
  if (mWindowSurface == nullptr) {
    mWindowSurface = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native),
                                               gdk_x11_visual_get_xvisual(gdk_window_get_visual(native)), width, height);
  } else {
    cairo_xlib_surface_set_size(mWindowSurface, width, height);
  }
  cairo_surface_set_device_scale(mWindowSurface, scale, scale);
  cairo_t* cr = cairo_create(mWindowSurface);
  cairo_translate(cr, x, y);
  for (const IRECT& r : areas)
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
  cairo_clip(cr);
  gtk_widget_draw(mArea, cr);
  cairo_destroy(cr);
  cairo_surface_flush(mWindowSurface);
#else
  (void)areas;
#endif
}

void AppWindow::DropWindowSurface() {
  if (mWindowSurface == nullptr)
    return;
  cairo_surface_destroy(mWindowSurface);
  mWindowSurface = nullptr;
}

// Unrealising removes the X window and may remove the frame clock, so the cached surface and the
// clock handler must both go.
void AppWindow::OnWindowUnrealized(GtkWidget*, gpointer self) {
  auto* w = static_cast<AppWindow*>(self);
  w->DropWindowSurface();
  w->ForgetFrameClock();
}

// Areas still waiting for after-paint are discarded along with the clock.
void AppWindow::ForgetFrameClock() {
  if (mFrameClock != nullptr)
    g_signal_handler_disconnect(mFrameClock, mAfterPaintId);
  mFrameClock = nullptr;
  mAfterPaintId = 0;
  mToPaint.clear();
}

} // namespace kit
