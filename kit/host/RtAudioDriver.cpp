#include "kit/host/RtAudioDriver.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace kit {
namespace {

std::atomic<AudioErrorSink> gErrorSink{nullptr};

void Report(const std::string& text) {
  if (AudioErrorSink sink = gErrorSink.load())
    sink(text);
}

// RtAudio calls this on whichever thread met the error; with it installed RtAudio does not throw
// from its own threads. Warnings (over- and underruns) come from the stream thread, which must
// not write to the console, so only errors are reported.
void ErrorTrampoline(RtAudioError::Type type, const std::string& text) {
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING)
    return;
  Report(text);
}

class RtAudioDriver final : public IAudioDriver {
public:
  explicit RtAudioDriver(std::unique_ptr<RtAudio> audio) : mAudio(std::move(audio)) {}

  ~RtAudioDriver() override { CloseStream(); }

  std::vector<AudioDeviceInfo> Devices() override {
    std::vector<AudioDeviceInfo> devices;
    try {
      const unsigned int count = mAudio->getDeviceCount();
      for (unsigned int id = 0; id < count; ++id) {
        const RtAudio::DeviceInfo info = mAudio->getDeviceInfo(id);
        if (!info.probed)
          continue;
        devices.push_back({id, info.name, info.inputChannels, info.outputChannels, info.sampleRates});
      }
    } catch (const std::exception& e) {
      Report(e.what());
    }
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
    RtAudio::StreamParameters out{output.deviceId, output.channels, output.firstChannel};
    RtAudio::StreamParameters in{};
    if (input != nullptr)
      in = {input->deviceId, input->channels, input->firstChannel};
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    unsigned int frames = bufferFrames;
    try {
      mAudio->openStream(&out, input != nullptr ? &in : nullptr, RTAUDIO_FLOAT64, sampleRate, &frames,
                         callback, user, &options, ErrorTrampoline);
    } catch (const std::exception& e) {
      Report(e.what());
      CloseStream();
      return false;
    }
    if (!IsStreamOpen())
      return false;
    bufferFrames = frames;
    return true;
  }

  bool StartStream() override {
    try {
      mAudio->startStream();
      return mAudio->isStreamRunning();
    } catch (const std::exception& e) {
      Report(e.what());
      return false;
    }
  }

  void AbortStream() override {
    try {
      if (mAudio->isStreamRunning())
        mAudio->abortStream();
    } catch (const std::exception& e) {
      Report(e.what());
    }
  }

  void CloseStream() override {
    try {
      if (mAudio->isStreamOpen())
        mAudio->closeStream();
    } catch (const std::exception& e) {
      Report(e.what());
    }
  }

  bool IsStreamOpen() override { return mAudio->isStreamOpen(); }
  bool IsStreamRunning() override { return mAudio->isStreamRunning(); }

private:
  template <typename Query> std::optional<uint32_t> Default(Query query) {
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
    return std::make_unique<RtAudioDriver>(std::move(audio));
  } catch (const std::exception& e) {
    Report(e.what());
    return nullptr;
  }
}

} // namespace kit
