#pragma once
// The sixteen built-in presets: complete settings of all parameters, in plain units.
#include <array>
#include <string_view>

#include "params/ParamTypes.h"

namespace orvelle {

inline constexpr int kFactoryPresetCount = 16;

struct FactoryPreset {
  std::string_view name;      // shown in the preset strip and menu
  std::string_view category;  // the menu's heading
  std::string_view tags;      // lower-case words separated by commas
  std::string_view author;
  std::array<double, kParamCount> values{};  // one per parameter in EParam order
};

// Built at compile time; read-only from any thread. The index is the preset number.
extern const std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets;

} // namespace orvelle
