/*
 * Builds the kit configuration for a stereo-in, stereo-out instrument. It takes MIDI input, sends
 * no MIDI, adds no latency and saves its state as chunks. Its editor opens at 900×640 and can be
 * resized by the host between the limits below.
 */
#pragma once
// How the instrument describes itself to the kit.
#include "params/ParamTypes.h"
#include "kit/plugin/PluginConfig.h"

namespace orvelle {

inline kit::PluginConfig MakeOrvelleConfig() {
  kit::PluginConfig config;
  config.nParams = kParamCount;
  config.nPresets = 1;
  config.channelIO = "2-2";
  config.pluginName = "Orvelle";
  config.productName = "Orvelle";
  config.makerName = "Brelloway";
  config.version = 0x00010008;  // 1.0.8
  config.uniqueId = kit::FourCharCode("Orvs");
  config.makerId = kit::FourCharCode("BrWy");
  config.latency = 0;
  config.takesMidiInput = true;
  config.sendsMidiOutput = false;
  config.mpe = false;
  config.stateChunks = true;
  config.pluginType = 1;  // instrument
  config.hasEditor = true;
  // Keep these equal to kEditorWidth and kEditorHeight in OrvellePlugin.cpp, because the resize
  // scale divides by those.
  config.editorWidth = 900;
  config.editorHeight = 640;
  config.minWidth = 600;
  config.maxWidth = 4096;
  config.minHeight = 500;
  config.maxHeight = 4096;
  config.hostResize = true;
  config.bundleId = "";
  config.appGroupId = "";
  return config;
}

} // namespace orvelle
