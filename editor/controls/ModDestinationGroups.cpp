/*
 * Holds the fixed destination table of five named groups of parameter indices, published as
 * kModDestinationGroups. It also provides a linear lookup from a parameter index to its listed
 * name.
 */
#include "editor/controls/ModDestinationGroups.h"

#include "params/ParamTypes.h"

namespace orvelle {

namespace {

constexpr ModDestination kPitch[] = {{"Frequency", kFrequency}};
constexpr ModDestination kTimbre[] = {{"Brightness", kBrightness}, {"Damping", kDamping}, {"Position", kPosition}};
constexpr ModDestination kAmplitude[] = {{"Level", kLevel}};
constexpr ModDestination kSpatial[] = {
    {"Stereo Width", kStereoWidth}, {"Delay Mix", kDelayMix}, {"Reverb Mix", kReverbMix}};
constexpr ModDestination kEngine[] = {{"Structure", kStructure},
                                      {"FM", kFM},
                                      {"Friction", kFriction},
                                      {"Impact Hardness", kImpactHardness},
                                      {"Structure Env", kStructureEnvelope}};

// Each span keeps its array's size, and the order here is the order of the submenus.
constexpr ModDestinationGroup kGroups[] = {
    {"Pitch", kPitch}, {"Timbre", kTimbre}, {"Amplitude", kAmplitude}, {"Spatial", kSpatial}, {"Engine", kEngine}};

} // namespace

// A span over an array of static storage, so it stays valid for the program's whole run.
const std::span<const ModDestinationGroup> kModDestinationGroups = kGroups;

// Groups and items are scanned in order, so the first match wins. The empty result is what the
// destination box draws as "None".
std::string_view ModDestinationName(std::span<const ModDestinationGroup> groups, int paramIdx) {
  for (const ModDestinationGroup& group : groups)
    for (const ModDestination& item : group.items)
      if (item.paramIdx == paramIdx) return item.name;
  return {};
}

} // namespace orvelle
