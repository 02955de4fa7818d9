#pragma once
// The main window: the editor in a GTK window titled "OrvelleApp" with the File and Help menus,
// placed on the nearest monitor's work area, the screenshot timer, and the shutdown order
// (editor closed, window destroyed, then the owner deletes the host). UI thread only.

#include "app/AppHost.h"
#include "kit/platform/AppWindow.h"
#include "kit/platform/GtkMenuPresenter.h"

#include <functional>
#include <memory>

namespace orvelle {

enum EMenuCommand : int {
  kCmdAbout = 40005,
  kCmdPreferences = 40006,
  kCmdQuit = 40007,
  kCmdReadManual = 40008,
};

inline constexpr unsigned int kScreenshotDelayMs = 500;
// While a modal runs its own loop the close waits for it, asking again this often.
inline constexpr unsigned int kCloseRetryMs = 50;
// Exit code of a screenshot run that wrote no file.
inline constexpr int kExitScreenshotFailed = 2;

class MainWindow {
public:
  // onClosed runs after the window is gone, with the exit code; the owner then deletes the host.
  MainWindow(AppHost& host, std::function<void(int exitCode)> onClosed);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Opens the editor, places and shows the window, and starts the screenshot timer when asked.
  void Open();
  // Closes the editor and destroys the window (from the main loop, right after the caller
  // returns; an open modal dialog or pop-up menu is ended first), then calls onClosed. A run
  // closed before its screenshot was taken ends with kExitScreenshotFailed.
  void Close(int exitCode = 0);
  void Present();
  GtkWindow* Window() const;

private:
  void OnCommand(int command);
  static gboolean OnScreenshotTimer(gpointer self);
  static gboolean OnCloseSource(gpointer self);
  void CloseNow();

  AppHost& mHost;
  std::function<void(int)> mOnClosed;
  std::unique_ptr<kit::AppWindow> mWindow;
  std::unique_ptr<kit::GtkMenuPresenter> mMenuPresenter;
  std::unique_ptr<kit::IGraphics> mGraphics;
  guint mScreenshotTimer = 0;
  guint mCloseSource = 0;
  int mExitCode = 0;
};

} // namespace orvelle
