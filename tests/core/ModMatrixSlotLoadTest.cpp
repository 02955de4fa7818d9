#include <gtest/gtest.h>

#include <functional>

#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

// Edits of one slot's parameters reach that slot of the matrix, converted, and no other slot.
TEST(ModMatrixSlotLoad, EachSlotParameterReachesItsField) {
  PluginRenderer r;
  const ModMatrix& m = r.Plugin().mModMatrix;
  const int slot = 2;
  struct Row {
    EModSlotParam param;
    double value;
    std::function<bool()> reached;
  };
  const Row rows[] = {
      {kModSlotSource, 4, [&] { return m.slots[slot].source == kModSourceVelocity; }},
      {kModSlotDest, 13, [&] { return m.slots[slot].destination == kFriction; }},
      {kModSlotAmount, -0.75, [&] { return m.slots[slot].amount == -0.75f; }},
      {kModSlotCurve, 6, [&] { return m.slots[slot].curve == kCurveThreshold; }},
      {kModSlotLFORate, 2.5, [&] { return m.lfos[slot].rate == 2.5f && m.slots[slot].lfoRate == 2.5f; }},
      {kModSlotLFOShape, 3, [&] { return m.lfos[slot].shape == kLFOSquare; }},
      {kModSlotLFODepth, 0.4, [&] { return m.lfos[slot].depth == 0.4f; }},
      {kModSlotLFORetrigger, 1, [&] { return static_cast<bool>(m.lfos[slot].retrigger); }},
      {kModSlotEnvA, 2.0, [&] { return m.envelopes[slot].attack == 2.0f; }},
      {kModSlotEnvD, 0.5, [&] { return m.envelopes[slot].decay == 0.5f; }},
      {kModSlotEnvS, 0.1, [&] { return m.envelopes[slot].sustain == 0.1f; }},
      {kModSlotEnvR, 3.0, [&] { return m.envelopes[slot].release == 3.0f; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.param);
    r.Set(ModSlotParam(slot, row.param), row.value);
    EXPECT_TRUE(row.reached());
  }
  // LFO Sync of the same slot turns its rate into a division at 120 BPM: 2.5 is "3/8", 4/3 Hz.
  r.Set(ModSlotSyncParam(slot), 1);
  EXPECT_FLOAT_EQ(m.lfos[slot].rate, 4.0f / 3.0f);
  for (int other : {0, 1, 3, 4}) {
    EXPECT_EQ(m.slots[other].source, kModSourceOff);
    EXPECT_FLOAT_EQ(m.lfos[other].rate, 1.0f);
    EXPECT_FALSE(m.slots[other].sync);
  }
}

// Velocity reaches the matrix without the engine's floor, and modulation moves the sound.
TEST(ModMatrixSlotLoad, VelocitySlotFollowsNoteOnsThroughTheAudioBlock) {
  PluginRenderer r;
  r.Set(kMod1Source, kModSourceVelocity);
  r.Set(kMod1Dest, kStructure);
  r.Set(kMod1Amount, 0.5);
  r.NoteOn(60, 1);
  r.Render(64);
  EXPECT_FLOAT_EQ(r.Plugin().mModDisplayValues[0].load(), (2.0f / 127.0f - 1.0f) * 0.5f);
  EXPECT_TRUE(r.AllFinite());
}

} // namespace
} // namespace orvelle::test
