#pragma once
// The bytes of a preset file holding the full state of a factory preset, for tests that lay
// preset folders out; a broken one carries another tag.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/presets/FactoryPresets.h"
#include "params/ParamTypes.h"

namespace orvelle::test {

inline std::string FactoryPresetFileBytes(int factory, bool broken = false) {
  std::string bytes = broken ? "ORVX" : "ORVL";
  const uint32_t length = kParamCount * 8;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(length >> shift));
  for (double v : kFactoryPresets[static_cast<size_t>(factory)].values) {
    char raw[8];
    std::memcpy(raw, &v, 8);
    bytes.append(raw, 8);
  }
  return bytes;
}

} // namespace orvelle::test
