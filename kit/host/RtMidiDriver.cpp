/*
 * Wraps RtMidi input and output ports behind IMidiInput and IMidiOutput, so a caller can open
 * ports by name and receive incoming messages through a plain function pointer. A port object is
 * made by trying the two Linux MIDI APIs in a preferred order and taking the first one that
 * actually comes up. Every RtMidi call is wrapped in a try block, and failures are printed to
 * standard error, so callers only ever see a false or empty result. Input messages arrive on
 * RtMidi's own thread and are forwarded through atomics that the UI thread sets and clears.
 */
#include "kit/host/MidiDriver.h"

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <exception>
#include <iostream>

namespace kit {
namespace {

// Passed to RtMidiIn as its queue size limit.
constexpr unsigned int kInputQueueLimit = 100;

// Errors met on RtMidi's own threads go here instead of being thrown there.
void PrintError(RtMidiError::Type, const std::string& text, void*) {
  std::cerr << "\n" << text << "\n\n";
}

// Only the order changes with the flag; both APIs are always tried.
std::vector<RtMidi::Api> ApiOrder(bool preferJack) {
  if (preferJack)
    return {RtMidi::UNIX_JACK, RtMidi::LINUX_ALSA};
  return {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
}

// If a call throws partway through, the names gathered before the failure are still returned.
template <typename Port> std::vector<std::string> ListPorts(Port& port) {
  std::vector<std::string> names;
  try {
    const unsigned int count = port.getPortCount();
    for (unsigned int i = 0; i < count; ++i)
      names.push_back(port.getPortName(i));
  } catch (const std::exception& e) {
    std::cerr << "\n" << e.what() << "\n\n";
  }
  return names;
}

// Any open port is closed first, so an empty or unknown name leaves the port closed and returns
// false. When several ports share the name, the first match wins.
template <typename Port> bool OpenNamed(Port& port, const std::string& name) {
  try {
    if (port.isPortOpen())
      port.closePort();
    if (name.empty())
      return false;
    const unsigned int count = port.getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
      if (port.getPortName(i) == name) {
        port.openPort(i);
        return port.isPortOpen();
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "\n" << e.what() << "\n\n";
  }
  return false;
}

template <typename Port> void CloseGuarded(Port& port) {
  try {
    if (port.isPortOpen())
      port.closePort();
  } catch (const std::exception& e) {
    std::cerr << "\n" << e.what() << "\n\n";
  }
}

class RtMidiInput final : public IMidiInput {
public:
  explicit RtMidiInput(std::unique_ptr<RtMidiIn> in) : mIn(std::move(in)) {}
  ~RtMidiInput() override {
    CancelHandler();
    ClosePort();
  }

  std::vector<std::string> PortNames() override { return ListPorts(*mIn); }
  bool OpenPort(const std::string& name) override { return OpenNamed(*mIn, name); }
  void ClosePort() override { CloseGuarded(*mIn); }

  // The user pointer is stored before the handler, so the trampoline never sees the new handler
  // paired with the old user pointer.
  void SetHandler(MidiInputHandler handler, void* user) override {
    try {
      mUser = user;
      mHandler = handler;
      mIn->setCallback(&RtMidiInput::Trampoline, this);
      // Keeps SysEx and active sensing messages but drops MIDI timing messages.
      mIn->ignoreTypes(false, true, false);
    } catch (const std::exception& e) {
      std::cerr << "\n" << e.what() << "\n\n";
    }
  }

  // The RtMidi callback is cancelled before the handler is cleared, so it stops firing before the
  // pointer is emptied.
  void CancelHandler() override {
    if (mHandler == nullptr)
      return;
    try {
      mIn->cancelCallback();
    } catch (const std::exception& e) {
      std::cerr << "\n" << e.what() << "\n\n";
    }
    mHandler = nullptr;
  }

private:
  // Runs on RtMidi's thread. Both fields are loaded atomically, and a message is forwarded only
  // while a handler is set.
  static void Trampoline(double timeStamp, std::vector<unsigned char>* message, void* self) {
    auto* input = static_cast<RtMidiInput*>(self);
    const MidiInputHandler handler = input->mHandler.load();
    if (message != nullptr && handler != nullptr)
      handler(timeStamp, message->data(), message->size(), input->mUser.load());
  }

  std::unique_ptr<RtMidiIn> mIn;
  // Read on RtMidi's thread.
  std::atomic<MidiInputHandler> mHandler{nullptr};
  std::atomic<void*> mUser{nullptr};
};

class RtMidiOutput final : public IMidiOutput {
public:
  explicit RtMidiOutput(std::unique_ptr<RtMidiOut> out) : mOut(std::move(out)) {}
  ~RtMidiOutput() override { ClosePort(); }

  std::vector<std::string> PortNames() override { return ListPorts(*mOut); }
  bool OpenPort(const std::string& name) override { return OpenNamed(*mOut, name); }
  void ClosePort() override { CloseGuarded(*mOut); }

private:
  std::unique_ptr<RtMidiOut> mOut;
};

template <typename Port, typename... Args>
std::unique_ptr<Port> MakePort(bool preferJack, std::string& error, Args... args) {
  // A constructor that silently falls back to another API is skipped. The error keeps the text of
  // the last exception, or a generic message if nothing threw.
  for (RtMidi::Api api : ApiOrder(preferJack)) {
    try {
      auto port = std::make_unique<Port>(api, args...);
      if (port->getCurrentApi() != api)
        continue;
      port->setErrorCallback(PrintError, nullptr);
      return port;
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (error.empty())
    error = "no MIDI system is available";
  return nullptr;
}

} // namespace

// Ports moved here are never destroyed, so their destructors, which cancel handlers and close
// ports, never run.
void AbandonMidiPort(std::unique_ptr<IMidiPort> port) {
  // Never freed: the ports stay reachable, and untouched, until exit.
  static auto* abandoned = new std::vector<std::unique_ptr<IMidiPort>>();
  abandoned->push_back(std::move(port));
}

std::unique_ptr<IMidiInput> CreateRtMidiInput(bool preferJack, std::string& error) {
  auto in = MakePort<RtMidiIn>(preferJack, error, std::string("RtMidi Input Client"), kInputQueueLimit);
  return in ? std::make_unique<RtMidiInput>(std::move(in)) : nullptr;
}

std::unique_ptr<IMidiOutput> CreateRtMidiOutput(bool preferJack, std::string& error) {
  auto out = MakePort<RtMidiOut>(preferJack, error, std::string("RtMidi Output Client"));
  return out ? std::make_unique<RtMidiOutput>(std::move(out)) : nullptr;
}

} // namespace kit
