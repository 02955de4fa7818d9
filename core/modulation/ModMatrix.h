#pragma once
// The instrument's one modulation matrix: five slots, each adding a curved, scaled source
// (its own LFO or envelope, a macro, velocity or pressure) to one destination parameter.
// A plain record owned by the plug-in; every voice hears the same modulation.
#include <array>

#include "params/ParamTypes.h"
#include "core/modulation/ModEnvelope.h"
#include "core/modulation/ModLFO.h"
#include "core/modulation/ModSlot.h"

namespace orvelle {

class ModMatrix {
public:
  // One slot's twelve parameter values in EModSlotParam order.
  using SlotValues = std::array<double, kModSlotStride>;

  // Sample rates to the argument and running state cleared; slot settings, rates, times and
  // tempo stay. UI thread, while no audio thread runs.
  void Reset(float sampleRate);

  // Stores a slot's parameter values and derives its LFO and envelope settings; the running
  // phase, random state, stage and level are kept. UI thread, or audio thread while a preset
  // is applied; no allocation. A slot outside 0..4 is ignored.
  void LoadSlot(int slot, const SlotValues& values, double syncValue);

  // Host tempo (BPM, at least 20); re-derives the rate of every synced LFO. Audio thread.
  void SetTempo(float bpm);

  // LFO frequency in Hz for a synced slot whose LFO Rate parameter is rateValue (0.01..3).
  float SyncedLFORate(float rateValue) const;

  // MIDI events, audio thread. velocityByte is the note-on's 1..127.
  void NoteOn(int velocityByte);
  void ReleaseEnvelopes();

  // Advances the five sources by `frames` frames (none for 0 or less); sourceOutputs then hold
  // the values of the last one. Audio thread; no allocation, no lock.
  void Advance(int frames);

  // The unclamped sum of every active slot aimed at destination (an EParam index).
  float Sum(int destination) const;

  // Phase 0..1 of a slot's LFO, for the editor's display.
  float LFOPhase(int slot) const { return lfos[slot].phase; }

  float sampleRate = 48000.0f;
  RelaxedValue<float> tempo{120.0f};
  std::array<ModSlot, kModSlotCount> slots{};
  std::array<ModLFO, kModSlotCount> lfos{};
  std::array<ModEnvelope, kModSlotCount> envelopes{};
  std::array<float, kModSlotCount> macroValues{};
  std::array<float, kModSlotCount> sourceOutputs{};
  float velocity = 0.0f;
  float pressure = 0.0f;

private:
  float ClampedLFORate(int slot) const;
};

} // namespace orvelle
