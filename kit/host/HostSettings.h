#pragma once
// The standalone host's device settings and the settings file that keeps them
// ("settings.ini": sections [audio] and [midi]). Everything read from the file is outside input:
// unknown keys are ignored, malformed numbers keep the default, and values that the devices do
// not offer are replaced by defaults when the host resolves them.

#include <array>
#include <cstdint>
#include <string>

namespace kit {

enum EDriverType : uint32_t { kDriverAlsa = 0, kDriverJack = 1, kDriverTypeCount = 2 };
inline constexpr std::array<const char*, kDriverTypeCount> kDriverTypeNames = {"ALSA", "JACK"};

// Device buffer sizes the preferences offer, in frames.
inline constexpr std::array<uint32_t, 9> kBufferSizeChoices = {32, 64, 96, 128, 192, 256, 512, 1024, 2048};

inline constexpr uint32_t kDefaultSampleRate = 44100;
inline constexpr uint32_t kDefaultBufferSize = 512;
inline constexpr uint32_t kMidiChannelCount = 16; // channel 0 means all
inline constexpr uint32_t kMaxDeviceChannel = 256;

struct HostSettings {
  std::string audioInputDevice;
  std::string audioOutputDevice;
  std::string midiInputPort;
  std::string midiOutputPort;
  uint32_t driverType = kDriverAlsa;
  uint32_t sampleRate = kDefaultSampleRate;
  uint32_t bufferSize = kDefaultBufferSize;
  uint32_t midiInputChannel = 0;
  uint32_t midiOutputChannel = 0;
  uint32_t audioInput1 = 1;
  uint32_t audioInput2 = 2;
  uint32_t audioOutput1 = 1;
  uint32_t audioOutput2 = 2;

  bool operator==(const HostSettings&) const = default;
};

// Parses settings text; fields the text does not set, or sets to a value outside the fixed
// choices (driver, buffer size, channels), keep their defaults. Sample rates and device names
// depend on the devices and are checked when they are resolved.
HostSettings ParseHostSettings(const std::string& text);
std::string FormatHostSettings(const HostSettings& settings);

// Reads the file (regular files only, at most 64 KiB); a missing or unreadable file gives defaults.
HostSettings LoadHostSettings(const std::string& path);
// Writes a temporary file in the same folder, flushes it to the disk and renames it over the
// old file, creating the folder, so a failed or interrupted save leaves the last saved settings
// whole. False when anything failed; reason (when given) then says what, with the system's words.
bool SaveHostSettings(const std::string& path, const HostSettings& settings, std::string* reason = nullptr);

// Path of the settings file for an application: <config folder>/<app>/settings.ini.
std::string HostSettingsPath(const std::string& appName);

bool IsOfferedBufferSize(uint32_t frames);

} // namespace kit
