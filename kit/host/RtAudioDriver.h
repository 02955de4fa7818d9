#pragma once
// IAudioDriver on RtAudio. Every RtAudio call is made inside a try block; errors and warnings
// reach the error sink (standard error in the application) and turn into a false result.

#include "kit/host/AudioDriver.h"
#include "kit/host/HostSettings.h"

#include <memory>
#include <string>

namespace kit {

using AudioErrorSink = void (*)(const std::string& text);

// A driver for ALSA (kDriverAlsa) or JACK (kDriverJack); null for other types, for an API this
// RtAudio lacks, or when RtAudio cannot be made. The sink is process-wide (RtAudio passes no
// user data to its error callback); the latest driver's sink wins.
std::unique_ptr<IAudioDriver> CreateRtAudioDriver(uint32_t driverType, AudioErrorSink sink);

} // namespace kit
