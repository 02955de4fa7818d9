/*
 * Answers lookups over one probed snapshot of a driver's devices and builds that snapshot.
 * ProbeAudioDevices copies the driver's devices, sorts their ids into input and output lists by
 * channel count, and keeps each default only when the matching list holds it. Find, Name and
 * CommonSampleRates all go through Info's linear search of devices.
 */
#include "kit/host/AudioDeviceList.h"

#include <algorithm>

namespace kit {

std::optional<uint32_t> AudioDeviceList::Find(const std::string& name, bool input) const {
  const auto& ids = input ? inputIds : outputIds;
  for (uint32_t id : ids) {
    // Searches only the ids of the asked kind, in driver order, so when two devices share a name
    // the first one listed wins.
    if (const AudioDeviceInfo* info = Info(id); info != nullptr && info->name == name)
      return id;
  }
  return std::nullopt;
}

const AudioDeviceInfo* AudioDeviceList::Info(uint32_t id) const {
  for (const auto& d : devices) {
    // The pointer points into devices and goes stale once that vector is changed or reassigned.
    if (d.id == id)
      return &d;
  }
  return nullptr;
}

std::string AudioDeviceList::Name(uint32_t id) const {
  const AudioDeviceInfo* info = Info(id);
  return info != nullptr ? info->name : std::string();
}

std::vector<uint32_t> AudioDeviceList::CommonSampleRates(std::optional<uint32_t> inputId,
                                                         uint32_t outputId) const {
  const AudioDeviceInfo* out = Info(outputId);
  const AudioDeviceInfo* in = inputId ? Info(*inputId) : nullptr;
  if (out == nullptr)
    return in != nullptr ? in->sampleRates : std::vector<uint32_t>{};
  if (in == nullptr)
    return out->sampleRates;
  // Keeps the output's order: output {44100, 48000, 96000} with input {48000, 44100} gives {44100,
  // 48000}.
  std::vector<uint32_t> common;
  for (uint32_t rate : out->sampleRates) {
    if (std::find(in->sampleRates.begin(), in->sampleRates.end(), rate) != in->sampleRates.end())
      common.push_back(rate);
  }
  return common;
}

AudioDeviceList ProbeAudioDevices(IAudioDriver* driver) {
  AudioDeviceList list;
  if (driver == nullptr)
    return list;
  list.devices = driver->Devices();
  for (const auto& d : list.devices) {
    // A device with both input and output channels goes into both lists.
    if (d.inputChannels > 0)
      list.inputIds.push_back(d.id);
    if (d.outputChannels > 0)
      list.outputIds.push_back(d.id);
  }
  const auto listed = [](const std::vector<uint32_t>& ids, std::optional<uint32_t> id) {
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end() ? id : std::nullopt;
  };
  list.defaultInput = listed(list.inputIds, driver->DefaultInputDevice());
  list.defaultOutput = listed(list.outputIds, driver->DefaultOutputDevice());
  return list;
}

} // namespace kit
