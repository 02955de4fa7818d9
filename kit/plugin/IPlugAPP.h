#pragma once
// The base of a standalone-application plug-in: the main part and the processing part, plus the
// queues between the host's threads and the plug-in, the host-block entry point and the 20 ms
// UI timer.
#include <memory>

#include "kit/plugin/IMidiMsg.h"
#include "kit/plugin/IPlugProcessor.h"
#include "kit/plugin/IPluginBase.h"
#include "kit/plugin/SpscRing.h"
#include "kit/plugin/UITimer.h"

namespace kit {

class IPlugAPP : public IPluginBase, public IPlugProcessor {
public:
  static constexpr int kUITimerIntervalMs = 20;
  static constexpr size_t kMidiRingSize = 32;
  static constexpr size_t kLongMidiRingSize = 4;

  IPlugAPP(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAPP() override;

  // MIDI input thread: a short message from the device. False when the ring was full and the
  // message was dropped.
  bool PushMidiFromDevice(const IMidiMsg& msg) { return mMidiFromDevice.Push(msg); }
  // MIDI input thread: a long message (4 to 512 bytes); other sizes and a full ring are refused.
  bool PushLongMidiFromDevice(const uint8_t* data, size_t size);

  // Audio thread: one host block. Delivers the queued MIDI to HandleMidiMessage (and a copy to
  // the editor's queue), drops the queued long messages, then ProcessAudioBlock.
  void ProcessHostBlock(const double* const* inputs, double** outputs, int nFrames);

  // UI thread, every kUITimerIntervalMs: hands the audio thread's MIDI copies to the open
  // editor, then IdleUpdate. The shell's timer calls it; tests call it by hand.
  void OnUITimer();

  // IEditorDelegate: a note from the on-screen or computer keyboard (UI thread). Dropped when
  // its queue is full.
  void SendMidiMsgFromUI(const IMidiMsg& msg) override { mMidiFromUI.Push(msg); }

private:
  SpscRing<IMidiMsg, kMidiRingSize> mMidiFromDevice;
  SpscRing<IMidiMsg, kMidiRingSize> mMidiFromUI;
  SpscRing<IMidiMsg, kMidiRingSize> mMidiToEditor;
  SpscRing<IMidiLongMsg, kLongMidiRingSize> mLongMidiFromDevice;
  std::unique_ptr<IUITimer> mUITimer;
};

} // namespace kit
