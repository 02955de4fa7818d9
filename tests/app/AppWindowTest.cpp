// The GTK window shell on a private X server: input reaches the editor's dispatch the way the
// editor expects it, the menu accelerators act while the swallowed shortcuts do nothing, the
// window's size follows the editor only, and the preferences dialog re-opens audio only for
// audio changes.

#include "app/EditorSession.h"
#include "editor/EditorColors.h"
#include "editor/EditorFrame.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphics.h"
#include "kit/host/PreferencesDialog.h"
#include "kit/platform/AppWindow.h"
#include "kit/platform/GtkMenuPresenter.h"
#include "kit/platform/OpenModals.h"
#include "tests/app/HostFixtures.h"
#include "tests/app/ProcessHarness.h"
#include "tests/support/PluginRenderer.h"

#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// GTK's font configuration cache lives until exit; the leak checker must not count it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace orvelle::test {
namespace {

class NullDelegate final : public kit::IEditorDelegate {
public:
  int NParams() const override { return 0; }
  kit::IParam* GetParam(int) override { return nullptr; }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int, double) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendMidiMsgFromUI(const kit::IMidiMsg&) override {}
};

class RecordingControl final : public kit::IControl {
public:
  explicit RecordingControl(const kit::IRECT& r) : kit::IControl(r) {}
  void Draw(kit::IGraphics&) override {}
  void OnMouseDown(float x, float y, const kit::IMouseMod&) override {
    ++downs;
    lastX = x;
    lastY = y;
  }
  void OnMouseUp(float, float, const kit::IMouseMod&) override { ++ups; }
  void OnMouseDrag(float, float, float, float, const kit::IMouseMod&) override { ++drags; }
  void OnMouseDblClick(float, float, const kit::IMouseMod&) override { ++doubleClicks; }
  bool OnKeyDown(float, float, const kit::IKeyPress& key) override {
    keysDown.push_back(key.VK);
    return true;
  }
  bool OnKeyUp(float, float, const kit::IKeyPress& key) override {
    keysUp.push_back(key.VK);
    return true;
  }

  int downs = 0, ups = 0, drags = 0, doubleClicks = 0;
  float lastX = -1.f, lastY = -1.f;
  std::vector<int> keysDown, keysUp;
};

// Runs the main loop until done() or about two seconds have passed.
template <typename Done> bool Pump(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);
  return done();
}

void PumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until)
    g_main_context_iteration(nullptr, FALSE);
}

class AppWindowShell : public testing::Test {
protected:
  static void SetUpTestSuite() {
    sServer = new XServer();
    if (sServer->Ready()) {
      setenv("DISPLAY", sServer->Display().c_str(), 1);
      // The simulated events are core X events, which GDK's XInput2 path would not see.
      setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
      setenv("NO_AT_BRIDGE", "1", 1);
      sGtkReady = gtk_init_check(nullptr, nullptr);
    }
  }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(sGtkReady) << "no private X server for the window tests";
    graphics = std::make_unique<kit::IGraphics>(delegate, 900, 640);
    control = new RecordingControl({0.f, 0.f, 900.f, 640.f});
    graphics->AttachControl(control);
    kit::AppWindow::Callbacks callbacks;
    callbacks.onCommand = [this](int command) { commands.push_back(command); };
    window = std::make_unique<kit::AppWindow>(
      "OrvelleApp",
      std::vector<kit::MenuBarMenu>{{"_File", {{"_Preferences...", 1, GDK_KEY_comma, GDK_CONTROL_MASK}, {"_Quit", 2}}}},
      std::vector<kit::SwallowedKey>{{GDK_KEY_e, GDK_CONTROL_MASK}}, std::move(callbacks));
    window->AttachGraphics(graphics.get());
    window->PlaceClient(0, 0, 900, 640);
    window->Show();
    ASSERT_TRUE(Pump([&] { return gtk_widget_get_mapped(window->DrawingArea()); }));
    PumpFor(100);
  }

  void TearDown() override {
    window.reset();
    graphics.reset();
    PumpFor(20);
  }

  GdkWindow* Area() const { return gtk_widget_get_window(window->DrawingArea()); }
  void Click(int x, int y) {
    gdk_test_simulate_button(Area(), x, y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(Area(), x, y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
  }
  void Key(guint keyval, GdkModifierType mods, GdkEventType type) {
    gdk_test_simulate_key(Area(), 10, 10, keyval, mods, type);
  }

  static inline XServer* sServer = nullptr;
  static inline bool sGtkReady = false;
  NullDelegate delegate;
  std::unique_ptr<kit::IGraphics> graphics;
  RecordingControl* control = nullptr;
  std::unique_ptr<kit::AppWindow> window;
  std::vector<int> commands;
};

TEST_F(AppWindowShell, ClickReachesEditorAtWindowCoordinates) {
  Click(120, 200);
  ASSERT_TRUE(Pump([&] { return control->ups == 1; }));
  EXPECT_EQ(control->downs, 1);
  EXPECT_FLOAT_EQ(control->lastX, 120.f);
  EXPECT_FLOAT_EQ(control->lastY, 200.f);
  EXPECT_EQ(control->doubleClicks, 0);
}

// The colour the window shows at client pixel (x, y), read back from the X server.
kit::IColor WindowPixel(GdkWindow* area, int x, int y) {
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(area, x, y, 1, 1);
  if (!pixbuf) return {};
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  const kit::IColor color(255, p[0], p[1], p[2]);
  g_object_unref(pixbuf);
  return color;
}

TEST_F(AppWindowShell, TheModTabShowsTheModulationCardsInTheWindow) {
  PluginRenderer renderer;
  OrvellePlugin& plugin = renderer.Plugin();
  InstallEditorCallbacks(plugin);
  std::unique_ptr<kit::IGraphics> editor = OpenEditor(plugin);
  ASSERT_NE(editor, nullptr);
  window->AttachGraphics(editor.get());
  const int cardX = 150, cardY = 105;  // flat on the first modulation card
  EXPECT_TRUE(Pump([&] { return WindowPixel(Area(), 654, 37) == kEditorColors.accent; })) << "MAIN tab underlined";
  EXPECT_NE(WindowPixel(Area(), cardX, cardY), kEditorColors.slotCard);

  Click(814, 20);
  EXPECT_TRUE(Pump([&] { return plugin.mCurrentView == kViewMod; }));
  EXPECT_TRUE(Pump([&] { return WindowPixel(Area(), cardX, cardY) == kEditorColors.slotCard; }))
      << "the first card is painted";
  EXPECT_EQ(WindowPixel(Area(), 814, 37), kEditorColors.accent) << "MOD tab underlined";

  window->AttachGraphics(graphics.get());
  CloseEditor(plugin, editor);
}

TEST_F(AppWindowShell, DoubleClickSkipsTheSecondPress) {
  Click(300, 300);
  Click(300, 300);
  ASSERT_TRUE(Pump([&] { return control->doubleClicks == 1; }));
  PumpFor(50);
  EXPECT_EQ(control->downs, 1);
  EXPECT_EQ(control->doubleClicks, 1);
}

// Hands a widget an event the windowing system would send; the event is freed.
void Deliver(GtkWidget* widget, GdkEvent* e) {
  gtk_widget_event(widget, e);
  gdk_event_free(e);
}

// Pointer motion over the drawing area with the given buttons held.
GdkEvent* Motion(GdkWindow* area, double x, double y, guint state) {
  GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
  e->motion.window = GDK_WINDOW(g_object_ref(area));
  e->motion.send_event = TRUE;
  e->motion.x = x;
  e->motion.y = y;
  e->motion.state = state;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(area))));
  return e;
}

// A press of any of the three buttons acts, the middle one too: press, drag, release and
// the double click reach the editor as they do for the left button.
TEST_F(AppWindowShell, EveryButtonPressesDragsAndDoubleClicks) {
  struct Row {
    guint button;
    guint heldMask;
  };
  for (const Row& row : {Row{1, GDK_BUTTON1_MASK}, Row{2, GDK_BUTTON2_MASK}, Row{3, GDK_BUTTON3_MASK}}) {
    SCOPED_TRACE(row.button);
    control->downs = control->ups = control->drags = control->doubleClicks = 0;
    gdk_test_simulate_button(Area(), 50, 60, row.button, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
    ASSERT_TRUE(Pump([&] { return control->downs == 1; }));
    Deliver(window->DrawingArea(), Motion(Area(), 50, 80, row.heldMask));
    EXPECT_EQ(control->drags, 1);
    gdk_test_simulate_button(Area(), 50, 80, row.button, static_cast<GdkModifierType>(row.heldMask), GDK_BUTTON_RELEASE);
    ASSERT_TRUE(Pump([&] { return control->ups == 1; }));
    for (int i = 0; i < 2; ++i) {
      gdk_test_simulate_button(Area(), 300, 300, row.button, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
      gdk_test_simulate_button(Area(), 300, 300, row.button, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
    }
    ASSERT_TRUE(Pump([&] { return control->doubleClicks == 1; }));
    PumpFor(50);
    EXPECT_EQ(control->downs, 2);
    EXPECT_EQ(control->ups, 3);
  }
}

TEST_F(AppWindowShell, HeldKeyRepeatsAreIgnoredUntilRelease) {
  Key(GDK_KEY_a, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  Key(GDK_KEY_a, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  Key(GDK_KEY_a, static_cast<GdkModifierType>(0), GDK_KEY_RELEASE);
  Key(GDK_KEY_a, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  ASSERT_TRUE(Pump([&] { return control->keysDown.size() == 2; }));
  PumpFor(50);
  EXPECT_EQ(control->keysDown, (std::vector<int>{'A', 'A'}));
  EXPECT_EQ(control->keysUp, (std::vector<int>{'A'}));
}

TEST_F(AppWindowShell, ALostPointerGrabEndsThePress) {
  gdk_test_simulate_button(Area(), 50, 60, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
  ASSERT_TRUE(Pump([&] { return control->downs == 1; }));
  GdkEvent* broken = gdk_event_new(GDK_GRAB_BROKEN);
  broken->grab_broken.window = GDK_WINDOW(g_object_ref(Area()));
  broken->grab_broken.send_event = TRUE;
  broken->grab_broken.keyboard = FALSE;
  broken->grab_broken.implicit = TRUE;
  Deliver(window->DrawingArea(), broken);
  EXPECT_EQ(control->ups, 1);
  EXPECT_EQ(graphics->GetCapturedControl(), nullptr);
  // A release that still comes finds nothing held.
  gdk_test_simulate_button(Area(), 50, 60, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
  PumpFor(50);
  EXPECT_EQ(control->ups, 1);
}

TEST_F(AppWindowShell, LosingFocusEndsTheNotesOfHeldKeys) {
  control->Hide(true);  // keys pass the control and reach the note input
  std::vector<int> told;  // note numbers, negative for note-offs
  graphics->SetQwertyMidiKeyHandlerFunc([&](const kit::IMidiMsg& m) {
    told.push_back(m.StatusMsg() == kit::IMidiMsg::kNoteOn ? m.NoteNumber() : -m.NoteNumber());
  });
  Key(GDK_KEY_a, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  ASSERT_TRUE(Pump([&] { return told.size() == 1; }));
  GtkWidget* toplevel = GTK_WIDGET(window->Window());
  GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
  focus->focus_change.send_event = TRUE;
  focus->focus_change.in = FALSE;
  Deliver(toplevel, focus);
  EXPECT_EQ(told, (std::vector<int>{48, -48}));
  Key(GDK_KEY_a, static_cast<GdkModifierType>(0), GDK_KEY_RELEASE);  // a late release sends nothing
  PumpFor(50);
  EXPECT_EQ(told.size(), 2u);
}

// Reports itself dirty at every frame, as the header's tab bar does; a blinking one also
// changes colour at every drawing.
class FrameDirtyControl final : public kit::IControl {
public:
  FrameDirtyControl(const kit::IRECT& r, bool blinks) : kit::IControl(r), mBlinks(blinks) {}
  void Draw(kit::IGraphics& g) override {
    ++draws;
    const bool red = mBlinks && draws % 2 == 0;
    g.FillRect(red ? kit::IColor(255, 200, 0, 0) : kit::IColor(255, 0, 0, 200), GetRECT());
  }
  bool IsDirty() override { return true; }
  int draws = 0;

private:
  bool mBlinks;
};

// The clip of every repaint of the drawing area, i.e. the part of the window repainted.
struct RepaintLog {
  GtkWidget* area;
  std::vector<GdkRectangle> clips;
};

gboolean RecordRepaint(GSignalInvocationHint*, guint n, const GValue* params, gpointer data) {
  auto* log = static_cast<RepaintLog*>(data);
  GdkRectangle clip;
  if (n >= 2 && g_value_get_object(&params[0]) == log->area &&
      gdk_cairo_get_clip_rectangle(static_cast<cairo_t*>(g_value_get_boxed(&params[1])), &clip))
    log->clips.push_back(clip);
  return TRUE; // stay installed
}

TEST_F(AppWindowShell, OnlyWhatChangedIsRepainted) {
  auto* blinking = new FrameDirtyControl({100.f, 100.f, 140.f, 120.f}, true);
  auto* steady = new FrameDirtyControl({300.f, 300.f, 400.f, 340.f}, false);
  graphics->AttachControl(blinking);
  graphics->AttachControl(steady);
  PumpFor(100); // their first drawing shows them
  RepaintLog log{window->DrawingArea(), {}};
  const guint drawSignal = g_signal_lookup("draw", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(drawSignal, 0, RecordRepaint, &log, nullptr);
  const int steadyDraws = steady->draws;
  PumpFor(300);
  g_signal_remove_emission_hook(drawSignal, hook);
  EXPECT_GT(steady->draws - steadyDraws, 5) << "both are redrawn at every frame";
  ASSERT_FALSE(log.clips.empty()) << "the blinking control is repainted";
  for (const GdkRectangle& c : log.clips) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " " << c.width << " x " << c.height);
    EXPECT_GE(c.x, 100);
    EXPECT_GE(c.y, 100);
    EXPECT_LE(c.x + c.width, 140);
    EXPECT_LE(c.y + c.height, 120);
  }
}

TEST_F(AppWindowShell, TheWindowShowsTheEditorsPictureAsItChanges) {
  auto* blinking = new FrameDirtyControl({100.f, 100.f, 140.f, 120.f}, true);
  graphics->AttachControl(blinking);
  // What the X server holds for the window, asked of it directly (GDK's own reading may answer
  // from a copy of an earlier one).
  GdkWindow* top = gdk_window_get_toplevel(Area());
  int ax = 0, ay = 0;
  gtk_widget_translate_coordinates(window->DrawingArea(), GTK_WIDGET(window->Window()), 0, 0, &ax, &ay);
  // Between frames the window must show what the editor drew last: sample it after several.
  for (int n = 0; n < 3; ++n) {
    PumpFor(60);
    for (const auto& [x, y] : {std::pair{120, 110}, std::pair{101, 101}, std::pair{139, 119}, std::pair{300, 300}}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      XImage* shown = XGetImage(GDK_WINDOW_XDISPLAY(top), GDK_WINDOW_XID(top), ax + x, ay + y, 1, 1, AllPlanes, ZPixmap);
      ASSERT_NE(shown, nullptr);
      const unsigned long pixel = XGetPixel(shown, 0, 0);
      XDestroyImage(shown);
      uint32_t argb = 0;
      std::memcpy(&argb, cairo_image_surface_get_data(graphics->GetSurface()) +
                           y * cairo_image_surface_get_stride(graphics->GetSurface()) + x * 4, 4);
      EXPECT_EQ(pixel & 0xFFFFFF, argb & 0xFFFFFF);
    }
  }
}

TEST_F(AppWindowShell, AcceleratorRunsItsCommandAndSwallowedShortcutDoesNothing) {
  Key(GDK_KEY_e, GDK_CONTROL_MASK, GDK_KEY_PRESS);
  Key(GDK_KEY_e, GDK_CONTROL_MASK, GDK_KEY_RELEASE);
  Key(GDK_KEY_comma, GDK_CONTROL_MASK, GDK_KEY_PRESS);
  Key(GDK_KEY_comma, GDK_CONTROL_MASK, GDK_KEY_RELEASE);
  ASSERT_TRUE(Pump([&] { return !commands.empty(); }));
  PumpFor(50);
  EXPECT_EQ(commands, std::vector<int>{1});
  for (int vk : control->keysDown)
    EXPECT_NE(vk, 'E');
}

// What a user does with the open menu, done from a timer while the presenter's loop runs.
struct MenuAction {
  GtkWidget* anchor;
  int submenuOf; // -1: choose item `item` of the top menu; else of the submenu behind that item
  int item;      // -1: dismiss
};

gboolean ActOnMenu(gpointer data) {
  auto* a = static_cast<MenuAction*>(data);
  GList* menus = gtk_menu_get_for_attach_widget(a->anchor);
  // On a loaded machine the menu may be attached before it is mapped and holds its grab;
  // acting earlier would be ignored by GTK and leave the menu open.
  if (menus == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(menus->data)))
    return G_SOURCE_CONTINUE;
  GtkMenuShell* top = GTK_MENU_SHELL(menus->data);
  if (a->item < 0) {
    gtk_menu_shell_cancel(top);
    return G_SOURCE_REMOVE;
  }
  GtkMenuShell* shell = top;
  GList* children = gtk_container_get_children(GTK_CONTAINER(top));
  if (a->submenuOf >= 0) {
    shell = GTK_MENU_SHELL(gtk_menu_item_get_submenu(GTK_MENU_ITEM(g_list_nth_data(children, a->submenuOf))));
    g_list_free(children);
    children = gtk_container_get_children(GTK_CONTAINER(shell));
  }
  // A click on an item closes the whole menu first, then activates the item.
  gtk_menu_shell_deactivate(top);
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(children, a->item)));
  g_list_free(children);
  return G_SOURCE_REMOVE;
}

TEST_F(AppWindowShell, PopupMenuReturnsTheChoiceWhenItCloses) {
  struct Row {
    const char* label;
    int submenuOf, item;
    bool chosen;
    bool inSubmenu;
    int expectedIndex;
  };
  const Row rows[] = {
    {"top-level item", -1, 1, true, false, 1},
    {"item in a submenu", 2, 0, true, true, 0},
    {"dismissed", -1, -1, false, false, -1},
    {"entry that opens a submenu", -1, 2, false, false, -1},
    {"item after that", -1, 0, true, false, 0},
  };
  kit::GtkMenuPresenter presenter(window->DrawingArea());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    kit::IPopupMenu menu;
    menu.AddItem("One");
    menu.AddItem("Two", -1, true);
    auto sub = std::make_unique<kit::IPopupMenu>();
    sub->AddItem("Deep");
    kit::IPopupMenu& submenu = menu.AddSubmenu("More", std::move(sub));
    MenuAction action{window->DrawingArea(), row.submenuOf, row.item};
    g_timeout_add(50, ActOnMenu, &action);
    kit::IPopupMenu* result = presenter.Present(menu, {100.f, 100.f, 160.f, 120.f});
    EXPECT_EQ(result != nullptr, row.chosen);
    if (result != nullptr) {
      EXPECT_EQ(result, row.inSubmenu ? &submenu : &menu);
      EXPECT_EQ(result->GetChosenItemIdx(), row.expectedIndex);
    }
    PumpFor(20);
  }
}

TEST_F(AppWindowShell, WindowIsNotResizableAndFollowsTheEditorWithinLimits) {
  EXPECT_FALSE(gtk_window_get_resizable(window->Window()));
  window->SetClientLimits(600, 400, 1200, 900);
  struct Row {
    int width, height;
    int expectedWidth, expectedHeight;
  };
  const Row rows[] = {{700, 500, 700, 500}, {1000, 800, 1000, 800}, {300, 2000, 600, 900}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
    window->ResizeClient(row.width, row.height);
    GtkWidget* area = window->DrawingArea();
    const bool followed = Pump([&] {
      return gtk_widget_get_allocated_width(area) == row.expectedWidth &&
             gtk_widget_get_allocated_height(area) == row.expectedHeight;
    });
    EXPECT_TRUE(followed) << gtk_widget_get_allocated_width(area) << " x " << gtk_widget_get_allocated_height(area);
    int windowWidth = 0, windowHeight = 0;
    gtk_window_get_size(window->Window(), &windowWidth, &windowHeight);
    EXPECT_EQ(windowWidth, row.expectedWidth);
    EXPECT_EQ(windowHeight, row.expectedHeight + window->FrameHeight());
  }
}

// What a quit asks of the modals that run their own loops: each ends with nothing chosen.
struct ModalEnder {
  GtkWidget* anchor;
  bool ended = false;
};

gboolean EndModalsOnceShown(gpointer data) {
  auto* ender = static_cast<ModalEnder*>(data);
  GList* menus = gtk_menu_get_for_attach_widget(ender->anchor);
  GList* windows = gtk_window_list_toplevels();
  bool shown = menus != nullptr && gtk_widget_get_mapped(GTK_WIDGET(menus->data));
  for (GList* w = windows; w != nullptr; w = w->next)
    shown = shown || (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)));
  g_list_free(windows);
  if (!shown)
    return G_SOURCE_CONTINUE;
  kit::EndOpenModals();
  ender->ended = true;
  return G_SOURCE_REMOVE;
}

TEST_F(AppWindowShell, EndingOpenModalsEndsPopupMenusAndDialogs) {
  GtkWidget* area = window->DrawingArea();
  {
    SCOPED_TRACE("pop-up menu");
    kit::GtkMenuPresenter presenter(area);
    kit::IPopupMenu menu;
    menu.AddItem("One");
    ModalEnder ender{area};
    const guint timer = g_timeout_add(20, EndModalsOnceShown, &ender);
    EXPECT_EQ(presenter.Present(menu, {100.f, 100.f, 160.f, 120.f}), nullptr);
    if (!ender.ended)
      g_source_remove(timer);
    ASSERT_TRUE(ender.ended);
    PumpFor(20);
  }
  {
    SCOPED_TRACE("dialog");
    GtkWidget* dialog = gtk_message_dialog_new(window->Window(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "x");
    ModalEnder ender{area};
    g_timeout_add(20, EndModalsOnceShown, &ender);
    EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(dialog)), GTK_RESPONSE_CANCEL);
    gtk_widget_destroy(dialog);
  }
}

// A host without a running stream (no usable device): what the dialog re-opens is counted.
class CountingPreferencesHost final : public kit::IPreferencesHost {
public:
  kit::HostSettings& CurrentSettings() override { return current; }
  const kit::HostSettings& ActiveSettings() const override { return active; }
  const kit::AudioDeviceList& AudioDevices() const override { return devices; }
  const std::vector<std::string>& MidiInputPorts() const override { return midiIns; }
  const std::vector<std::string>& MidiOutputPorts() const override { return midiOuts; }
  bool ReprobeDriver() override {
    ++reprobes;
    return false;
  }
  void RefreshDeviceLists() override { ++refreshes; }
  bool AudioRunning() override { return false; }
  bool ApplyAudio() override {
    ++audioOpens;
    return false;
  }
  void ApplyMidi() override { ++midiOpens; }
  bool IoDisabled() const override { return false; }

  kit::HostSettings current, active;
  kit::AudioDeviceList devices;
  std::vector<std::string> midiIns{"In A"}, midiOuts{"Out B"};
  int reprobes = 0, audioOpens = 0, midiOpens = 0, refreshes = 0;
};

// The first combo box below root whose list offers text, with the entry's index; null if none.
GtkComboBox* ComboOffering(GtkWidget* root, const char* text, int& index) {
  if (GTK_IS_COMBO_BOX_TEXT(root)) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(root));
    GtkTreeIter iter;
    for (int i = 0; gtk_tree_model_iter_nth_child(model, &iter, nullptr, i); ++i) {
      gchar* entry = nullptr;
      gtk_tree_model_get(model, &iter, 0, &entry, -1);
      const bool match = entry != nullptr && std::strcmp(entry, text) == 0;
      g_free(entry);
      if (match) {
        index = i;
        return GTK_COMBO_BOX(root);
      }
    }
    return nullptr;
  }
  if (!GTK_IS_CONTAINER(root))
    return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkComboBox* found = nullptr;
  for (GList* c = children; c != nullptr && found == nullptr; c = c->next)
    found = ComboOffering(GTK_WIDGET(c->data), text, index);
  g_list_free(children);
  return found;
}

// Makes the first combo box below root that offers text its active choice.
bool Choose(GtkWidget* root, const char* text) {
  int index = -1;
  GtkComboBox* combo = ComboOffering(root, text, index);
  if (combo != nullptr)
    gtk_combo_box_set_active(combo, index);
  return combo != nullptr;
}

bool Offers(GtkWidget* root, const char* text) {
  int index = -1;
  return ComboOffering(root, text, index) != nullptr;
}

// The preferences dialog that is open, or null.
GtkWidget* OpenDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w != nullptr && found == nullptr; w = w->next) {
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  }
  g_list_free(windows);
  return found;
}

struct DialogAction {
  const char* choice; // null: change nothing
  int response;
  // Looks at the open dialog first (what its lists offer, say).
  std::function<void(GtkWidget* dialog)> look = nullptr;
  bool done = false;
};

gboolean ActOnDialog(gpointer data) {
  auto* a = static_cast<DialogAction*>(data);
  GtkWidget* dialog = OpenDialog();
  if (dialog == nullptr)
    return G_SOURCE_CONTINUE;
  if (a->look)
    a->look(dialog);
  if (a->choice != nullptr)
    Choose(dialog, a->choice);
  gtk_dialog_response(GTK_DIALOG(dialog), a->response);
  a->done = true;
  return G_SOURCE_REMOVE;
}

TEST_F(AppWindowShell, PreferencesReopenAudioOnlyForAudioChanges) {
  struct Row {
    const char* label;
    const char* choice;
    int response;
    bool reopens;
  };
  const Row rows[] = {
    {"OK, nothing changed", nullptr, GTK_RESPONSE_OK, false},
    {"Cancel, nothing changed", nullptr, GTK_RESPONSE_CANCEL, false},
    {"OK, MIDI input changed", "In A", GTK_RESPONSE_OK, false},
    {"OK, buffer size changed", "1024", GTK_RESPONSE_OK, true},
    {"Cancel, buffer size changed", "1024", GTK_RESPONSE_CANCEL, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    CountingPreferencesHost host;
    // The settings name a card this machine lacks, so no stream runs with them.
    host.current.audioOutputDevice = "Missing Card";
    DialogAction action{row.choice, row.response};
    const guint timer = g_timeout_add(20, ActOnDialog, &action);
    const bool ok = kit::RunPreferencesDialog(window->Window(), host);
    if (!action.done)
      g_source_remove(timer);
    ASSERT_TRUE(action.done);
    EXPECT_EQ(ok, row.response == GTK_RESPONSE_OK);
    EXPECT_EQ(host.audioOpens, row.reopens ? 1 : 0);
    EXPECT_EQ(host.reprobes, row.reopens ? 1 : 0);
    EXPECT_GE(host.midiOpens, 1);
    if (row.choice != nullptr && std::strcmp(row.choice, "In A") == 0) {
      EXPECT_EQ(host.current.midiInputPort, "In A");
    }
    if (row.response == GTK_RESPONSE_CANCEL) {
      EXPECT_EQ(host.current.bufferSize, kit::kDefaultBufferSize);
    }
    PumpFor(20);
  }
}

// A server started after the program and a MIDI client that appeared since: the dialog's lists
// offer them when it opens and after a driver switch, and OK connects the stream that could not
// run before without showing the error again.
TEST_F(AppWindowShell, PreferencesReadTheListsAfreshAndOkConnects) {
  FakeHostRig rig("");
  rig.script = [](kit::FakeAudioDriver& d) {
    d.devices.clear();
    d.defaultInput.reset();
    d.defaultOutput.reset();
  };
  rig.host->Initialise();
  EXPECT_FALSE(rig.host->ApplyAudioDevices());
  ASSERT_EQ(rig.messages.size(), 1u);

  // The server comes up: the driver the host holds now reports its devices.
  rig.driver->devices = TwoCards();
  rig.driver->defaultInput = rig.driver->defaultOutput = 0;
  rig.script = nullptr;
  rig.midiIn->ports.push_back("Late Keys");
  const auto run = [&](std::function<void(GtkWidget*)> look) {
    DialogAction check{nullptr, GTK_RESPONSE_OK, std::move(look)};
    const guint timer = g_timeout_add(20, ActOnDialog, &check);
    EXPECT_TRUE(kit::RunPreferencesDialog(window->Window(), *rig.host));
    if (!check.done)
      g_source_remove(timer);
    EXPECT_TRUE(check.done);
    PumpFor(20);
  };
  {
    SCOPED_TRACE("opened, nothing changed, OK");
    run([](GtkWidget* dialog) {
      EXPECT_TRUE(Offers(dialog, "Card A"));
      EXPECT_TRUE(Offers(dialog, "Late Keys"));
    });
    EXPECT_TRUE(rig.driver->started);
    EXPECT_EQ(rig.messages.size(), 1u);
  }
  {
    SCOPED_TRACE("driver switched");
    run([&](GtkWidget* dialog) {
      rig.midiIn->ports.push_back("Later Keys");
      EXPECT_FALSE(Offers(dialog, "Later Keys"));
      ASSERT_TRUE(Choose(dialog, "JACK"));
      EXPECT_TRUE(Offers(dialog, "Later Keys"));
    });
    EXPECT_EQ(rig.driverType, static_cast<uint32_t>(kit::kDriverJack));
    EXPECT_TRUE(rig.driver->started);
    EXPECT_EQ(rig.messages.size(), 1u);
  }
}

// Over a real (dummy) JACK server: a MIDI client started after the host is offered in the
// dialog's MIDI input list the next time the dialog opens.
TEST_F(AppWindowShell, PreferencesOfferAJackMidiClientStartedAfterTheHost) {
  JackServer server;
  if (!server.Ready())
    GTEST_SKIP() << "jackd cannot start here";
  setenv("JACK_DEFAULT_SERVER", server.Name().c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  {
    const std::string folder = FreshFolder("jack-ports");
    kit::HostSettings settings;
    settings.driverType = kit::kDriverJack;
    settings.audioOutputDevice = "system";
    settings.sampleRate = 48000;
    ASSERT_TRUE(kit::SaveHostSettings(folder + "/settings.ini", settings));
    AppHost::Backends backends = AppHost::SystemBackends();
    std::vector<std::string> messages;
    backends.showMessage = [&](const std::string& text, const std::string&) { messages.push_back(text); };
    AppHost host(std::make_unique<ProbePlugin>(), std::move(backends), folder + "/settings.ini");
    host.Initialise();
    ASSERT_TRUE(host.ApplyAudioDevices());
    constexpr char kLatePort[] = "probe:notes";
    ASSERT_EQ(std::count(host.MidiInputPorts().begin(), host.MidiInputPorts().end(), kLatePort), 0);

    AppProcess late({JackProbePath(), folder + "/unused.wav", "60", "none:l", "none:r"},
                    {server.Env(), "JACK_NO_START_SERVER=1"});
    // The client registers its port a moment after it starts.
    bool offered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!offered && std::chrono::steady_clock::now() < deadline) {
      DialogAction check{nullptr, GTK_RESPONSE_OK, [&](GtkWidget* dialog) { offered = Offers(dialog, kLatePort); }};
      const guint timer = g_timeout_add(20, ActOnDialog, &check);
      kit::RunPreferencesDialog(window->Window(), host);
      if (!check.done)
        g_source_remove(timer);
      ASSERT_TRUE(check.done);
    }
    EXPECT_TRUE(offered);
    EXPECT_TRUE(host.AudioRunning());
    EXPECT_TRUE(messages.empty());
  }
  unsetenv("JACK_DEFAULT_SERVER");
  unsetenv("JACK_NO_START_SERVER");
}

} // namespace
} // namespace orvelle::test
