#pragma once
// The device probe: what an audio driver offers, captured once on the UI thread so that the
// preferences dialog and the device resolution read one consistent list.

#include "kit/host/AudioDriver.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct AudioDeviceList {
  std::vector<AudioDeviceInfo> devices;
  std::vector<uint32_t> inputIds;  // devices with input channels, in driver order
  std::vector<uint32_t> outputIds; // devices with output channels
  std::optional<uint32_t> defaultInput;
  std::optional<uint32_t> defaultOutput;

  // The id of the device of that kind with exactly this name.
  std::optional<uint32_t> Find(const std::string& name, bool input) const;
  // Name of a device id; empty when the id is unknown.
  std::string Name(uint32_t id) const;
  const AudioDeviceInfo* Info(uint32_t id) const;
  // Rates both devices support (in the output's order); either may be unknown (then the other's).
  std::vector<uint32_t> CommonSampleRates(std::optional<uint32_t> inputId, uint32_t outputId) const;
};

// Probes a driver; a null driver gives an empty list. Defaults are kept only when they name a
// listed device of the right kind (some back ends report device 0 even when there is none).
AudioDeviceList ProbeAudioDevices(IAudioDriver* driver);

} // namespace kit
