#pragma once
// Runs the built application as a process with its own environment, and a private X server
// (Xvfb on a display number it picks itself) for the tests that need a display.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace orvelle::test {

struct ProcessResult {
  bool exited = false; // false: still running at the deadline (then killed)
  int exitCode = -1;
  std::string errors;  // standard error
};

class AppProcess {
public:
  // env: "NAME=value" entries that replace or add to a minimal environment (PATH, HOME).
  AppProcess(const std::vector<std::string>& args, const std::vector<std::string>& env);
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  bool Started() const { return mPid > 0; }
  bool Running();
  void Signal(int signal);
  // Waits for the exit; kills the process at the deadline.
  ProcessResult Wait(int timeoutMs);

private:
  int mPid = -1;
  int mErrFd = -1;
  std::string mErrors;
  bool mReaped = false;
  int mStatus = 0;
};

// Runs to completion (or the deadline).
ProcessResult RunApp(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     int timeoutMs = 20000);

class XServer {
public:
  XServer();
  ~XServer();
  bool Ready() const { return !mDisplay.empty(); }
  const std::string& Display() const { return mDisplay; } // ":N"

private:
  int mPid = -1;
  std::string mDisplay;
};

// A private dummy JACK server for one test, under a name of its own.
class JackServer {
public:
  JackServer();
  ~JackServer();
  bool Ready() const { return mReady; }
  // "JACK_DEFAULT_SERVER=..." for the processes that use it.
  std::string Env() const { return "JACK_DEFAULT_SERVER=" + mName; }
  const std::string& Name() const { return mName; }

private:
  std::string mName;
  std::unique_ptr<AppProcess> mServer;
  bool mReady = false;
};

// The end-to-end probe tool's path.
std::string JackProbePath();

// The built application's path.
std::string AppPath();

// A private folder of its own under /tmp, removed with its contents at the end. Its path stays
// short wherever the checkout lies, so a socket made in it fits a socket address (108 bytes):
// runtime folders live here, not in the build tree.
class ShortTempFolder : public TempFolder {
public:
  ShortTempFolder() : TempFolder("/tmp/orvelle-run.XXXXXX") {}
};

// An environment for one run: its own config, data and home folders under root, and runtime (made
// when missing, mode 0700) as its runtime folder.
std::vector<std::string> IsolatedEnv(const std::string& root, const std::string& runtime,
                                     const std::string& display = {});

struct PngInfo {
  bool valid = false;
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0; // 6 = RGBA
  bool allOpaque = false;
};
PngInfo ReadPng(const std::string& path);

} // namespace orvelle::test
