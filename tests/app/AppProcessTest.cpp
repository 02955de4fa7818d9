// The application as a process: unattended screenshots with and without a display, the
// single-instance rule, the no-I/O mode, and quitting by signal while a modal box is open.

#include "app/MainWindow.h"
#include "kit/host/HostSettings.h"
#include "tests/app/HostFixtures.h"
#include "tests/app/ProcessHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;

bool WaitForFile(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (fs::exists(path))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

constexpr char kXdoTool[] = "/usr/bin/xdotool";

// Drives the private X server the way a user would; true when the tool succeeded in time.
bool XdoTool(const std::string& display, std::vector<std::string> args, int timeoutMs = 10000) {
  args.insert(args.begin(), kXdoTool);
  const ProcessResult r = RunApp(args, {"DISPLAY=" + display}, timeoutMs);
  return r.exited && r.exitCode == 0;
}

TEST(AppProcess, ScreenshotWritesEditorSizedOpaquePngWithAndWithoutDisplay) {
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  for (const std::string& display : {std::string(), x.Display()}) {
    SCOPED_TRACE(display.empty() ? "no display" : "Xvfb");
    const std::string root = FreshFolder(display.empty() ? "shot-headless" : "shot-x");
    const std::string png = root + "/out dir/shot.png";
    fs::create_directories(root + "/out dir");
    const ShortTempFolder runtime;
    const ProcessResult r = RunApp({AppPath(), "--screenshot", png}, IsolatedEnv(root, runtime.Path(), display));
    ASSERT_TRUE(r.exited) << r.errors;
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    const PngInfo info = ReadPng(png);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.width, 900);
    EXPECT_EQ(info.height, 640);
    EXPECT_EQ(info.bitDepth, 8);
    EXPECT_EQ(info.colourType, 6);
    EXPECT_TRUE(info.allOpaque);
  }
}

// Every screenshot run that cannot write its file says why in one line and exits with 2.
TEST(AppProcess, ScreenshotThatWritesNothingSaysWhyAndExitsWithTwo) {
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  struct Row {
    const char* label;
    std::string path; // below the run's folder unless absolute
    const char* reason;
  };
  const Row rows[] = {
    {"missing folder", "missing folder/shot.png", "No such file or directory"},
    {"a directory", "a folder", "Is a directory"},
    {"a full device", "/dev/full", "No space left on device"},
  };
  for (const std::string& display : {std::string(), x.Display()}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(display.empty() ? "no display, " : "Xvfb, ") + row.label);
      const std::string root = FreshFolder("shot-fail");
      fs::create_directory(root + "/a folder");
      const std::string png = row.path[0] == '/' ? row.path : root + "/" + row.path;
      const ShortTempFolder runtime;
      const ProcessResult r = RunApp({AppPath(), "--screenshot", png}, IsolatedEnv(root, runtime.Path(), display));
      ASSERT_TRUE(r.exited) << r.errors;
      EXPECT_EQ(r.exitCode, kExitScreenshotFailed);
      EXPECT_EQ(fs::is_regular_file(png), false);
      const std::string line = "Screenshot not written to " + png + ": " + row.reason + "\n";
      EXPECT_NE(r.errors.find(line), std::string::npos) << r.errors;
      // One line: the path appears nowhere else.
      EXPECT_EQ(r.errors.find(png), r.errors.rfind(png)) << r.errors;
    }
  }
}

// A later start brings the first instance's window back (here: maps it again after it was
// unmapped) and ends, whether the runtime folder holds the socket file or is too deep for a socket
// path to fit; screenshot runs stand outside the rule and still shoot.
TEST(AppProcess, SecondInstanceHandsOverAndScreenshotRunsStillShoot) {
  if (!fs::exists(kXdoTool))
    GTEST_SKIP() << "xdotool is not installed";
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const ShortTempFolder temp;
  struct Row {
    const char* label;
    std::string runtime;
  };
  const Row rows[] = {
    {"socket file in the runtime folder", temp.Path() + "/short"},
    {"runtime folder too deep for a socket path", temp.Path() + "/" + std::string(100, 'd')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string root = FreshFolder("single-process");
    const auto env = IsolatedEnv(root, row.runtime, x.Display());
    AppProcess first({AppPath(), "--no-io"}, env);
    ASSERT_TRUE(first.Started());
    // The first instance listens before its window shows.
    const std::vector<std::string> window{"search", "--sync", "--onlyvisible", "--name", "^OrvelleApp$"};
    ASSERT_TRUE(XdoTool(x.Display(), window, 15000));
    ASSERT_TRUE(XdoTool(x.Display(), {"search", "--name", "^OrvelleApp$", "windowunmap", "--sync"}));

    const ProcessResult second = RunApp({AppPath(), "--no-io"}, env, 10000);
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << second.errors;
    EXPECT_TRUE(XdoTool(x.Display(), window)) << "the first instance did not present its window";
    EXPECT_TRUE(first.Running());

    const std::string png = root + "/second.png";
    const ProcessResult shot = RunApp({AppPath(), "--screenshot", png}, env);
    ASSERT_TRUE(shot.exited);
    EXPECT_EQ(shot.exitCode, 0) << shot.errors;
    EXPECT_TRUE(ReadPng(png).valid);
    EXPECT_TRUE(first.Running());

    first.Signal(SIGTERM);
    const ProcessResult end = first.Wait(10000);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 0) << end.errors;
    EXPECT_EQ(end.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << end.errors;
  }
}

// Settings that name devices this machine lacks: a run with devices reports the problem, a
// no-I/O run reads nothing of the devices and leaves the file as it was.
TEST(AppProcess, NoIoTouchesNoDevice) {
  struct Row {
    const char* label;
    std::vector<std::string> options;
    bool touchesDevices;
  };
  const Row rows[] = {{"--no-io", {"--no-io"}, false}, {"with devices", {}, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string root = FreshFolder("noio-process");
    const ShortTempFolder runtime;
    const auto env = IsolatedEnv(root, runtime.Path());
    kit::HostSettings s;
    s.audioInputDevice = "No Such Card";
    s.audioOutputDevice = "No Such Card";
    const std::string settings = root + "/config/orvelle/settings.ini";
    ASSERT_TRUE(kit::SaveHostSettings(settings, s));
    const std::string before = kit::FormatHostSettings(kit::LoadHostSettings(settings));

    std::vector<std::string> args{AppPath()};
    args.insert(args.end(), row.options.begin(), row.options.end());
    AppProcess app(args, env);
    ASSERT_TRUE(WaitForFile(runtime.Path() + "/orvelle.sock", 15000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    app.Signal(SIGTERM);
    const ProcessResult r = app.Wait(10000);
    ASSERT_TRUE(r.exited) << r.errors;
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    const bool reported = r.errors.find("Please check the audio settings") != std::string::npos ||
                          kit::FormatHostSettings(kit::LoadHostSettings(settings)) != before;
    EXPECT_EQ(reported, row.touchesDevices) << r.errors;
  }
}

// A quit signal while a modal dialog runs its own loop ends the dialog first, then the run.
TEST(AppProcess, QuitSignalWhileAModalIsOpenEndsTheRunCleanly) {
  if (!fs::exists(kXdoTool))
    GTEST_SKIP() << "xdotool is not installed";
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  struct Row {
    const char* label;
    std::vector<std::string> keys;
    const char* dialogTitle;
    int signal;
  };
  const Row rows[] = {
    {"Preferences, SIGTERM", {"key", "--clearmodifiers", "ctrl+comma"}, "^Preferences$", SIGTERM},
    {"About box, SIGINT", {"key", "--clearmodifiers", "alt+h", "sleep", "0.2", "key", "Return"}, "^Orvelle$", SIGINT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string root = FreshFolder("modal-quit");
    const ShortTempFolder runtime;
    AppProcess app({AppPath(), "--no-io"}, IsolatedEnv(root, runtime.Path(), x.Display()));
    ASSERT_TRUE(XdoTool(x.Display(), {"search", "--sync", "--onlyvisible", "--name", "^OrvelleApp$"}, 15000));
    std::vector<std::string> press{"search", "--onlyvisible", "--name", "^OrvelleApp$", "windowfocus", "--sync"};
    press.insert(press.end(), row.keys.begin(), row.keys.end());
    ASSERT_TRUE(XdoTool(x.Display(), press));
    ASSERT_TRUE(XdoTool(x.Display(), {"search", "--sync", "--onlyvisible", "--name", row.dialogTitle}));
    app.Signal(row.signal);
    const ProcessResult r = app.Wait(10000);
    ASSERT_TRUE(r.exited) << r.errors;
    EXPECT_EQ(r.exitCode, 0) << r.errors;
  }
}

// Signalled while the start-up box about the audio settings is open: the box ends and the run
// ends without ever opening its window.
TEST(AppProcess, QuitSignalDuringTheStartUpMessageBoxEndsTheRun) {
  if (!fs::exists(kXdoTool))
    GTEST_SKIP() << "xdotool is not installed";
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const std::string root = FreshFolder("startup-box-quit");
  kit::HostSettings s;
  s.audioOutputDevice = "No Such Card";
  ASSERT_TRUE(kit::SaveHostSettings(root + "/config/orvelle/settings.ini", s));
  const ShortTempFolder runtime;
  AppProcess app({AppPath()}, IsolatedEnv(root, runtime.Path(), x.Display()));
  if (!XdoTool(x.Display(), {"search", "--sync", "--onlyvisible", "--name", "^Error$"}, 15000))
    GTEST_SKIP() << "this machine has an audio device the settings resolve to";
  app.Signal(SIGTERM);
  const ProcessResult r = app.Wait(10000);
  ASSERT_TRUE(r.exited) << r.errors;
  EXPECT_EQ(r.exitCode, 0) << r.errors;
}

// Closed before the 500 ms capture: exit code 0 only ever comes with the picture written.
TEST(AppProcess, ScreenshotRunEndedBeforeTheCaptureReportsFailure) {
  if (!fs::exists(kXdoTool))
    GTEST_SKIP() << "xdotool is not installed";
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const std::string root = FreshFolder("shot-early-quit");
  const std::string png = root + "/shot.png";
  const ShortTempFolder runtime;
  AppProcess app({AppPath(), "--no-io", "--screenshot", png}, IsolatedEnv(root, runtime.Path(), x.Display()));
  // The title is set once the window exists, just before the capture timer starts.
  bool windowSeen = false;
  for (int tries = 0; tries < 1500 && !windowSeen && app.Running(); ++tries)
    windowSeen = XdoTool(x.Display(), {"search", "--name", "^OrvelleApp$"});
  ASSERT_TRUE(windowSeen);
  app.Signal(SIGTERM);
  const ProcessResult r = app.Wait(10000);
  ASSERT_TRUE(r.exited) << r.errors;
  EXPECT_EQ(r.exitCode == 0, fs::exists(png)) << "exit code " << r.exitCode;
  if (!fs::exists(png)) {
    EXPECT_EQ(r.exitCode, kExitScreenshotFailed);
    EXPECT_NE(r.errors.find("Screenshot not written to " + png + ": "), std::string::npos) << r.errors;
  }
}

// A first instance without a display still hears later starts, more of them than its backlog
// holds, and each later start hands over and ends.
TEST(AppProcess, LaterStartsEndWhileAHeadlessFirstRuns) {
  const std::string root = FreshFolder("headless-first");
  const ShortTempFolder runtime;
  const auto env = IsolatedEnv(root, runtime.Path());
  AppProcess first({AppPath(), "--no-io"}, env);
  ASSERT_TRUE(WaitForFile(runtime.Path() + "/orvelle.sock", 15000));
  for (int start = 0; start < 8; ++start) {
    SCOPED_TRACE(start);
    const ProcessResult later = RunApp({AppPath(), "--no-io"}, env, 10000);
    ASSERT_TRUE(later.exited) << "a later start hung";
    EXPECT_EQ(later.exitCode, 0) << later.errors;
  }
  EXPECT_TRUE(first.Running());
  first.Signal(SIGTERM);
  const ProcessResult end = first.Wait(10000);
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, 0) << end.errors;
}

} // namespace
} // namespace orvelle::test
