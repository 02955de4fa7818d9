#pragma once
// Fakes for driving AppHost without hardware: a probe plug-in that records what the host hands
// it, scripted MIDI ports, and a host wired to a FakeAudioDriver.

#include "app/AppHost.h"
#include "tests/support/FakeAudioDriver.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvelle::test {

// Right output: a running frame counter (1, 2, 3, ...). Left output: the first input channel
// passed through. In constant mode both outputs are 1.
class ProbePlugin final : public kit::IPlugAPP {
public:
  static kit::PluginConfig Config(const char* channelIO) {
    kit::PluginConfig config;
    config.channelIO = channelIO;
    return config;
  }
  explicit ProbePlugin(const char* channelIO = "2-2") : kit::IPlugAPP({}, Config(channelIO)) {}

  void ProcessAudioBlock(const double* const* inputs, double** outputs, int nFrames) override {
    ++blocks;
    if (nFrames != 64)
      ++oddBlocks;
    for (int c = 0; c < NInChans(); ++c) {
      if (inputs == nullptr || inputs[c] == nullptr)
        ++missingInputs;
    }
    for (int i = 0; i < nFrames; ++i) {
      ++frameCounter;
      if (constantOutput) {
        outputs[0][i] = outputs[1][i] = 1.0;
        continue;
      }
      outputs[0][i] = inputs != nullptr && NInChans() > 0 ? inputs[0][i] : 0.0;
      outputs[1][i] = static_cast<double>(frameCounter);
    }
  }
  void HandleMidiMessage(const kit::IMidiMsg& msg) override {
    if (midiCount < received.size())
      received[midiCount] = msg;
    ++midiCount;
  }
  void ResetDsp() override { ++resets; }

  bool constantOutput = false;
  int blocks = 0;
  int oddBlocks = 0;
  int missingInputs = 0;
  int resets = 0;
  uint64_t frameCounter = 0;
  size_t midiCount = 0;
  std::array<kit::IMidiMsg, 16> received{};
};

class FakeMidiInput final : public kit::IMidiInput {
public:
  std::vector<std::string> PortNames() override { return ports; }
  bool OpenPort(const std::string& name) override {
    openPort.clear();
    for (const auto& port : ports) {
      if (port == name)
        openPort = name;
    }
    return !openPort.empty();
  }
  void ClosePort() override { openPort.clear(); }
  void SetHandler(kit::MidiInputHandler h, void* u) override {
    handler = h;
    user = u;
  }
  void CancelHandler() override { handler = nullptr; }
  void Send(std::vector<unsigned char> bytes) {
    if (handler != nullptr)
      handler(0.0, bytes.data(), bytes.size(), user);
  }

  std::vector<std::string> ports{"Keys"};
  std::string openPort;
  kit::MidiInputHandler handler = nullptr;
  void* user = nullptr;
};

class FakeMidiOutput final : public kit::IMidiOutput {
public:
  std::vector<std::string> PortNames() override { return {}; }
  bool OpenPort(const std::string&) override { return false; }
  void ClosePort() override {}
};

// Two stereo devices: 0 "Card A" (in and out, 44.1 and 48 kHz), 1 "Card B" (out only, 48 kHz).
inline std::vector<kit::AudioDeviceInfo> TwoCards() {
  return {{0, "Card A", 2, 2, {44100, 48000}}, {1, "Card B", 0, 2, {48000}}};
}

// A host whose devices are fakes. The driver is made from `script` whenever the host asks. The
// host's work away from the UI thread runs on threads the test waits for (WaitAside), and its
// clock is `clock`, which only the test moves.
struct FakeHostRig {
  explicit FakeHostRig(const std::string& settingsPath, const char* channelIO = "2-2") {
    auto probe = std::make_unique<ProbePlugin>(channelIO);
    plugin = probe.get();
    AppHost::Backends b;
    b.makeAudioDriver = [this](uint32_t type) {
      ++driversMade;
      driverType = type;
      auto d = std::make_unique<kit::FakeAudioDriver>();
      d->devices = TwoCards();
      d->defaultInput = 0;
      d->defaultOutput = 0;
      if (script)
        script(*d);
      driver = d.get();
      return d;
    };
    b.makeMidiInput = [this](uint32_t, std::string&) {
      ++midiMade;
      auto m = std::make_unique<FakeMidiInput>();
      if (midiScript)
        midiScript(*m);
      midiIn = m.get();
      return m;
    };
    b.makeMidiOutput = [](uint32_t, std::string&) { return std::make_unique<FakeMidiOutput>(); };
    b.showMessage = [this](const std::string& text, const std::string& title) {
      messages.push_back(title + ": " + text);
    };
    b.runAside = [this](std::function<void()> job) { aside.emplace_back(std::move(job)); };
    b.now = [this] { return clock; };
    host = std::make_unique<AppHost>(std::move(probe), std::move(b), settingsPath);
  }
  ~FakeHostRig() {
    host.reset();
    WaitAside();
  }
  FakeHostRig(const FakeHostRig&) = delete;
  FakeHostRig& operator=(const FakeHostRig&) = delete;

  // Until the jobs the host ran aside have ended; what they wrote is then safe to read.
  void WaitAside() {
    for (auto& job : aside)
      job.join();
    aside.clear();
  }
  // One tick of the host's UI timer, with whatever it started aside finished and taken.
  void Tick() {
    host->CheckStream();
    WaitAside();
    host->CheckStream();
  }

  std::function<void(kit::FakeAudioDriver&)> script;
  std::function<void(FakeMidiInput&)> midiScript;
  ProbePlugin* plugin = nullptr;
  kit::FakeAudioDriver* driver = nullptr;
  FakeMidiInput* midiIn = nullptr;
  int driversMade = 0;
  int midiMade = 0;
  uint32_t driverType = 99;
  std::vector<std::string> messages;
  std::chrono::steady_clock::time_point clock;
  std::vector<std::thread> aside;
  std::unique_ptr<AppHost> host;
};

// Collects the outputs of a threaded fake driver until it has at least count of them.
inline std::vector<std::vector<double>> WaitForOutputs(kit::FakeAudioDriver& d, size_t count) {
  std::vector<std::vector<double>> outputs;
  while (outputs.size() < count)
    for (auto& o : d.TakeThreadOutputs())
      outputs.push_back(std::move(o));
  return outputs;
}

// Sets an environment variable for the scope and restores it afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    const char* old = std::getenv(name);
    mHad = old != nullptr;
    mOld = mHad ? old : "";
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (mHad)
      setenv(mName, mOld.c_str(), 1);
    else
      unsetenv(mName);
  }

private:
  const char* mName;
  bool mHad;
  std::string mOld;
};

// A fresh folder under the suite's temporary area.
inline std::string FreshFolder(const std::string& name) {
  const char* base = std::getenv("ORVELLE_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base != nullptr ? base : "/tmp/orvelle-test") / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

} // namespace orvelle::test
