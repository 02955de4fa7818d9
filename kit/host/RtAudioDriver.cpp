#include "kit/host/RtAudioDriver.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace kit {
namespace {

std::atomic<AudioErrorSink> gErrorSink{nullptr};
// The lost flag of the JACK stream that runs, if any.
std::atomic<std::atomic<bool>*> gLostFlag{nullptr};
// Set while this thread is inside one of the driver's calls.
thread_local bool tInDriverCall = false;

class DriverCall {
public:
  DriverCall() : mOuter(tInDriverCall) { tInDriverCall = true; }
  ~DriverCall() { tInDriverCall = mOuter; }
  DriverCall(const DriverCall&) = delete;
  DriverCall& operator=(const DriverCall&) = delete;

private:
  bool mOuter;
};

void Report(const std::string& text) {
  if (AudioErrorSink sink = gErrorSink.load())
    sink(text);
}

// RtAudio calls this on whichever thread met the error; with it installed RtAudio does not throw
// from its own threads. Warnings (over- and underruns) come from the stream thread, which must
// not write to the console, so only errors are reported. A warning met outside the driver's own
// calls comes from the stream thread; on JACK it means the stream has stopped for good (the
// server changed its period): only a flag is raised there, for the UI thread to act on.
void ErrorTrampoline(RtAudioError::Type type, const std::string& text) {
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
    if (std::atomic<bool>* lost = gLostFlag.load(std::memory_order_acquire); lost != nullptr && !tInDriverCall)
      lost->store(true, std::memory_order_release);
    return;
  }
  Report(text);
}

class RtAudioDriver final : public IAudioDriver {
public:
  RtAudioDriver(std::unique_ptr<RtAudio> audio, bool jack) : mAudio(std::move(audio)), mJack(jack) {}

  ~RtAudioDriver() override { CloseStream(); }

  std::vector<AudioDeviceInfo> Devices() override {
    DriverCall call;
    std::vector<AudioDeviceInfo> devices;
    mLastError.clear();
    try {
      const unsigned int count = mAudio->getDeviceCount();
      for (unsigned int id = 0; id < count; ++id) {
        const RtAudio::DeviceInfo info = mAudio->getDeviceInfo(id);
        if (!info.probed)
          continue;
        devices.push_back({id, info.name, info.inputChannels, info.outputChannels, info.sampleRates});
      }
    } catch (const std::exception& e) {
      Fail(e.what());
    }
    // The library counts no device, silently, when it cannot become a client of a JACK server
    // and when ALSA has no card.
    if (devices.empty() && mLastError.empty())
      mLastError = mJack ? "no JACK server is running" : "no sound card was found";
    return devices;
  }

  std::optional<uint32_t> DefaultInputDevice() override {
    return Default([this] { return mAudio->getDefaultInputDevice(); });
  }

  std::optional<uint32_t> DefaultOutputDevice() override {
    return Default([this] { return mAudio->getDefaultOutputDevice(); });
  }

  bool OpenStream(const AudioStreamSide& output, const AudioStreamSide* input, uint32_t sampleRate,
                  uint32_t& bufferFrames, AudioStreamCallback callback, void* user) override {
    DriverCall call;
    RtAudio::StreamParameters out{output.deviceId, output.channels, output.firstChannel};
    RtAudio::StreamParameters in{};
    if (input != nullptr)
      in = {input->deviceId, input->channels, input->firstChannel};
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    unsigned int frames = bufferFrames;
    mLastError.clear();
    try {
      mAudio->openStream(&out, input != nullptr ? &in : nullptr, RTAUDIO_FLOAT64, sampleRate, &frames,
                         callback, user, &options, ErrorTrampoline);
    } catch (const std::exception& e) {
      Fail(e.what());
      CloseStream();
      return false;
    }
    if (!IsStreamOpen())
      return false;
    bufferFrames = frames;
    return true;
  }

  bool StartStream() override {
    DriverCall call;
    mLost.store(false);
    if (mJack)
      gLostFlag.store(&mLost, std::memory_order_release);
    mLastError.clear();
    try {
      mAudio->startStream();
      mStarted = mAudio->isStreamRunning();
      return mStarted;
    } catch (const std::exception& e) {
      Fail(e.what());
      return false;
    }
  }

  void AbortStream() override {
    DriverCall call;
    mStarted = false;
    try {
      if (mAudio->isStreamRunning())
        mAudio->abortStream();
    } catch (const std::exception& e) {
      Report(e.what());
    }
  }

  void CloseStream() override {
    DriverCall call;
    mStarted = false;
    try {
      if (mAudio->isStreamOpen())
        mAudio->closeStream();
    } catch (const std::exception& e) {
      Report(e.what());
    }
    // The stream's threads have ended: nothing raises this driver's flag any more.
    std::atomic<bool>* mine = &mLost;
    gLostFlag.compare_exchange_strong(mine, nullptr);
  }

  bool IsStreamOpen() override { return mAudio->isStreamOpen(); }
  bool IsStreamRunning() override { return mAudio->isStreamRunning(); }
  // A JACK server that shuts down makes the library close the stream on a thread of its own.
  bool IsStreamLost() override { return mStarted && (mLost.load(std::memory_order_acquire) || !mAudio->isStreamOpen()); }
  bool IsServerGone() override { return mStarted && !mAudio->isStreamOpen(); }
  std::string LastError() override { return mLastError; }

private:
  void Fail(const std::string& text) {
    Report(text);
    mLastError = text;
  }

  template <typename Query> std::optional<uint32_t> Default(Query query) {
    DriverCall call;
    try {
      if (mAudio->getDeviceCount() == 0)
        return std::nullopt;
      return query();
    } catch (const std::exception& e) {
      Report(e.what());
      return std::nullopt;
    }
  }

  std::unique_ptr<RtAudio> mAudio;
  const bool mJack;
  bool mStarted = false; // started and not yet aborted or closed (UI thread)
  std::atomic<bool> mLost{false};
  std::string mLastError;
};

} // namespace

std::unique_ptr<IAudioDriver> CreateRtAudioDriver(uint32_t driverType, AudioErrorSink sink) {
  RtAudio::Api api;
  if (driverType == kDriverAlsa)
    api = RtAudio::LINUX_ALSA;
  else if (driverType == kDriverJack)
    api = RtAudio::UNIX_JACK;
  else
    return nullptr;
  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  if (std::find(compiled.begin(), compiled.end(), api) == compiled.end())
    return nullptr;
  gErrorSink.store(sink);
  try {
    auto audio = std::make_unique<RtAudio>(api);
    if (audio->getCurrentApi() != api)
      return nullptr;
    // The library would print its warnings itself, from the stream thread too.
    audio->showWarnings(false);
    return std::make_unique<RtAudioDriver>(std::move(audio), api == RtAudio::UNIX_JACK);
  } catch (const std::exception& e) {
    Report(e.what());
    return nullptr;
  }
}

} // namespace kit
