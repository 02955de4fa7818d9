#pragma once
// What the preferences dialog needs of the standalone host. UI thread only.

#include "kit/host/AudioDeviceList.h"
#include "kit/host/HostSettings.h"

#include <string>
#include <vector>

namespace kit {

class IPreferencesHost {
public:
  virtual ~IPreferencesHost() = default;

  // The settings being edited; the dialog writes its fields here before applying.
  virtual HostSettings& CurrentSettings() = 0;
  // The settings the running stream was opened with.
  virtual const HostSettings& ActiveSettings() const = 0;
  virtual const AudioDeviceList& AudioDevices() const = 0;
  virtual const std::vector<std::string>& MidiInputPorts() const = 0;
  virtual const std::vector<std::string>& MidiOutputPorts() const = 0;
  // Re-creates the audio driver for CurrentSettings().driverType and reads the device and port
  // lists afresh.
  virtual bool ReprobeDriver() = 0;
  // Reads the device and port lists afresh (devices and clients come and go while the program
  // runs), leaving the driver and a running stream as they are.
  virtual void RefreshDeviceLists() = 0;
  // A stream runs and is fed.
  virtual bool AudioRunning() = 0;
  virtual bool ApplyAudio() = 0;
  virtual void ApplyMidi() = 0;
  // No devices exist at all (no-I/O mode): the lists stay empty.
  virtual bool IoDisabled() const = 0;
};

} // namespace kit
