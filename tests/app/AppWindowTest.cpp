// The GTK window shell on a private X server: input reaches the editor's dispatch the way the
// editor expects it, and the menu accelerators act while the swallowed shortcuts do nothing.

#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphics.h"
#include "kit/platform/AppWindow.h"
#include "kit/platform/GtkMenuPresenter.h"
#include "tests/app/ProcessHarness.h"

#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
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
  void OnMouseDblClick(float, float, const kit::IMouseMod&) override { ++doubleClicks; }
  bool OnKeyDown(float, float, const kit::IKeyPress& key) override {
    keysDown.push_back(key.VK);
    return true;
  }
  bool OnKeyUp(float, float, const kit::IKeyPress& key) override {
    keysUp.push_back(key.VK);
    return true;
  }

  int downs = 0, ups = 0, doubleClicks = 0;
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

TEST_F(AppWindowShell, DoubleClickSkipsTheSecondPress) {
  Click(300, 300);
  Click(300, 300);
  ASSERT_TRUE(Pump([&] { return control->doubleClicks == 1; }));
  PumpFor(50);
  EXPECT_EQ(control->downs, 1);
  EXPECT_EQ(control->doubleClicks, 1);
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

} // namespace
} // namespace orvelle::test
