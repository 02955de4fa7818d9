/*
 * Runs the standalone host. Initialise loads the settings and makes the audio driver and the MIDI
 * ports, and ApplyAudioDevices resolves the settings' devices and opens the stream through
 * OpenAudioStream. The driver's thread calls HostAudioCallback, which fades in the first buffer
 * and fades out a requested stop, and hands the plug-in blocks of kHostBlockSize frames, either in
 * place or through carry buffers. CloseStream and the callback hand over a stop through
 * mStopRequested and mStopAcknowledged. A UI timer runs CheckStream, which notices a lost stream,
 * probes a fresh driver away from the UI thread and reopens the stream, and renews the MIDI ports
 * when the server went away.
 */
#include "app/AppHost.h"

#include "kit/host/BufferFade.h"
#include "kit/host/RtAudioDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace orvelle {
namespace {

// Expected length of a channel message from its status byte.
size_t ChannelMessageLength(uint8_t status) {
  // The upper four bits give the kind: program change (0xC) and channel pressure (0xD) carry one
  // data byte and the other channel kinds carry two, so 0xC3 gives 2 and 0x93 gives 3.
  const uint8_t kind = status >> 4;
  return (kind == 0xC || kind == 0xD) ? 2 : 3;
}

} // namespace

AppHost::Backends AppHost::SystemBackends() {
  Backends b;
  b.makeAudioDriver = [](uint32_t driverType) {
    return kit::CreateRtAudioDriver(driverType, &AppHost::AudioErrorCallback);
  };
  b.makeMidiInput = [](uint32_t driverType, std::string& error) {
    // The MIDI ports use JACK exactly when the audio driver does.
    return kit::CreateRtMidiInput(driverType == kit::kDriverJack, error);
  };
  b.makeMidiOutput = [](uint32_t driverType, std::string& error) {
    return kit::CreateRtMidiOutput(driverType == kit::kDriverJack, error);
  };
  b.showMessage = [](const std::string& text, const std::string& title) {
    std::cerr << title << ": " << text << "\n";
  };
  return b;
}

AppHost::AppHost(std::unique_ptr<kit::IPlugAPP> plugin, Backends backends, std::string settingsPath)
  : mPlugin(std::move(plugin)), mBackends(std::move(backends)), mSettingsPath(std::move(settingsPath)) {
  // The timer starts before Initialise. With no driver, no probe and nothing awaited, CheckStream
  // only reads the clock.
  mStreamTimer = kit::StartUITimer(kit::IPlugAPP::kUITimerIntervalMs, [this] { CheckStream(); });
}

AppHost::~AppHost() {
  // The timer goes first so that CheckStream cannot start a probe during teardown. mShuttingDown
  // is set before anything closes, so that MIDI callbacks drop their messages, and the plug-in
  // goes last because both callbacks reach it.
  mStreamTimer.reset();
  mProbe.reset();
  mShuttingDown.store(true);
  CloseStream();
  if (mMidiIn) {
    mMidiIn->CancelHandler();
    mMidiIn->ClosePort();
  }
  if (mMidiOut)
    mMidiOut->ClosePort();
  mMidiIn.reset();
  mMidiOut.reset();
  mDriver.reset();
  mPlugin.reset();
}

void AppHost::Initialise() {
  // Without a path the default settings are used and SaveSettings writes nothing.
  if (!mSettingsPath.empty())
    mCurrentSettings = kit::LoadHostSettings(mSettingsPath);
  RecreateAudioDriver();
  // CreateMidiPorts returns true under NoIO without making ports, so ports are selected only when
  // I/O is on.
  if (CreateMidiPorts() && !NoIO())
    SelectMidiPorts();
  mPlugin->OnParamReset(kit::EParamSource::kReset);
}

bool AppHost::RecreateAudioDriver() {
  // The stream is closed before its driver is destroyed, and the device list is emptied so that a
  // NoIO run lists no devices.
  CloseStream();
  mDriver.reset();
  mAudioDevices = {};
  if (NoIO())
    return true;
  if (mBackends.makeAudioDriver)
    mDriver = mBackends.makeAudioDriver(mCurrentSettings.driverType);
  mAudioDevices = kit::ProbeAudioDevices(mDriver.get());
  // False when there is no factory or the factory made nothing.
  return mDriver != nullptr;
}

bool AppHost::ReprobeDriver() {
  const bool made = RecreateAudioDriver();
  ReadMidiPortNames();
  return made;
}

void AppHost::RefreshDeviceLists() {
  if (NoIO())
    return;
  // Probing leaves a running stream as it is.
  mAudioDevices = kit::ProbeAudioDevices(mDriver.get());
  ReadMidiPortNames();
}

void AppHost::ReadMidiPortNames() {
  if (mMidiIn)
    mMidiInputPorts = mMidiIn->PortNames();
  if (mMidiOut)
    mMidiOutputPorts = mMidiOut->PortNames();
}

void AppHost::CheckStream() {
  // A loss is detected first, so that the same tick can already start the reconnection.
  if (mDriver && mDriver->IsStreamLost())
    BeginReconnecting();
  // A finished probe is taken at once, whatever the pacing.
  if (mProbe && mProbe->Done())
    TakeProbedDriver();
  const auto now = mBackends.now();
  if (now - mLastAttempt < kReconnectInterval)
    return;
  // Only one probe runs at a time; a new one starts at most once per kReconnectInterval.
  if (mAwaitingStream && !mProbe) {
    mLastAttempt = now;
    mProbeDriverType = mCurrentSettings.driverType;
    mProbe = std::make_unique<kit::DriverProbe>(
      mBackends.runAside, [make = mBackends.makeAudioDriver, type = mProbeDriverType] {
        return make ? make(type) : nullptr;
      });
  } else if (mMidiInputAwaited && !mAwaitingStream) {
    mLastAttempt = now;
    mMidiInputAwaited = !OpenMidiInput();
  }
}

void AppHost::BeginReconnecting() {
  // This is read before CloseStream, while the lost driver can still tell why the stream ended.
  mServerStopped = mDriver->IsServerGone();
  if (mServerStopped)
    AbandonMidiPorts();
  // This is the device that actually played, kept for the message, since the current settings may
  // change meanwhile.
  mLostDevice = mActiveSettings.audioOutputDevice;
  CloseStream();
  mAwaitingStream = true;
  mLossReported = false;
  // The first attempt goes at once.
  mLastAttempt = mBackends.now() - kReconnectInterval;
}

void AppHost::TakeProbedDriver() {
  kit::AudioDeviceList devices;
  // The probe hands over the driver together with the device list it read.
  std::unique_ptr<kit::IAudioDriver> driver = mProbe->TakeDriver(devices);
  mProbe.reset();
  // Preferences may have opened a stream or chosen another driver meanwhile.
  if (!mAwaitingStream || mProbeDriverType != mCurrentSettings.driverType)
    return;
  CloseStream();
  mDriver = std::move(driver);
  mAudioDevices = std::move(devices);
  AudioFailure failure;
  // Only the first failure after a loss is shown; later failed attempts stay silent until
  // BeginReconnecting clears the flag.
  if (OpenConfiguredStream(failure) || mLossReported)
    return;
  mLossReported = true;
  if (mServerStopped)
    failure = {AudioFailure::EKind::kServerStopped, kit::kDriverJack, mLostDevice, 0, {}};
  ShowAudioSettingsError(failure);
}

void AppHost::AbandonMidiPorts() {
  if (mMidiIn) {
    // The handler is cancelled before the port changes owner, so that no late message reaches the
    // host.
    mMidiIn->CancelHandler();
    kit::AbandonMidiPort(std::move(mMidiIn));
  }
  if (mMidiOut)
    kit::AbandonMidiPort(std::move(mMidiOut));
  mMidiInputPorts.clear();
  mMidiOutputPorts.clear();
  mRenewMidiPorts = true;
}

void AppHost::StreamStarted() {
  mAwaitingStream = false;
  // Ports are made anew only after their server went away.
  if (!mRenewMidiPorts)
    return;
  mRenewMidiPorts = false;
  if (!CreateMidiPorts())
    return;
  // The client that offers the settings' input may come back after the server: until then it
  // is looked for with the same pace.
  mMidiInputAwaited = true;
  SelectMidiPorts();
  // The next look for the input waits a full interval from now.
  mLastAttempt = mBackends.now();
}

void AppHost::ShowAudioSettingsError(const AudioFailure& failure) {
  if (mBackends.showMessage)
    mBackends.showMessage(AudioSettingsErrorText(failure), "Error");
}

std::optional<uint32_t> AppHost::ResolveDevice(const std::string& name, bool input, bool& substituted) {
  // A listed name wins. Otherwise the direction's default is used, and substituted is set; it is
  // never cleared, so the caller collects substitutions over several calls.
  if (auto id = mAudioDevices.Find(name, input))
    return id;
  const auto fallback = input ? mAudioDevices.defaultInput : mAudioDevices.defaultOutput;
  if (!fallback)
    return std::nullopt;
  substituted = true;
  const auto& ids = input ? mAudioDevices.inputIds : mAudioDevices.outputIds;
  if (!ids.empty()) {
    std::string& stored = input ? mCurrentSettings.audioInputDevice : mCurrentSettings.audioOutputDevice;
    // The stored name follows the substitute only when that direction lists any devices.
    stored = mAudioDevices.Name(*fallback);
  }
  return fallback;
}

uint32_t AppHost::OfferedSampleRate(std::optional<uint32_t> inputId, uint32_t outputId) {
  const std::vector<uint32_t> offered = mAudioDevices.CommonSampleRates(inputId, outputId);
  const auto isOffered = [&](uint32_t rate) {
    return std::find(offered.begin(), offered.end(), rate) != offered.end();
  };
  const uint32_t wanted = mCurrentSettings.sampleRate;
  // An empty list gives nothing to check against, so the wanted rate is kept. For example, wanted
  // 96000 with {44100, 48000} offered gives kDefaultSampleRate when that is offered, and 44100
  // otherwise.
  if (offered.empty() || isOffered(wanted))
    return wanted;
  if (isOffered(kit::kDefaultSampleRate))
    return kit::kDefaultSampleRate;
  return offered.front();
}

bool AppHost::ApplyAudioDevices() {
  if (NoIO())
    return true;
  AudioFailure failure;
  if (OpenConfiguredStream(failure))
    return true;
  ShowAudioSettingsError(failure);
  return false;
}

bool AppHost::OpenConfiguredStream(AudioFailure& failure) {
  // JACK is one server for both directions, so the input goes by the output's name.
  const std::string& inputName = mCurrentSettings.driverType == kit::kDriverJack
                                   ? mCurrentSettings.audioOutputDevice
                                   : mCurrentSettings.audioInputDevice;
  // One flag covers both devices and the rate, so a single save records every substitution.
  bool changed = false;
  // A machine without any input device plays output-only instead of not at all.
  const std::optional<uint32_t> inputId = ResolveDevice(inputName, true, changed);
  const std::optional<uint32_t> outputId = ResolveDevice(mCurrentSettings.audioOutputDevice, false, changed);
  if (outputId) {
    const uint32_t rate = OfferedSampleRate(inputId, *outputId);
    changed = changed || rate != mCurrentSettings.sampleRate;
    mCurrentSettings.sampleRate = rate;
  }
  if (changed)
    SaveSettings();
  // The failure is prefilled as a missing device; an open failure below overwrites its kind and
  // its reason.
  failure = {AudioFailure::EKind::kNoDevice, mCurrentSettings.driverType, mCurrentSettings.audioOutputDevice,
             mCurrentSettings.sampleRate, {}};
  if (!outputId) {
    // A driver that lists devices but not this one has no reason of its own to give.
    if (mAudioDevices.devices.empty())
      failure.reason = mDriver ? mDriver->LastError() : "the driver could not be started";
    return false;
  }
  if (OpenAudioStream(inputId, *outputId, mCurrentSettings.sampleRate, mCurrentSettings.bufferSize))
    return true;
  failure.kind = AudioFailure::EKind::kOpenFailed;
  failure.reason = mDriver ? mDriver->LastError() : std::string();
  return false;
}

bool AppHost::OpenAudioStream(std::optional<uint32_t> inputId, uint32_t outputId, uint32_t sampleRate,
                              uint32_t bufferFrames) {
  CloseStream();
  if (!mDriver)
    return false;
  const int pluginInputs = mPlugin->NInChans();
  const int pluginOutputs = mPlugin->NOutChans();
  // The carry state and the stop flags are reset before the driver can call back. mStartCounter 0
  // makes the first callback fade in.
  mBufferFrames = bufferFrames;
  mBlockCursor = 0;
  mStartCounter = 0;
  mCarrying = false;
  mStopRequested.store(false);
  mStopAcknowledged.store(false);

  // The plug-in is prepared before any audio runs.
  mSampleRate = sampleRate;
  mPlugin->SetBlockSize(static_cast<int>(kHostBlockSize));
  mPlugin->SetSampleRate(mSampleRate);
  mPlugin->ResetDsp();

  // All inputs, then one, then output only.
  std::vector<int> attempts;
  if (inputId && pluginInputs > 0) {
    attempts.push_back(pluginInputs);
    if (pluginInputs >= 2)
      attempts.push_back(1);
  }
  attempts.push_back(0);
  const kit::AudioStreamSide output{outputId, static_cast<uint32_t>(pluginOutputs), 0};
  int openedInputs = -1;
  uint32_t frames = bufferFrames;
  for (int inputs : attempts) {
    const kit::AudioStreamSide input{inputId.value_or(0), static_cast<uint32_t>(inputs), 0};
    // Each attempt starts from the requested size; the size left after the attempt that opened
    // becomes mBufferFrames.
    frames = bufferFrames;
    if (mDriver->OpenStream(output, inputs > 0 ? &input : nullptr, sampleRate, frames,
                            &AppHost::HostAudioCallback, this)) {
      openedInputs = inputs;
      break;
    }
  }
  if (openedInputs < 0)
    return false;

  mBufferFrames = frames;
  mOpenedInputChannels = openedInputs;
  mOpenedOutputChannels = pluginOutputs;
  // The pointer arrays are sized to the plug-in's channels, not to the opened ones, and only ever
  // grow. The inputs that were not opened point at silence.
  if (mInputPointers.size() < static_cast<size_t>(pluginInputs))
    mInputPointers.resize(static_cast<size_t>(pluginInputs));
  if (mOutputPointers.size() < static_cast<size_t>(pluginOutputs))
    mOutputPointers.resize(static_cast<size_t>(pluginOutputs));
  // A block is read whole even when the device buffer is shorter.
  mSilentInput.assign(std::max(mBufferFrames, kHostBlockSize), 0.0);
  mCarryInput.assign(static_cast<size_t>(openedInputs) * kHostBlockSize, 0.0);
  mCarryOutput.assign(static_cast<size_t>(pluginOutputs) * kHostBlockSize, 0.0);

  // The plug-in is marked running before the stream starts, and the mark is undone when the start
  // fails.
  mPlugin->SetAudioRunning(true);
  if (!mDriver->StartStream()) {
    mPlugin->SetAudioRunning(false);
    return false;
  }
  // The active settings change only once a stream really runs.
  mActiveSettings = mCurrentSettings;
  StreamStarted();
  return true;
}

void AppHost::CloseStream() {
  // A stream its server shut down is closed already; the plug-in's processing is freed all the same.
  if (mDriver && mDriver->IsStreamOpen()) {
    if (mDriver->IsStreamRunning()) {
      // A lost stream calls back no more: nothing would acknowledge the stop.
      if (!mDriver->IsStreamLost()) {
        mStopRequested.store(true, std::memory_order_release);
        // At most 500 ms in steps of 10 ms, that is 50 polls, before the stream is aborted without
        // an acknowledgement.
        for (int waited = 0; !mStopAcknowledged.load(std::memory_order_acquire) && waited < kStopWaitLimitMs;
             waited += kStopPollMs)
          std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
      }
      mDriver->AbortStream();
    }
    mDriver->CloseStream();
  }
  // This runs even when no stream was open.
  mPlugin->SetAudioRunning(false);
}

bool AppHost::CreateMidiPorts() {
  if (NoIO())
    return true;
  // This text is reported when a factory is missing.
  std::string error = "MIDI is unavailable";
  auto input = mBackends.makeMidiInput ? mBackends.makeMidiInput(mCurrentSettings.driverType, error) : nullptr;
  if (!input) {
    std::cerr << "\n" << error << "\n\n";
    return false;
  }
  mMidiIn = std::move(input);
  auto output = mBackends.makeMidiOutput ? mBackends.makeMidiOutput(mCurrentSettings.driverType, error) : nullptr;
  if (!output) {
    std::cerr << "\n" << error << "\n\n";
    return false;
  }
  mMidiOut = std::move(output);
  // The handler is set only once both ports exist.
  mMidiIn->SetHandler(&AppHost::MidiInputCallback, this);
  ReadMidiPortNames();
  return true;
}

void AppHost::SelectMidiPorts() {
  if (OpenMidiInput() || mCurrentSettings.midiInputPort.empty())
    mMidiInputAwaited = false;
  if (mMidiOut && !mMidiOut->OpenPort(mCurrentSettings.midiOutputPort))
    mMidiOut->ClosePort();
}

bool AppHost::OpenMidiInput() {
  if (!mMidiIn)
    return false;
  if (mMidiIn->OpenPort(mCurrentSettings.midiInputPort))
    return true;
  mMidiIn->ClosePort();
  return false;
}

bool AppHost::SaveSettings() {
  if (mSettingsPath.empty())
    return false;
  std::string reason;
  if (kit::SaveHostSettings(mSettingsPath, mCurrentSettings, &reason)) {
    // The record is cleared on success, so that a later repeat of the same failure is shown again.
    mSaveFailure.clear();
    return true;
  }
  // The same failure again (every later save while the folder stays unwritable) is not repeated.
  if (reason != mSaveFailure && mBackends.showMessage)
    mBackends.showMessage("Could not save the settings to " + mSettingsPath + " (" + reason + ").", "Error");
  mSaveFailure = reason;
  return false;
}

void AppHost::AudioErrorCallback(const std::string& text) {
  std::cerr << "\nerrorCallback: " << text << "\n\n";
}

void AppHost::MidiInputCallback(double, const unsigned char* bytes, size_t size, void* user) {
  auto* host = static_cast<AppHost*>(user);
  if (host == nullptr || bytes == nullptr || size == 0 || host->mShuttingDown.load())
    return;
  const uint8_t status = bytes[0];
  if (status == 0xF0) {
    // A system-exclusive message is passed on whole, whatever its length.
    host->mPlugin->PushLongMidiFromDevice(bytes, size);
    return;
  }
  // Only complete channel messages with proper data bytes reach the plug-in.
  if (status < 0x80 || status >= 0xF0)
    return;
  const size_t length = ChannelMessageLength(status);
  if (size < length)
    return;
  for (size_t i = 1; i < length; ++i) {
    if (bytes[i] >= 0x80)
      return;
  }
  kit::IMidiMsg msg;
  msg.mStatus = status;
  msg.mData1 = bytes[1];
  // For example, {0x90, 60, 100} gives data 60 and 100, and {0xC0, 5} gives data 5 and 0.
  msg.mData2 = length == 3 ? bytes[2] : 0;
  host->mPlugin->PushMidiFromDevice(msg);
}

void AppHost::PointExtraInputsAtSilence(int from) {
  // Every channel from `from` on shares one buffer, which is zeroed before the block.
  if (from >= static_cast<int>(mInputPointers.size()))
    return;
  std::fill_n(mSilentInput.data(), kHostBlockSize, 0.0);
  for (size_t c = static_cast<size_t>(from); c < mInputPointers.size(); ++c)
    mInputPointers[c] = mSilentInput.data();
}

void AppHost::RunBlockInPlace(const double* input, int nIn, double* output, uint32_t frames,
                              uint32_t offset) {
  for (int c = 0; c < nIn; ++c)
    mInputPointers[static_cast<size_t>(c)] = input + static_cast<size_t>(c) * frames + offset;
  PointExtraInputsAtSilence(nIn);
  for (int c = 0; c < mOpenedOutputChannels; ++c)
    mOutputPointers[static_cast<size_t>(c)] = output + static_cast<size_t>(c) * frames + offset;
  mPlugin->ProcessHostBlock(mInputPointers.data(), mOutputPointers.data(), static_cast<int>(kHostBlockSize));
}

void AppHost::RunHostBlocks(const double* input, int nIn, double* output, uint32_t frames) {
  // Whole blocks are rendered straight into the device buffers. Any other size switches to the
  // carry buffers for the rest of the stream: each block is rendered once its 64 input frames
  // have arrived and played out over the following callbacks, so no block reaches past a buffer.
  if (!mCarrying && frames % kHostBlockSize != 0)
    mCarrying = true;
  if (!mCarrying) {
    for (uint32_t offset = 0; offset < frames; offset += kHostBlockSize)
      RunBlockInPlace(input, nIn, output, frames, offset);
    return;
  }
  uint32_t done = 0;
  while (done < frames) {
    // For example, with 100 frames and the cursor at 0: 64 frames complete a block, and the 36
    // left set the cursor to 36. The next callback first takes 28 frames.
    const uint32_t run = std::min(kHostBlockSize - mBlockCursor, frames - done);
    for (int c = 0; c < nIn; ++c)
      std::memcpy(&mCarryInput[static_cast<size_t>(c) * kHostBlockSize + mBlockCursor],
                  input + static_cast<size_t>(c) * frames + done, run * sizeof(double));
    // Output is copied out before the block is rendered, so it plays the previous block.
    for (int c = 0; c < mOpenedOutputChannels; ++c)
      std::memcpy(output + static_cast<size_t>(c) * frames + done,
                  &mCarryOutput[static_cast<size_t>(c) * kHostBlockSize + mBlockCursor], run * sizeof(double));
    mBlockCursor += run;
    done += run;
    if (mBlockCursor == kHostBlockSize) {
      mBlockCursor = 0;
      for (int c = 0; c < nIn; ++c)
        mInputPointers[static_cast<size_t>(c)] = &mCarryInput[static_cast<size_t>(c) * kHostBlockSize];
      PointExtraInputsAtSilence(nIn);
      for (int c = 0; c < mOpenedOutputChannels; ++c)
        mOutputPointers[static_cast<size_t>(c)] = &mCarryOutput[static_cast<size_t>(c) * kHostBlockSize];
      mPlugin->ProcessHostBlock(mInputPointers.data(), mOutputPointers.data(), static_cast<int>(kHostBlockSize));
    }
  }
}

int AppHost::HostAudioCallback(void* output, void* input, unsigned int frames, double, unsigned int,
                               void* user) {
  auto* host = static_cast<AppHost*>(user);
  auto* out = static_cast<double*>(output);
  auto* in = static_cast<double*>(input);
  // A missing buffer counts as zero channels.
  const int nIn = in != nullptr ? host->mOpenedInputChannels : 0;
  const int nOut = out != nullptr ? host->mOpenedOutputChannels : 0;
  const bool stopRequested = host->mStopRequested.load(std::memory_order_acquire);
  const bool fade = host->mStartCounter == 0 || stopRequested;
  // After the stop is acknowledged the callback writes only silence and no longer runs the
  // plug-in.
  if (host->mStopAcknowledged.load(std::memory_order_relaxed)) {
    if (out != nullptr)
      std::fill_n(out, static_cast<size_t>(nOut) * frames, 0.0);
  } else {
    if (fade)
      kit::ApplyBufferFade(in, nIn, frames, stopRequested);
    if (out != nullptr)
      host->RunHostBlocks(in, nIn, out, frames);
    if (fade) {
      kit::ApplyBufferFade(out, nOut, frames, stopRequested);
      if (stopRequested)
        host->mStopAcknowledged.store(true, std::memory_order_release);
    }
  }
  // The counter saturates at 1 (0, 1, 1, ...), so only the first callback fades in.
  host->mStartCounter = std::min(host->mStartCounter + 1, 1u);
  return 0;
}

} // namespace orvelle
