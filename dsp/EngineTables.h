#pragma once
// The engine's constant lookup tables, built once at compile time. Users index them with a
// control value times the step count (256 or 128), truncated, and read index + 1 to interpolate.
#include <array>

namespace orvelle {

inline constexpr int kSineTableSteps = 4096;

// sin(2 pi i / 4096) over one period plus a quarter: the cosine of step i is entry i + 1024.
extern const std::array<float, 5121> kSineTable;
// 10^(i/64): 1 to 10000 over four decades.
extern const std::array<float, 257> kFourDecades;
// tan(pi * 0.497 * i/256): the state-variable filter's frequency coefficient.
extern const std::array<float, 257> kSvfCutoff;
// 1/(0.01 + i/128): damping from 100 down to 0.4975.
extern const std::array<float, 257> kSvfDamping;
// 1/(1 + g)^2 with g = kSvfCutoff[i]: the normalisation of a filter with damping 2.
extern const std::array<float, 257> kSvfGain;
// Partial stretch of the modal resonator by structure: compressed, harmonic, then spread.
extern const std::array<float, 257> kStiffness;
// Share of a string's period taken by its loop filter, falling from 0.25.
extern const std::array<float, 257> kStringDelayCompensation;
// Strike level of the exciters by timbre, falling from 1.
extern const std::array<float, 257> kStrikeLevels;
// Modulator ratio of the FM voice in semitones (-12 to 36), flat at musical intervals.
extern const std::array<float, 129> kFmRatioQuantiser;

} // namespace orvelle
