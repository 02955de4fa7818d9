#pragma once
// The standalone host's MIDI ports behind a small interface returning plain results; the RtMidi
// implementation catches every RtMidi error where it happens. Calls are made on the UI thread;
// the input handler runs on the MIDI library's own thread.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kit {

using MidiInputHandler = void (*)(double timeStamp, const unsigned char* bytes, size_t size,
                                  void* user);

class IMidiPort {
public:
  virtual ~IMidiPort() = default;
  virtual std::vector<std::string> PortNames() = 0;
  // Opens the listed port with exactly this name (closing any open one); false when absent.
  virtual bool OpenPort(const std::string& name) = 0;
  virtual void ClosePort() = 0;
};

class IMidiInput : public IMidiPort {
public:
  // Installs the handler; system-exclusive and active sensing pass, MIDI time code does not.
  virtual void SetHandler(MidiInputHandler handler, void* user) = 0;
  virtual void CancelHandler() = 0;
};

class IMidiOutput : public IMidiPort {};

// Keeps a port whose JACK server went away until the process ends, unclosed: closing or deleting
// it would make the library touch memory the dead server took back. Its handler must be cancelled.
void AbandonMidiPort(std::unique_ptr<IMidiPort> port);

// RtMidi ports, trying the JACK API first when preferJack, else ALSA's sequencer first, then the
// other. Null with a message in error when neither works.
std::unique_ptr<IMidiInput> CreateRtMidiInput(bool preferJack, std::string& error);
std::unique_ptr<IMidiOutput> CreateRtMidiOutput(bool preferJack, std::string& error);

} // namespace kit
