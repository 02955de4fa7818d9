#pragma once
// Why no audio stream runs, and the text of the box that tells the user so.

#include <cstdint>
#include <string>

namespace orvelle {

struct AudioFailure {
  enum class EKind {
    kNoDevice,      // the driver offers neither the named output device nor a default one
    kOpenFailed,    // the device is there but refused the stream
    kServerStopped, // the JACK server went away while the stream ran; it is being waited for
  };
  EKind kind = EKind::kNoDevice;
  uint32_t driverType = 0;
  std::string device;  // the output device the settings name; empty means the default one
  uint32_t sampleRate = 0;
  std::string reason;  // the driver's own words, when it gave any
};

// "Please check the audio settings", then the driver, the device and the cause, then where
// the settings are changed.
std::string AudioSettingsErrorText(const AudioFailure& failure);

} // namespace orvelle
