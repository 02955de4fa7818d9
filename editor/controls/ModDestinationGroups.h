#pragma once
// The destinations the destination menu offers, grouped into its submenus. The list is what
// stored presets may name: the audio block applies only some of them, and the menu still
// offers the rest.
#include <span>
#include <string_view>

namespace orvelle {

struct ModDestination {
  std::string_view name;
  int paramIdx;  // EParam
};

struct ModDestinationGroup {
  std::string_view name;
  std::span<const ModDestination> items;
};

extern const std::span<const ModDestinationGroup> kModDestinationGroups;

// The name of the first listed destination with paramIdx; empty when no group lists it.
std::string_view ModDestinationName(std::span<const ModDestinationGroup> groups, int paramIdx);

} // namespace orvelle
