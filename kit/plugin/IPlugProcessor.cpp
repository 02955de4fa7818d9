#include "kit/plugin/IPlugProcessor.h"

#include <cstdio>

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

} // namespace kit
