/*
 * Keeps each slot's settings, its derived LFO and envelope state, and one output per slot.
 * LoadSlot converts raw parameter values and writes clamped copies into the slot's LFO and
 * envelope, and SetTempo re-derives synced rates; NoteOn and ReleaseEnvelopes move envelope
 * stages. Each chunk, Advance steps the sources and stores sourceOutputs, which Sum then curves,
 * scales and adds per destination.
 */
#include "core/modulation/ModMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/modulation/ModCurve.h"

namespace orvelle {

namespace {

// Truncation toward zero that stays defined for any double (NaN gives 0).
int32_t TruncateToInt(double value) {
  // NaN is the one value unequal to itself; clamping would pass it through and its cast would be
  // undefined.
  if (!(value == value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  // Clamping first keeps the cast defined: 3e10 gives 2147483647 and -2.7 truncates to -2.
  return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

// Envelope times are held at or above this, in seconds.
constexpr float kMinEnvelopeSeconds = 0.001f;
// LFO rates in Hz, synced or free, are held to this range.
constexpr float kMinLFORateHz = 0.001f;
constexpr float kMaxLFORateHz = 50.0f;
// Synced periods shorter than this (seconds) fall back to 1 Hz.
constexpr float kMinSyncedPeriodSeconds = 0.001f;
constexpr float kMinTempoBpm = 20.0f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr float kMaxVelocityByte = 127.0f;

// A 0..1 source as a -1..1 modulation value.
float Bipolar(float unit) { return unit * 2.0f - 1.0f; }

} // namespace

void ModMatrix::Reset(float newSampleRate) {
  sampleRate = newSampleRate;
  for (ModLFO& lfo : lfos) {
    lfo.sampleRate = newSampleRate;
    lfo.phase = 0.0f;
    lfo.randomValue = 0.0f;
    lfo.randomTarget = 0.0f;
  }
  for (ModEnvelope& env : envelopes) {
    env.sampleRate = newSampleRate;
    env.stage = kEnvIdle;
    env.level = 0.0f;
  }
  // Cleared macros read -1 in Advance, since Bipolar(0) is -1.
  macroValues.fill(0.0f);
  velocity = 0.0f;
  pressure = 0.0f;
}

void ModMatrix::LoadSlot(int slot, const SlotValues& values, double syncValue) {
  if (slot < 0 || slot >= kModSlotCount) return;
  ModSlot& s = slots[slot];
  // Enumerated fields truncate, so 1.9 becomes 1 (LFO); no range is checked here.
  s.source = TruncateToInt(values[kModSlotSource]);
  s.destination = TruncateToInt(values[kModSlotDest]);
  s.amount = static_cast<float>(values[kModSlotAmount]);
  s.curve = TruncateToInt(values[kModSlotCurve]);
  s.lfoRate = static_cast<float>(values[kModSlotLFORate]);
  s.lfoShape = TruncateToInt(values[kModSlotLFOShape]);
  s.lfoDepth = static_cast<float>(values[kModSlotLFODepth]);
  s.retrigger = values[kModSlotLFORetrigger] >= 0.5;
  s.sync = syncValue >= 0.5;
  s.attack = static_cast<float>(values[kModSlotEnvA]);
  s.decay = static_cast<float>(values[kModSlotEnvD]);
  s.sustain = static_cast<float>(values[kModSlotEnvS]);
  s.release = static_cast<float>(values[kModSlotEnvR]);

  ModLFO& lfo = lfos[slot];
  // The LFO and envelope get clamped copies while the slot keeps the raw values, so SetTempo can
  // re-derive a synced rate from lfoRate.
  lfo.rate = ClampedLFORate(slot);
  // An out-of-range shape snaps to the nearer end: 7 plays as S&H.
  lfo.shape = std::clamp<int32_t>(s.lfoShape, kLFOSine, kLFOSampleHold);
  lfo.depth = std::clamp<float>(s.lfoDepth, 0.0f, 1.0f);
  lfo.retrigger = static_cast<bool>(s.retrigger);

  ModEnvelope& env = envelopes[slot];
  // The 1 ms floor keeps Tick's per-frame step of 1 / (rate * time) finite.
  env.attack = std::max<float>(s.attack, kMinEnvelopeSeconds);
  env.decay = std::max<float>(s.decay, kMinEnvelopeSeconds);
  env.release = std::max<float>(s.release, kMinEnvelopeSeconds);
  env.sustain = std::clamp<float>(s.sustain, 0.0f, 1.0f);
}

float ModMatrix::ClampedLFORate(int slot) const {
  const ModSlot& s = slots[slot];
  const float rate = s.sync ? SyncedLFORate(s.lfoRate) : static_cast<float>(s.lfoRate);
  return std::clamp(rate, kMinLFORateHz, kMaxLFORateHz);
}

void ModMatrix::SetTempo(float bpm) {
  tempo = std::max(bpm, kMinTempoBpm);
  for (int i = 0; i < kModSlotCount; ++i) {
    if (slots[i].sync) lfos[i].rate = ClampedLFORate(i);
  }
}

float ModMatrix::SyncedLFORate(float rateValue) const {
  const int index = LFORateToSyncIndex(rateValue);
  // At 120 BPM a beat lasts 0.5 s, so a division of 4 beats gives a 2 s period, or 0.5 Hz.
  const float period = (kSecondsPerMinute / tempo) * kSyncDivisions[index].beats;
  return period > kMinSyncedPeriodSeconds ? 1.0f / period : 1.0f;
}

void ModMatrix::NoteOn(int velocityByte) {
  // 127 gives 1.0; 64 gives about 0.504.
  velocity = static_cast<float>(velocityByte) / kMaxVelocityByte;
  for (int i = 0; i < kModSlotCount; ++i) {
    const int32_t source = slots[i].source;
    if (source == kModSourceLFO && lfos[i].retrigger) lfos[i].phase = 0.0f;
    // The attack resumes from the current level rather than restarting from 0.
    if (source == kModSourceEnvelope) envelopes[i].stage = kEnvAttack;
  }
}

void ModMatrix::ReleaseEnvelopes() {
  for (int i = 0; i < kModSlotCount; ++i) {
    // Idle envelopes stay idle; every other stage, attack included, releases from its current
    // level.
    if (slots[i].source == kModSourceEnvelope && envelopes[i].stage != kEnvIdle) {
      envelopes[i].stage = kEnvRelease;
    }
  }
}

void ModMatrix::Advance(int frames) {
  if (frames <= 0) return;
  std::array<int32_t, kModSlotCount> sources{};
  // Sources are read once so the whole chunk sees one set even if a slot load intervenes.
  for (int i = 0; i < kModSlotCount; ++i) sources[i] = slots[i].source;

  // The LFOs step frame by frame and, within a frame, in slot order: their wraps draw from one
  // random sequence, and this is the order in which the draws fall.
  std::array<ModLFO*, kModSlotCount> running{};
  std::array<float, kModSlotCount> increments{};
  std::array<bool, kModSlotCount> smoothRandom{};
  int count = 0;
  for (int i = 0; i < kModSlotCount; ++i) {
    // LFOs of slots using another source are not stepped; their phase freezes until the slot
    // selects LFO again.
    if (sources[i] != kModSourceLFO) continue;
    ModLFO& lfo = lfos[i];
    running[count] = &lfo;
    increments[count] = lfo.rate / lfo.sampleRate;
    smoothRandom[count] = lfo.shape == kLFORandom;
    ++count;
  }
  for (int f = 0; f < frames; ++f) {
    for (int k = 0; k < count; ++k) running[k]->Step(increments[k], smoothRandom[k]);
  }

  for (int i = 0; i < kModSlotCount; ++i) {
    float value = 0.0f;
    switch (sources[i]) {
      case kModSourceLFO: value = lfos[i].Value(); break;
      case kModSourceEnvelope:
        // Envelopes tick once per frame here; only the last level is kept.
        for (int f = 0; f < frames; ++f) value = envelopes[i].Tick();
        break;
      // Macro i feeds slot i; 0..1 becomes -1..1, so a centred 0.5 gives 0.
      case kModSourceMacro: value = Bipolar(macroValues[i]); break;
      case kModSourceVelocity: value = Bipolar(velocity); break;
      case kModSourcePressure: value = Bipolar(pressure); break;
      default: break;
    }
    sourceOutputs[i] = value;
  }
}

float ModMatrix::Sum(int destination) const {
  float total = 0.0f;
  for (int i = 0; i < kModSlotCount; ++i) {
    const ModSlot& s = slots[i];
    if (s.source == kModSourceOff || s.destination != destination) continue;
    total += ApplyModCurve(sourceOutputs[i], s.curve, i) * s.amount;
  }
  return total;
}

} // namespace orvelle
