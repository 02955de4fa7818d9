#pragma once
// The standalone host: owns the plug-in, the audio driver and the MIDI ports, keeps the device
// settings, opens the audio stream with its fallbacks and feeds the plug-in from the device
// callback in blocks of exactly kHostBlockSize frames. Everything runs on the UI thread except
// HostAudioCallback (the driver's audio thread) and MidiInputCallback (the MIDI thread).

#include "app/AudioFailure.h"
#include "kit/host/AudioDeviceList.h"
#include "kit/host/AudioDriver.h"
#include "kit/host/DriverProbe.h"
#include "kit/host/HostSettings.h"
#include "kit/host/MidiDriver.h"
#include "kit/host/PreferencesHost.h"
#include "kit/plugin/IPlugAPP.h"
#include "kit/plugin/UITimer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvelle {

inline constexpr uint32_t kHostBlockSize = 64;
inline constexpr int kStopPollMs = 10;
// A device that stops calling back must not hold the UI thread: after this the stream is
// aborted without the acknowledgement.
inline constexpr int kStopWaitLimitMs = 500;
// A stream whose server went away is tried again this often until it runs.
inline constexpr std::chrono::milliseconds kReconnectInterval{1000};

class AppHost final : public kit::IPreferencesHost {
public:
  // Where the host gets its devices and shows its messages; tests substitute fakes.
  struct Backends {
    std::function<std::unique_ptr<kit::IAudioDriver>(uint32_t driverType)> makeAudioDriver;
    std::function<std::unique_ptr<kit::IMidiInput>(uint32_t driverType, std::string& error)> makeMidiInput;
    std::function<std::unique_ptr<kit::IMidiOutput>(uint32_t driverType, std::string& error)> makeMidiOutput;
    // May return before the user has answered: the UI thread's timers keep running.
    std::function<void(const std::string& text, const std::string& title)> showMessage;
    // Where work that may block (a driver probe) runs, away from the UI thread.
    kit::RunAside runAside = kit::RunOnOwnThread;
    // The UI thread's clock, which paces the reconnection attempts.
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  };
  // RtAudio, RtMidi and standard error for messages (the shell replaces showMessage).
  static Backends SystemBackends();

  AppHost(std::unique_ptr<kit::IPlugAPP> plugin, Backends backends, std::string settingsPath);
  // Shutdown order: a reconnection attempt still out waited for (bounded), stream closed
  // (bounded wait), MIDI closed, then the plug-in deleted.
  ~AppHost() override;
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  // Settings file, audio driver, device probe, MIDI ports and port selection, then every
  // parameter once through the plug-in's parameter-change hook.
  void Initialise();

  bool RecreateAudioDriver();
  // Resolves the settings' devices and opens the stream; when that fails the user is told why.
  bool ApplyAudioDevices();
  bool OpenAudioStream(std::optional<uint32_t> inputId, uint32_t outputId, uint32_t sampleRate,
                       uint32_t bufferFrames);
  bool CreateMidiPorts();
  // Opens the MIDI ports the settings name (none when the name is not listed).
  void SelectMidiPorts();
  // Fades the stream out, waits (bounded) for the callback to acknowledge, aborts and closes. A
  // stream that its server no longer feeds is aborted at once.
  void CloseStream();
  // UI timer: a stream that its server stopped feeding (a period change, a shutdown) is tried
  // again at once, with what the server now offers, and then every kReconnectInterval until it
  // runs; the first failure tells the user. The driver is made and probed away from the UI
  // thread; only a server that answered is opened here.
  void CheckStream();
  // False when the file could not be written; the user is told, once for the same failure.
  bool SaveSettings();

  static int HostAudioCallback(void* output, void* input, unsigned int frames, double streamTime,
                               unsigned int status, void* user);
  static void MidiInputCallback(double timeStamp, const unsigned char* bytes, size_t size, void* user);
  static void AudioErrorCallback(const std::string& text);

  kit::IPlugAPP& Plugin() { return *mPlugin; }

  // IPreferencesHost
  kit::HostSettings& CurrentSettings() override { return mCurrentSettings; }
  const kit::HostSettings& ActiveSettings() const override { return mActiveSettings; }
  const kit::AudioDeviceList& AudioDevices() const override { return mAudioDevices; }
  const std::vector<std::string>& MidiInputPorts() const override { return mMidiInputPorts; }
  const std::vector<std::string>& MidiOutputPorts() const override { return mMidiOutputPorts; }
  bool ReprobeDriver() override;
  void RefreshDeviceLists() override;
  bool AudioRunning() override { return mDriver && mDriver->IsStreamRunning() && !mDriver->IsStreamLost(); }
  bool ApplyAudio() override { return ApplyAudioDevices(); }
  void ApplyMidi() override { SelectMidiPorts(); }
  bool IoDisabled() const override { return NoIO(); }

  bool NoIO() const { return mNoIO || !mScreenshotPath.empty(); }

  std::string mScreenshotPath;
  bool mNoIO = false;

private:
  void RunHostBlocks(const double* input, int nIn, double* output, uint32_t frames);
  void RunBlockInPlace(const double* input, int nIn, double* output, uint32_t frames, uint32_t offset);
  void PointExtraInputsAtSilence(int from);
  std::optional<uint32_t> ResolveDevice(const std::string& name, bool input, bool& substituted);
  // ApplyAudioDevices without the message: false with the cause in failure.
  bool OpenConfiguredStream(AudioFailure& failure);
  void ShowAudioSettingsError(const AudioFailure& failure);
  void ReadMidiPortNames();
  void BeginReconnecting();
  void TakeProbedDriver();
  // The MIDI ports of a server that went away are left unclosed; fresh ones are made once a
  // stream runs again.
  void AbandonMidiPorts();
  void StreamStarted();
  // True when the settings' MIDI input port is open.
  bool OpenMidiInput();
  uint32_t OfferedSampleRate(std::optional<uint32_t> inputId, uint32_t outputId);

  std::unique_ptr<kit::IPlugAPP> mPlugin;
  Backends mBackends;
  std::string mSettingsPath;
  std::unique_ptr<kit::IAudioDriver> mDriver;
  std::unique_ptr<kit::IMidiInput> mMidiIn;
  std::unique_ptr<kit::IMidiOutput> mMidiOut;
  // Runs CheckStream (none in tests, which call it by hand).
  std::unique_ptr<kit::IUITimer> mStreamTimer;

  // A lost stream being reconnected.
  bool mAwaitingStream = false;
  bool mServerStopped = false; // it was lost because its server went away
  bool mLossReported = false;
  std::string mLostDevice;
  std::unique_ptr<kit::DriverProbe> mProbe;
  uint32_t mProbeDriverType = 0;
  std::chrono::steady_clock::time_point mLastAttempt;
  // The MIDI ports went with their server: made anew with the next stream, and the settings'
  // input looked for until its client is back.
  bool mRenewMidiPorts = false;
  bool mMidiInputAwaited = false;

  kit::HostSettings mCurrentSettings;
  kit::HostSettings mActiveSettings;
  std::string mSaveFailure; // the last failed save's reason, already reported

  double mSampleRate = 0.0;
  uint32_t mStartCounter = 0;
  uint32_t mBufferFrames = 0;
  uint32_t mBlockCursor = 0;
  // Device buffers that are not whole blocks go through these, one block late.
  bool mCarrying = false;
  std::vector<double> mCarryInput;
  std::vector<double> mCarryOutput;

  int mOpenedInputChannels = 0;
  int mOpenedOutputChannels = 0;
  std::vector<double> mSilentInput;

  std::atomic<bool> mShuttingDown{false};
  std::atomic<bool> mStopRequested{false};
  std::atomic<bool> mStopAcknowledged{false};

  kit::AudioDeviceList mAudioDevices;
  std::vector<std::string> mMidiInputPorts;
  std::vector<std::string> mMidiOutputPorts;

  std::vector<const double*> mInputPointers;
  std::vector<double*> mOutputPointers;
};

} // namespace orvelle
