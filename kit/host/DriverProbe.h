#pragma once
// Makes an audio driver and reads its device list away from the UI thread. Against a JACK server
// that has stopped this takes 10 to 40 ms (each client the library tries to open fails only
// after 8 to 15 ms), against one that hangs it waits without end, and against one that runs it
// takes a few hundred milliseconds: the UI thread only looks whether the answer has come.

#include "kit/host/AudioDeviceList.h"
#include "kit/host/AudioDriver.h"

#include <functional>
#include <memory>

namespace kit {

// Runs a job on some thread other than the caller's.
using RunAside = std::function<void(std::function<void()> job)>;

// A thread of its own for each job, left to end by itself.
void RunOnOwnThread(std::function<void()> job);

// How long the owner waits, when it goes, for a probe still running; after that the probe ends
// on its own.
inline constexpr int kDriverProbeWaitLimitMs = 500;

class DriverProbe {
public:
  using MakeDriver = std::function<std::unique_ptr<IAudioDriver>()>;

  DriverProbe(const RunAside& runAside, MakeDriver make);
  ~DriverProbe();
  DriverProbe(const DriverProbe&) = delete;
  DriverProbe& operator=(const DriverProbe&) = delete;

  bool Done() const;
  // Once done: the driver (null when none could be made), and what it offers into devices.
  std::unique_ptr<IAudioDriver> TakeDriver(AudioDeviceList& devices);

private:
  struct State;
  std::shared_ptr<State> mState;
};

} // namespace kit
