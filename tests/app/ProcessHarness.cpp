/*
 * Starts the built application and helper servers as child processes for tests, and collects each
 * child's standard error, exit code and way of ending. AppProcess builds a small environment,
 * sends stdin and stdout to /dev/null and standard error into a pipe; Wait then polls that pipe
 * while reaping the child, and kills it at the deadline. XServer starts Xvfb and learns the
 * display number Xvfb picks through -displayfd. JackServer starts a dummy jackd under a name of
 * this process and retries jack_lsp until it answers. IsolatedEnv gives a run private folders, and
 * ReadPng checks a screenshot's header and alpha.
 */
#include "tests/app/ProcessHarness.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace orvelle::test {
namespace {

// Builds the null-terminated char* array that posix_spawn wants. The pointers borrow the strings'
// buffers, so the vector must stay alive and unresized until the spawn returns.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings)
    p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Reads until read returns 0 (every writer closed) or -1 (EAGAIN on the non-blocking pipe when
// nothing is pending), so it never blocks.
void Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0)
      break;
    into.append(buffer, static_cast<size_t>(got));
  }
}

// PNG stores integers most significant byte first: the bytes 00 00 03 84 give 900.
uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

} // namespace

AppProcess::AppProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argv = args;
  // Only PATH plus the caller's entries; ASAN_OPTIONS is copied from the test runner so its
  // sanitizer settings reach the child.
  std::vector<std::string> envp = {"PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const auto& e : env)
    envp.push_back(e);
  if (const char* asan = std::getenv("ASAN_OPTIONS"))
    envp.push_back(std::string("ASAN_OPTIONS=") + asan);
  // No accessibility bus in test runs: its bridge keeps allocations the leak checker reports.
  envp.push_back("NO_AT_BRIDGE=1");
  // Known system leaks are suppressed without a word, so standard error holds only the
  // application's own messages.
  envp.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                 (std::filesystem::path(__FILE__).parent_path() / "system_leaks.supp").string());
  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of the child; only the dup2 copy on fd 2 is inherited. When the
  // pipe fails, mPid stays -1 and Started() is false.
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto argp = Pointers(argv);
  auto envpp = Pointers(envp);
  pid_t pid = -1;
  // posix_spawn does no PATH search, so argv[0] must be a path. When spawning fails, mPid stays -1
  // but the read end is still kept.
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envpp.data()) == 0)
    mPid = pid;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the child is the only writer, so reading reaches end of
  // file once it exits.
  close(pipeFds[1]);
  mErrFd = pipeFds[0];
  fcntl(mErrFd, F_SETFL, O_NONBLOCK);
}

AppProcess::~AppProcess() {
  if (mPid > 0 && !mReaped) {
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
  if (mErrFd >= 0)
    close(mErrFd);
}

bool AppProcess::Running() {
  if (mPid <= 0 || mReaped)
    return false;
  // Once reaped, the status lives in mStatus and the pid is never waited for or signalled again,
  // since it may be reused.
  if (waitpid(mPid, &mStatus, WNOHANG) == mPid)
    mReaped = true;
  return !mReaped;
}

void AppProcess::Signal(int signal) {
  if (mPid > 0 && !mReaped)
    kill(mPid, signal);
}

ProcessResult AppProcess::Wait(int timeoutMs) {
  ProcessResult r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Each pass waits at most 20 ms for output and then drains it, so a talkative child never blocks
  // on a full pipe.
  while (Running() && std::chrono::steady_clock::now() < deadline) {
    pollfd p{mErrFd, POLLIN, 0};
    poll(&p, 1, 20);
    Drain(mErrFd, mErrors);
  }
  // At the deadline the child is killed and reaped, and the result keeps exited false and exitCode
  // -1. A child ended by a signal also gives exited false.
  if (Running()) {
    kill(mPid, SIGKILL);
    waitpid(mPid, &mStatus, 0);
    mReaped = true;
  } else {
    r.exited = WIFEXITED(mStatus);
    r.exitCode = r.exited ? WEXITSTATUS(mStatus) : -1;
  }
  // Picks up what was written between the last poll and the exit.
  Drain(mErrFd, mErrors);
  r.errors = mErrors;
  return r;
}

ProcessResult RunApp(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutMs) {
  AppProcess p(args, env);
  return p.Wait(timeoutMs);
}

XServer::XServer() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return;
  // -displayfd has Xvfb choose a free display and write its number and a newline to that fd; the
  // pipe has no close-on-exec, so Xvfb inherits the write end.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // Not even stdout stays shared: a server orphaned by a killed test must not hold the test
  // runner's output pipe open.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto argp = Pointers(argv);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argp.data(), environ) == 0)
    mPid = pid;
  posix_spawn_file_actions_destroy(&actions);
  // If Xvfb dies before writing, poll reports a hangup and read returns 0, which ends the loop.
  close(pipeFds[1]);
  std::string number;
  pollfd p{pipeFds[0], POLLIN, 0};
  // Reads one character at a time, waiting up to 10 s for each: "1\n" gives ":1". If nothing
  // arrives, Ready() is false.
  while (mPid > 0 && poll(&p, 1, 10000) == 1) {
    char c = 0;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n')
      break;
    number += c;
  }
  close(pipeFds[0]);
  if (!number.empty())
    mDisplay = ":" + number;
}

XServer::~XServer() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
  }
}

std::string AppPath() { return ORVELLE_APP_PATH; }

std::string JackProbePath() { return ORVELLE_JACK_PROBE_PATH; }

// The test runner's pid in the name keeps parallel test processes on separate servers.
JackServer::JackServer() : mName("orvelle-test-" + std::to_string(getpid())) {
  // JACK_NO_START_SERVER stops jack_lsp from starting a server of its own, so a success means this
  // jackd answered.
  const std::vector<std::string> env{Env(), "JACK_NO_AUDIO_RESERVATION=1", "JACK_NO_START_SERVER=1"};
  mServer = std::make_unique<AppProcess>(
    std::vector<std::string>{"/usr/bin/jackd", "--no-realtime", "-t", "5000", "-d", "dummy", "-r", "48000", "-p", "512"},
    env);
  // Up to 100 tries, each with a 5 s limit and a 100 ms pause after a failure; it stops early once
  // jackd has exited.
  for (int tries = 0; tries < 100 && !mReady && mServer->Running(); ++tries) {
    const ProcessResult r = RunApp({"/usr/bin/jack_lsp"}, env, 5000);
    mReady = r.exited && r.exitCode == 0;
    if (!mReady)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

JackServer::~JackServer() {
  if (mServer->Running()) {
    mServer->Signal(SIGTERM);
    mServer->Wait(10000);
  }
}

std::vector<std::string> IsolatedEnv(const std::string& root, const std::string& runtime, const std::string& display) {
  for (const char* sub : {"/config", "/data", "/home"})
    std::filesystem::create_directories(root + sub);
  std::filesystem::create_directories(runtime);
  // Mode 0700 is set even when the folder already existed.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::vector<std::string> env = {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
                                  "LOCALAPPDATA=" + root + "/data", "XDG_RUNTIME_DIR=" + runtime};
  if (!display.empty())
    env.push_back("DISPLAY=" + display);
  return env;
}

PngInfo ReadPng(const std::string& path) {
  PngInfo info;
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // 33 bytes are the 8-byte signature plus the whole IHDR chunk (length, type, 13 data bytes,
  // CRC); width sits at 16, height at 20, depth at 24, colour type at 25.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
    return info;
  // The header fields are kept even when decoding fails; valid then stays false.
  info.width = static_cast<int>(BigEndian(&bytes[16]));
  info.height = static_cast<int>(BigEndian(&bytes[20]));
  info.bitDepth = bytes[24];
  info.colourType = bytes[25];
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels puts alpha at every fourth byte whatever the file stores.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (pixels == nullptr)
    return info;
  info.valid = w == info.width && h == info.height;
  info.allOpaque = true;
  for (size_t i = 3; i < static_cast<size_t>(w) * h * 4; i += 4)
    info.allOpaque = info.allOpaque && pixels[i] == 255;
  stbi_image_free(pixels);
  return info;
}

} // namespace orvelle::test
