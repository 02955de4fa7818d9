/*
 * Turns an AudioFailure into the error box's text: a fixed opening line, one sentence naming the
 * driver, the device and the cause, and where the preferences are.
 */
#include "app/AudioFailure.h"

#include "kit/host/HostSettings.h"

namespace orvelle {
namespace {

std::string DriverName(uint32_t driverType) {
  // A type outside the name table gets a generic name.
  return driverType < kit::kDriverTypeCount ? kit::kDriverTypeNames[driverType] : "The audio driver";
}

std::string DeviceName(const std::string& device) {
  return device.empty() ? "the default device" : "\"" + device + "\"";
}

// The library's messages mostly end in a full stop or an exclamation mark already.
std::string Sentence(const std::string& text) {
  const char last = text.empty() ? ' ' : text.back();
  // An empty text becomes ".".
  return last == '.' || last == '!' || last == '?' ? text : text + ".";
}

std::string Cause(const AudioFailure& f) {
  const std::string driver = DriverName(f.driverType);
  const std::string device = DeviceName(f.device);
  switch (f.kind) {
  case AudioFailure::EKind::kNoDevice:
    return Sentence(driver + " cannot play through " + device + ": " +
                    (f.reason.empty() ? "the device is not there, and there is no default output device" : f.reason));
  case AudioFailure::EKind::kOpenFailed:
    return Sentence(driver + " could not open " + device + " at " + std::to_string(f.sampleRate) + " Hz: " +
                    (f.reason.empty() ? "the device refused the stream" : f.reason));
  case AudioFailure::EKind::kServerStopped:
    return "The JACK server stopped while Orvelle played through " + device +
           ". Orvelle is waiting for it and plays on as soon as it runs again.";
  }
  // Reached only for a kind outside the three cases.
  return {};
}

} // namespace

std::string AudioSettingsErrorText(const AudioFailure& failure) {
  return "Please check the audio settings.\n\n" + Cause(failure) +
         "\n\nThe driver and the devices are chosen in File \u203a Preferences.";
}

} // namespace orvelle
