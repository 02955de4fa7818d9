/*
 * Runs the main window. Open builds the window and its menus, opens the plug-in's editor in it and
 * places it on the work area; OnCommand answers the menu items. Closing takes two steps: Close
 * records the exit code and schedules an idle callback, which waits out any nested modal loop
 * before CloseNow detaches the editor, destroys the window and reports the exit code through
 * onClosed. A screenshot run arms a timer that writes the picture and then closes with an exit
 * code saying whether it was written.
 */
#include "app/MainWindow.h"

#include "app/AboutText.h"
#include "app/EditorSession.h"
#include "app/WindowCapture.h"
#include "app/WindowPlacement.h"
#include "kit/host/PreferencesDialog.h"
#include "kit/platform/MessageBox.h"
#include "kit/platform/OpenModals.h"
#include "kit/platform/OpenUrl.h"

#include <gdk/gdkkeysyms.h>

namespace orvelle {
namespace {

std::vector<kit::MenuBarMenu> MainMenus() {
  return {
    {"_File", {{"_Preferences...", kCmdPreferences, GDK_KEY_comma, GDK_CONTROL_MASK}, {"_Quit", kCmdQuit}}},
    {"_Help", {{"_About", kCmdAbout}, {"_Read Manual", kCmdReadManual}}},
  };
}

// The editing shortcuts of development builds: taken by the window and ignored.
std::vector<kit::SwallowedKey> IgnoredShortcuts() {
  return {{GDK_KEY_e, GDK_CONTROL_MASK}, {GDK_KEY_b, GDK_CONTROL_MASK}, {GDK_KEY_d, GDK_CONTROL_MASK},
          {GDK_KEY_f, GDK_CONTROL_MASK}};
}

} // namespace

MainWindow::MainWindow(AppHost& host, std::function<void(int)> onClosed)
  : mHost(host), mOnClosed(std::move(onClosed)) {}

MainWindow::~MainWindow() {
  // Pending sources are removed, so that no callback reaches a destroyed window object.
  if (mScreenshotTimer != 0)
    g_source_remove(mScreenshotTimer);
  if (mCloseSource != 0)
    g_source_remove(mCloseSource);
  if (mGraphics)
    CloseEditor(mHost.Plugin(), mGraphics);
}

GtkWindow* MainWindow::Window() const { return mWindow ? mWindow->Window() : nullptr; }

void MainWindow::Open() {
  kit::AppWindow::Callbacks callbacks;
  callbacks.onCommand = [this](int command) { OnCommand(command); };
  callbacks.onCloseRequest = [this] { Close(); };
  callbacks.onClientResized = [this](int width, int height) {
    mHost.Plugin().FitEditorToParentWindow(width, height);
  };
  mWindow = std::make_unique<kit::AppWindow>("OrvelleApp", MainMenus(), IgnoredShortcuts(), std::move(callbacks));

  kit::IPlugAPP& plugin = mHost.Plugin();
  const kit::PluginConfig& config = plugin.Config();
  mGraphics = OpenEditor(plugin);
  // The configured size applies when no editor opened; otherwise the editor's own size is used.
  int clientWidth = config.editorWidth;
  int clientHeight = config.editorHeight;
  if (mGraphics) {
    mMenuPresenter = std::make_unique<kit::GtkMenuPresenter>(mWindow->DrawingArea());
    mGraphics->SetPopupMenuPresenter(mMenuPresenter.get());
    mGraphics->SetOpenURLFunc(kit::OpenUrl);
    mGraphics->SetWindowResizeFunc([this](int w, int h) { mWindow->ResizeClient(w, h); });
    clientWidth = mGraphics->WindowWidth();
    clientHeight = mGraphics->WindowHeight();
    mWindow->AttachGraphics(mGraphics.get());
  }

  mWindow->SetClientLimits(config.minWidth, config.minHeight, config.maxWidth, config.maxHeight);
  gtk_widget_realize(GTK_WIDGET(mWindow->Window()));
  const GdkRectangle area = mWindow->WorkArea();
  const WindowRect work{area.x, area.y, area.width, area.height};
  const int frame = mWindow->FrameHeight();
  // The frame height is added for placement and taken off the client again: a client 600 high with
  // a 30-pixel frame is placed as 630, and the client gets 600.
  const WindowRect placed = PlaceOnWorkArea(work, clientWidth, clientHeight + frame);
  mWindow->PlaceClient(placed.x, placed.y, placed.width, placed.height - frame);
  mWindow->Show();

  if (!mHost.mScreenshotPath.empty())
    mScreenshotTimer = g_timeout_add(kScreenshotDelayMs, &MainWindow::OnScreenshotTimer, this);
}

void MainWindow::Close(int exitCode) {
  // A second request while one is pending is ignored and keeps the first exit code.
  if (!mWindow || mCloseSource != 0)
    return;
  mExitCode = exitCode;
  // Menu items, the close button and timers ask from inside the window's own handlers: the
  // window goes once they have returned.
  mCloseSource = g_idle_add(&MainWindow::OnCloseSource, this);
}

gboolean MainWindow::OnCloseSource(gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  // A modal dialog or pop-up menu in a nested loop still uses the window and the host: end it
  // and come back once its loop has returned.
  if (g_main_depth() > 1) {
    kit::EndOpenModals();
    // Retries every kCloseRetryMs until no nested loop is left.
    w->mCloseSource = g_timeout_add(kCloseRetryMs, &MainWindow::OnCloseSource, w);
    return G_SOURCE_REMOVE;
  }
  // Cleared first, so that the destructor does not remove a source that has already finished.
  w->mCloseSource = 0;
  w->CloseNow();
  return G_SOURCE_REMOVE;
}

void MainWindow::CloseNow() {
  if (mScreenshotTimer != 0) {
    // Closed before the picture was taken: an unattended run must see that none was written.
    g_source_remove(mScreenshotTimer);
    mScreenshotTimer = 0;
    mExitCode = kExitScreenshotFailed;
    ReportScreenshotFailure(mHost.mScreenshotPath, "the window was closed before the picture was taken");
  }
  // The window lets go of the graphics before the editor destroys them.
  mWindow->AttachGraphics(nullptr);
  if (mGraphics)
    CloseEditor(mHost.Plugin(), mGraphics);
  mMenuPresenter.reset();
  mWindow.reset();
  // Reported last, once the window is gone.
  if (mOnClosed)
    mOnClosed(mExitCode);
}

void MainWindow::Present() {
  if (mWindow)
    mWindow->Present();
}

gboolean MainWindow::OnScreenshotTimer(gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  // Cleared before closing, so that CloseNow does not report a failure.
  w->mScreenshotTimer = 0;
  const bool written = WriteScreenshot(w->mGraphics.get(), w->mHost.mScreenshotPath);
  // An unattended run must be able to tell that no picture was written.
  w->Close(written ? 0 : kExitScreenshotFailed);
  return G_SOURCE_REMOVE;
}

void MainWindow::OnCommand(int command) {
  switch (command) {
  case kCmdAbout:
    // __DATE__ gives the compiler's "Mmm dd yyyy" form, which AboutText expects.
    kit::ShowMessageBox(Window(), AboutText(mHost.Plugin().Config(), __DATE__), "Orvelle");
    break;
  case kCmdReadManual:
    kit::ShowMessageBox(Window(), "See the manual", "Orvelle");
    break;
  case kCmdPreferences:
    // Saved only when the dialog returns true.
    if (kit::RunPreferencesDialog(Window(), mHost))
      mHost.SaveSettings();
    break;
  case kCmdQuit:
    Close();
    break;
  default:
    break;
  }
}

} // namespace orvelle
