#pragma once
// An audio driver without hardware, for tests and benchmarks: a scripted device list, scripted
// open failures, and a stream whose callback the test drives, either by hand (Pump) or from a
// thread of its own that stands in for the device's audio thread.

#include "kit/host/AudioDriver.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit {

class FakeAudioDriver final : public IAudioDriver {
public:
  struct OpenAttempt {
    uint32_t outputDevice = 0;
    uint32_t outputChannels = 0;
    bool hasInput = false;
    uint32_t inputDevice = 0;
    uint32_t inputChannels = 0;
    uint32_t sampleRate = 0;
    uint32_t bufferFrames = 0;
  };

  // --- Script (set before the host uses the driver)
  std::vector<AudioDeviceInfo> devices;
  std::optional<uint32_t> defaultInput;
  std::optional<uint32_t> defaultOutput;
  // An open attempt fails when this says so.
  std::function<bool(const OpenAttempt&)> openFails = [](const OpenAttempt&) { return false; };
  bool startFails = false;
  uint32_t forcedBufferFrames = 0; // a device that imposes its own size (0: take the request)
  // Started streams call back from a thread of their own every ~1 ms and report themselves
  // running; a stalled one never calls back. Without the thread the test pumps by hand and the
  // stream reports itself stopped, so closing it needs no stop hand-shake.
  bool runThread = false;
  bool stalled = false;
  // The driver's words for whatever failed.
  std::string error;
  // Runs as the device list is read, on the thread that reads it (a test may hold it there).
  std::function<void()> whileListing;

  // --- Record
  std::vector<OpenAttempt> attempts;
  int aborts = 0;
  int closes = 0;
  bool started = false;

  ~FakeAudioDriver() override { StopThread(); }

  std::vector<AudioDeviceInfo> Devices() override {
    if (whileListing)
      whileListing();
    return devices;
  }
  std::optional<uint32_t> DefaultInputDevice() override { return defaultInput; }
  std::optional<uint32_t> DefaultOutputDevice() override { return defaultOutput; }

  bool OpenStream(const AudioStreamSide& output, const AudioStreamSide* input, uint32_t sampleRate,
                  uint32_t& bufferFrames, AudioStreamCallback callback, void* user) override {
    OpenAttempt a{output.deviceId, output.channels, input != nullptr, input ? input->deviceId : 0,
                  input ? input->channels : 0, sampleRate, bufferFrames};
    attempts.push_back(a);
    if (openFails(a))
      return false;
    if (forcedBufferFrames != 0)
      bufferFrames = forcedBufferFrames;
    mFrames = bufferFrames;
    mInputChannels = a.inputChannels;
    mOutputChannels = a.outputChannels;
    mCallback = callback;
    mUser = user;
    mOpen = true;
    return true;
  }

  bool StartStream() override {
    if (!mOpen || startFails)
      return false;
    started = true;
    mRunning = runThread;
    if (runThread && !stalled)
      mThread = std::thread([this] { ThreadLoop(); });
    return true;
  }

  void AbortStream() override {
    ++aborts;
    StopThread();
  }

  void CloseStream() override {
    if (!mOpen)
      return;
    ++closes;
    StopThread();
    mOpen = false;
    started = false;
  }

  bool IsStreamOpen() override { return mOpen; }
  bool IsStreamRunning() override { return mRunning; }
  bool IsStreamLost() override { return started && mLost; }
  bool IsServerGone() override { return started && mServerGone; }
  std::string LastError() override { return error; }

  // The server stops feeding the started stream (its period changed, or it shut down): no
  // callback comes again, yet the stream still reports itself running, as a real one does.
  void LoseStream(bool serverGone = false) {
    mServerGone = serverGone;
    mLost = true;
    if (mThread.joinable())
      mThread.join();
  }

  uint32_t Frames() const { return mFrames; }

  // Runs one callback with exactly sized buffers (so a read or write past them is caught by
  // the address sanitizer). frames 0 uses the stream's size. Returns the output.
  std::vector<double> Pump(const std::vector<double>& input, uint32_t frames = 0) {
    const uint32_t n = frames != 0 ? frames : mFrames;
    std::vector<double> in(input);
    in.resize(static_cast<size_t>(mInputChannels) * n, 0.0);
    std::vector<double> out(static_cast<size_t>(mOutputChannels) * n, -7.0);
    mCallback(out.data(), mInputChannels > 0 ? in.data() : nullptr, n, 0.0, 0, mUser);
    return out;
  }

  // Outputs of the callbacks the driver's own thread ran, in order.
  std::vector<std::vector<double>> TakeThreadOutputs() {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::move(mThreadOutputs);
  }

private:
  void ThreadLoop() {
    while (mRunning.load() && !mLost.load()) {
      std::vector<double> out = Pump({});
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mThreadOutputs.push_back(std::move(out));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void StopThread() {
    mRunning = false;
    if (mThread.joinable())
      mThread.join();
  }

  AudioStreamCallback mCallback = nullptr;
  void* mUser = nullptr;
  uint32_t mFrames = 0;
  uint32_t mInputChannels = 0;
  uint32_t mOutputChannels = 0;
  bool mOpen = false;
  std::atomic<bool> mRunning{false};
  std::atomic<bool> mLost{false};
  bool mServerGone = false;
  std::thread mThread;
  std::mutex mMutex;
  std::vector<std::vector<double>> mThreadOutputs;
};

} // namespace kit
