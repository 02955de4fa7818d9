/*
 * Moves MIDI from the device and the editor through lock-free rings into the audio thread's block.
 * Each delivered message is also copied to a ring that the UI timer drains into the open editor.
 */
#include "kit/plugin/IPlugAPP.h"

#include <cstring>

namespace kit {

IPlugAPP::IPlugAPP(const InstanceInfo& info, const PluginConfig& config)
  : IPluginBase(info, config), IPlugProcessor(config) {
  // Null when no timer factory is installed; OnUITimer is then called by hand.
  mUITimer = StartUITimer(kUITimerIntervalMs, [this] { OnUITimer(); });
}

// The timer goes first so no tick reaches a half-destroyed plug-in.
IPlugAPP::~IPlugAPP() { mUITimer.reset(); }

bool IPlugAPP::PushLongMidiFromDevice(const uint8_t* data, size_t size) {
  if (!data || size < IMidiLongMsg::kMinBytes || size > IMidiLongMsg::kMaxBytes) return false;
  IMidiLongMsg msg;
  msg.mSize = size;
  std::memcpy(msg.mData, data, size);
  return mLongMidiFromDevice.Push(msg);
}

void IPlugAPP::ProcessHostBlock(const double* const* inputs, double** outputs, int nFrames) {
  IMidiMsg msg;
  // Within a block, device messages are handled before editor messages.
  while (mMidiFromDevice.Pop(msg)) {
    HandleMidiMessage(msg);
    // A full editor ring drops the copy; the audio thread has already handled the message.
    mMidiToEditor.Push(msg);
  }
  while (mMidiFromUI.Pop(msg)) {
    HandleMidiMessage(msg);
    mMidiToEditor.Push(msg);
  }
  // Long messages are carried but nothing in the instrument uses them.
  IMidiLongMsg longMsg;
  while (mLongMidiFromDevice.Pop(longMsg)) {
  }
  if (nFrames > 0) ProcessAudioBlock(inputs, outputs, nFrames);
}

void IPlugAPP::OnUITimer() {
  IMidiMsg msg;
  while (mMidiToEditor.Pop(msg))
    if (IEditorView* view = GetEditorView()) view->OnMidiMsgFromDelegate(msg);
  IdleUpdate();
}

} // namespace kit
