#pragma once
// How the reverb controls follow Reverb Mode: the labels of the Size, Damping and Width knobs,
// and whether Shimmer and Freeze do anything in that mode.
#include <array>

namespace orvelle {

struct ReverbModeLabels {
  const char* size;     // knob of Reverb Size
  const char* damping;  // knob of Reverb Damping
  const char* width;    // knob of Reverb Width
  bool shimmerAndFreeze;
};

// One row per reverb mode: Misty, Cloudy, Stormy.
inline constexpr std::array<ReverbModeLabels, 3> kReverbModeLabels = {{
    {"SIZE", "DAMP", "DIFFUSE", false},
    {"TIME", "COLOR", "DIFFUSE", false},
    {"SIZE", "DAMP", "WIDTH", true},
}};

} // namespace orvelle
