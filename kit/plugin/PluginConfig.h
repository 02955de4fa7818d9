#pragma once
// What a plug-in tells the kit about itself when its base is constructed.
#include <cstdint>
#include <string>

namespace kit {

// A four-character code with its first letter in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

struct PluginConfig {
  int nParams = 0;
  int nPresets = 1;
  std::string channelIO = "2-2";  // "inputs-outputs"
  std::string pluginName;
  std::string productName;
  std::string makerName;
  int version = 0;  // 0xMMMMmmpp
  uint32_t uniqueId = 0;
  uint32_t makerId = 0;
  int latency = 0;
  bool takesMidiInput = false;
  bool sendsMidiOutput = false;
  bool mpe = false;
  bool stateChunks = true;
  int pluginType = 0;  // 1 = instrument
  bool hasEditor = false;
  int editorWidth = 0;
  int editorHeight = 0;
  int minWidth = 0;
  int maxWidth = 0;
  int minHeight = 0;
  int maxHeight = 0;
  bool hostResize = false;
  std::string bundleId;
  std::string appGroupId;
};

// Whatever the host hands a plug-in at creation; passed through unchanged.
struct InstanceInfo {};

} // namespace kit
