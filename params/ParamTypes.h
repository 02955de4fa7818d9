#pragma once
// Parameter indices and the small shared tables that go with them. Below the effects, the engine
// and core, so all three use the same indices, tempo divisions and mode enums.
#include <array>
#include <cmath>
#include <string_view>

#include "params/ParamRanges.h"

namespace orvelle {

// Parameter indices. The order is also the order of the state, of every factory preset's values
// and of the modulation destinations.
enum EParam : int {
  kModel = 0,
  kPolyphony,
  kFrequency,
  kStructure,
  kBrightness,
  kDamping,
  kPosition,
  kChord,
  kFM,
  kInternalExciter,
  kInputMix,
  kLevel,
  kStereoWidth,
  kFriction,
  kImpactHardness,
  kStructureEnvelope,
  kDelayTimeL,
  kDelayTimeR,
  kDelayFeedback,
  kDelayTone,
  kDelaySaturation,
  kDelayStereo,
  kDelayMix,
  kReverbSize,
  kReverbDamping,
  kReverbPreDelay,
  kReverbTone,
  kReverbWidth,
  kReverbModulation,
  kReverbMix,
  kReverbMode,
  kReverbShimmer,
  kReverbFreeze,

  kMod1Source, kMod1Dest, kMod1Amount, kMod1Curve, kMod1LFORate, kMod1LFOShape,
  kMod1LFODepth, kMod1LFORetrigger, kMod1EnvA, kMod1EnvD, kMod1EnvS, kMod1EnvR,
  kMod2Source, kMod2Dest, kMod2Amount, kMod2Curve, kMod2LFORate, kMod2LFOShape,
  kMod2LFODepth, kMod2LFORetrigger, kMod2EnvA, kMod2EnvD, kMod2EnvS, kMod2EnvR,
  kMod3Source, kMod3Dest, kMod3Amount, kMod3Curve, kMod3LFORate, kMod3LFOShape,
  kMod3LFODepth, kMod3LFORetrigger, kMod3EnvA, kMod3EnvD, kMod3EnvS, kMod3EnvR,
  kMod4Source, kMod4Dest, kMod4Amount, kMod4Curve, kMod4LFORate, kMod4LFOShape,
  kMod4LFODepth, kMod4LFORetrigger, kMod4EnvA, kMod4EnvD, kMod4EnvS, kMod4EnvR,
  kMod5Source, kMod5Dest, kMod5Amount, kMod5Curve, kMod5LFORate, kMod5LFOShape,
  kMod5LFODepth, kMod5LFORetrigger, kMod5EnvA, kMod5EnvD, kMod5EnvS, kMod5EnvR,

  kDelaySync,
  kDelayLoop,
  kDelayMode,
  kMod1LFOSync,
  kMod2LFOSync,
  kMod3LFOSync,
  kMod4LFOSync,
  kMod5LFOSync,
  kExciterMode,
  kDelayLinkLR,
  kDelayModMode,
  kParamCount
};
static_assert(kParamCount == 104);

// Offsets of one modulation slot's parameters: slot k's parameter j is kMod1Source + 12k + j;
// its LFO Sync switch is kMod1LFOSync + k.
enum EModSlotParam : int {
  kModSlotSource = 0,
  kModSlotDest,
  kModSlotAmount,
  kModSlotCurve,
  kModSlotLFORate,
  kModSlotLFOShape,
  kModSlotLFODepth,
  kModSlotLFORetrigger,
  kModSlotEnvA,
  kModSlotEnvD,
  kModSlotEnvS,
  kModSlotEnvR,
};
inline constexpr int kModSlotCount = 5;
inline constexpr int kModSlotStride = 12;
static_assert(kMod1Source + kModSlotCount * kModSlotStride == kDelaySync);

constexpr int ModSlotParam(int slot, EModSlotParam j) { return kMod1Source + slot * kModSlotStride + j; }
constexpr int ModSlotSyncParam(int slot) { return kMod1LFOSync + slot; }

enum EDelayMode : int { kDelayDual = 0, kDelayPingPong, kDelaySingle, kDelayCascade };
enum EReverbMode : int { kReverbMisty = 0, kReverbCloudy, kReverbStormy };

inline constexpr std::array<std::string_view, 11> kChordNames = {
  "Octave", "5th", "sus4", "Minor", "m7", "m9", "m11", "69", "M9", "M7", "Major"};

// A tempo division: its length in quarter notes and its name.
struct SyncDivision {
  float beats;
  std::string_view name;
};

// The triplets keep the rounded lengths 0.1667, 0.333 and 0.667 on purpose: synced times
// follow those values, not exact thirds.
inline constexpr std::array<SyncDivision, 12> kSyncDivisions = {{
  {0.125f, "1/32"}, {0.1667f, "1/16T"}, {0.25f, "1/16"}, {0.333f, "1/8T"},
  {0.375f, "3/32"}, {0.5f, "1/8"},      {0.667f, "1/4T"}, {0.75f, "3/16"},
  {1.0f, "1/4"},    {1.5f, "3/8"},      {2.0f, "1/2"},    {4.0f, "1/1"},
}};

// Spreads a parameter's range evenly over the twelve divisions: the position in the range,
// narrowed to single precision and clamped to 0..1 (NaN counts as 0), times 11, rounded halves
// away from zero. Always returns a valid kSyncDivisions index.
inline int SyncDivisionIndex(double value, double minValue, double maxValue) {
  float u = static_cast<float>((value - minValue) / (maxValue - minValue));
  if (!(u >= 0.0f)) u = 0.0f;
  if (u > 1.0f) u = 1.0f;
  const int index = static_cast<int>(std::round(u * 11.0f));
  return index < 0 ? 0 : (index > 11 ? 11 : index);
}

// A Delay Time as a division index.
inline int DelayTimeToSyncIndex(double timeMs) {
  return SyncDivisionIndex(timeMs, kDelayTimeRangeMs.min, kDelayTimeRangeMs.max);
}

// An LFO Rate as a division index.
inline int LFORateToSyncIndex(double rateHz) {
  return SyncDivisionIndex(rateHz, kLFORateRangeHz.min, kLFORateRangeHz.max);
}

} // namespace orvelle
