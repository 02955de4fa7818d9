// The application's entry: options, the single-instance rule, the host with audio running before
// any window exists, then the main window (or, without a display, a headless run) until quit.

#include "app/AppHost.h"
#include "app/CommandLine.h"
#include "app/EditorSession.h"
#include "app/MainWindow.h"
#include "app/WindowCapture.h"
#include "core/OrvellePlugin.h"
#include "editor/EditorFrame.h"
#include "kit/host/HostSettings.h"
#include "kit/platform/GlibUITimer.h"
#include "kit/platform/GtkSession.h"
#include "kit/platform/MessageBox.h"
#include "kit/platform/OpenModals.h"
#include "kit/platform/SingleInstance.h"

#include <glib-unix.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

namespace {

using namespace orvelle;

struct Session {
  GMainLoop* loop = nullptr;
  std::unique_ptr<AppHost> host;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<kit::SingleInstance> instance;
  int exitCode = 0;
  // A quit asked for before the window exists (a start-up message box is open, say).
  bool quitRequested = false;
};

gboolean OnQuitSignal(gpointer data) {
  auto* s = static_cast<Session*>(data);
  if (s->window) {
    s->window->Close();
  } else {
    s->quitRequested = true;
    kit::EndOpenModals();
    g_main_loop_quit(s->loop);
  }
  return G_SOURCE_CONTINUE;
}

gboolean OnPresentRequest(gint, GIOCondition, gpointer data) {
  auto* s = static_cast<Session*>(data);
  if (s->instance->TakePresentRequests() && s->window)
    s->window->Present();
  return G_SOURCE_CONTINUE;
}

// Without a display the editor is drawn off screen: the picture is the same as the window's.
int HeadlessScreenshot(AppHost& host) {
  std::unique_ptr<kit::IGraphics> graphics = OpenEditor(host.Plugin());
  const bool written = WriteScreenshot(graphics.get(), host.mScreenshotPath);
  CloseEditor(host.Plugin(), graphics);
  return written ? 0 : kExitScreenshotFailed;
}

int Run(int argc, char** argv) {
  const CommandLineOptions options = ParseCommandLine(argc, argv);
  const bool display = kit::InitDisplay(argc, argv);

  Session s;
  // An unattended screenshot run stands outside the single-instance rule: it always takes its
  // own picture instead of raising a running instance.
  if (options.screenshotPath.empty()) {
    s.instance = std::make_unique<kit::SingleInstance>("orvelle");
    const kit::SingleInstance::EResult result = s.instance->Acquire();
    if (!s.instance->Problem().empty())
      std::cerr << s.instance->Problem() << "\n";
    if (result == kit::SingleInstance::EResult::kHandedOver)
      return 0;
  }

  // Termination asked for during start-up is handled, as an orderly quit, once a loop runs: the
  // main loop, or a start-up message box's own.
  s.loop = g_main_loop_new(nullptr, FALSE);
  const guint sigint = g_unix_signal_add(SIGINT, OnQuitSignal, &s);
  const guint sigterm = g_unix_signal_add(SIGTERM, OnQuitSignal, &s);

  kit::InstallGlibUITimer();
  std::unique_ptr<OrvellePlugin> plugin(CreateOrvellePlugin({}));
  InstallEditorCallbacks(*plugin);
  AppHost::Backends backends = AppHost::SystemBackends();
  backends.showMessage = [&s](const std::string& text, const std::string& title) {
    if (s.quitRequested)
      return;
    // Over the window the box leaves the loop running, so a lost stream is still reconnected
    // while nobody has answered it.
    if (s.window)
      kit::PostMessageBox(s.window->Window(), text, title, kit::EMessageKind::kError);
    else
      kit::ShowMessageBox(nullptr, text, title, kit::EMessageKind::kError);
  };
  s.host = std::make_unique<AppHost>(std::move(plugin), std::move(backends), kit::HostSettingsPath("orvelle"));
  s.host->mScreenshotPath = options.screenshotPath;
  s.host->mNoIO = options.noIO;
  s.host->Initialise();
  s.host->ApplyAudioDevices();

  // Later starts are heard with or without a window, so their connections never pile up.
  guint presentWatch = 0;
  if (s.instance && s.instance->ListenFd() >= 0)
    presentWatch = g_unix_fd_add(s.instance->ListenFd(), G_IO_IN, OnPresentRequest, &s);
  if (s.quitRequested) {
    // Quit while start-up was still in a message box: no window and no loop.
    if (!options.screenshotPath.empty()) {
      s.exitCode = kExitScreenshotFailed;
      ReportScreenshotFailure(options.screenshotPath, "the run was ended before the picture was taken");
    }
  } else if (!display && !options.screenshotPath.empty()) {
    s.exitCode = HeadlessScreenshot(*s.host);
  } else if (display) {
    s.window = std::make_unique<MainWindow>(*s.host, [&s](int code) {
      s.exitCode = code;
      s.host.reset();
      g_main_loop_quit(s.loop);
    });
    s.window->Open();
    g_main_loop_run(s.loop);
  } else {
    std::cerr << "No display: running without a window (interrupt to quit).\n";
    g_main_loop_run(s.loop);
  }
  s.window.reset();
  s.host.reset();
  if (presentWatch != 0)
    g_source_remove(presentWatch);
  g_source_remove(sigint);
  g_source_remove(sigterm);
  g_main_loop_unref(s.loop);
  return s.exitCode;
}

} // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
