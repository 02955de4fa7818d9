#pragma once
// Constant tables of the string-synth section: the waveform mixes chosen by Brightness and the
// chord voicings for each group count.
#include <array>

namespace orvelle {

inline constexpr int kRegistrationCount = 11;
inline constexpr int kRegistrationWeights = 6;
inline constexpr int kChordCount = 11;
inline constexpr int kMaxGroupVoices = 8;

// Waveform weights per registration, in this column order: fundamental filtered square,
// fundamental saw, octave pulse, octave saw, double-octave pulse, double-octave saw. Brightness
// times 9.999 picks two neighbouring rows and interpolates.
extern const std::array<std::array<float, kRegistrationWeights>, kRegistrationCount> kStringSynthRegistrations;

// Semitone offsets of a group's voices, [group count - 1][chord][voice]; a group of G groups uses
// the first min(12 / G, 8) voices (8, 6, 4 or 3), the rest of a row is unused.
extern const std::array<std::array<std::array<float, kMaxGroupVoices>, kChordCount>, 4> kStringSynthChords;

} // namespace orvelle
