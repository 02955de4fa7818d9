#pragma once
// Labels of the two MAIN-view exciter knobs for each Exciter Mode (EExciterMode order).
#include <array>
#include <string_view>

namespace orvelle {

struct ExciterKnobLabels {
  std::string_view hardnessKnob;  // the Impact Hardness knob
  std::string_view frictionKnob;  // the Friction knob
};

inline constexpr std::array<ExciterKnobLabels, 7> kExciterKnobLabels = {{
  {"Hardness", "Friction"},  // Classic
  {"Damping", "Timbre"},     // Mallet
  {"Release", "Timbre"},     // Plectrum
  {"Decay", "Timbre"},       // Particles
  {"Density", "Timbre"},     // Flow
  {"Resonance", "Cutoff"},   // Noise
  {"", ""},                  // External
}};

} // namespace orvelle
