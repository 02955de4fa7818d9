#pragma once
// The small interface through which the standalone host talks to an audio back end. Every call
// returns plainly (bool or a value): implementations catch their library's errors right there,
// so a device problem never ends the program. All calls are made on the UI thread; only the
// stream callback runs on the driver's audio thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct AudioDeviceInfo {
  uint32_t id = 0;
  std::string name;
  uint32_t inputChannels = 0;
  uint32_t outputChannels = 0;
  std::vector<uint32_t> sampleRates;
};

// One side of a stream: device, channel count, first channel.
struct AudioStreamSide {
  uint32_t deviceId = 0;
  uint32_t channels = 0;
  uint32_t firstChannel = 0;
};

// Non-interleaved 64-bit buffers: channel c starts at c × frames. Returns 0 to keep running.
using AudioStreamCallback = int (*)(void* output, void* input, unsigned int frames,
                                    double streamTime, unsigned int status, void* user);

class IAudioDriver {
public:
  virtual ~IAudioDriver() = default;

  virtual std::vector<AudioDeviceInfo> Devices() = 0;
  // The system's default devices; empty when there is none of that kind.
  virtual std::optional<uint32_t> DefaultInputDevice() = 0;
  virtual std::optional<uint32_t> DefaultOutputDevice() = 0;

  // Opens (does not start) a stream; input may be absent. bufferFrames is the request and
  // returns the size the device chose. On failure nothing stays open.
  virtual bool OpenStream(const AudioStreamSide& output, const AudioStreamSide* input,
                          uint32_t sampleRate, uint32_t& bufferFrames,
                          AudioStreamCallback callback, void* user) = 0;
  virtual bool StartStream() = 0;
  // Stops at once without draining queued buffers.
  virtual void AbortStream() = 0;
  virtual void CloseStream() = 0;
  virtual bool IsStreamOpen() = 0;
  virtual bool IsStreamRunning() = 0;
  // True once a started stream is no longer fed by its server (its period changed, it shut
  // down): no callback will come again, and the stream must be closed and opened anew.
  virtual bool IsStreamLost() = 0;
  // True when the stream was lost because its server shut down: every other client this process
  // holds on that server (MIDI ports) died with it.
  virtual bool IsServerGone() = 0;
  // Why the last call came back empty or false, in the back end's words (for an empty device
  // list: why it offers none); empty when it gave no reason.
  virtual std::string LastError() = 0;
};

} // namespace kit
