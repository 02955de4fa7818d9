#include "kit/plugin/IPlugProcessor.h"

#include <cstdio>
#include <thread>

namespace kit {

IPlugProcessor::IPlugProcessor(const PluginConfig& config) {
  // "inputs-outputs"; anything unreadable counts as no channels.
  if (std::sscanf(config.channelIO.c_str(), "%d-%d", &mInChans, &mOutChans) != 2) mInChans = mOutChans = 0;
  if (mInChans < 0) mInChans = 0;
  if (mOutChans < 0) mOutChans = 0;
}

bool IPlugProcessor::SendMidiMsg(const IMidiMsg& /*msg*/) {
  // The standalone host opens no MIDI output port, so there is never anywhere to send to.
  return false;
}

void IPlugProcessor::SetAudioRunning(bool running) {
  if (!running) {
    mProcessingOwner.store(kOwnerNone, std::memory_order_release);
    return;
  }
  // A piece of UI work is short (no I/O, no waiting), so this wait ends soon.
  int expected = kOwnerNone;
  while (!mProcessingOwner.compare_exchange_weak(expected, kOwnerAudio, std::memory_order_acq_rel)) {
    if (expected == kOwnerAudio) return;
    expected = kOwnerNone;
    std::this_thread::yield();
  }
}

bool IPlugProcessor::TryBeginUIProcessing() {
  int expected = kOwnerNone;
  return mProcessingOwner.compare_exchange_strong(expected, kOwnerUI, std::memory_order_acq_rel);
}

void IPlugProcessor::EndUIProcessing() { mProcessingOwner.store(kOwnerNone, std::memory_order_release); }

} // namespace kit
