// MIDI input bytes from a device reach the plug-in only as complete channel messages.

#include "tests/app/HostFixtures.h"

#include <gtest/gtest.h>

namespace orvelle::test {
namespace {

// Each row saves settings with input port "Keys" and a channel, sends one raw byte sequence
// through the fake MIDI input, runs one 64-frame block and expects a message to arrive only for a
// complete channel message; 0xC3 needs one data byte, while 0xF8 and 0xF2 are system messages and
// are dropped even when complete.
TEST(AppHostMidi, OnlyWellFormedChannelMessagesReachThePlugin) {
  struct Row {
    const char* label;
    std::vector<unsigned char> bytes;
    uint32_t channelFilter;
    bool delivered;
  };
  const Row rows[] = {
    {"note on", {0x90, 60, 100}, 0, true},
    {"note off", {0x80, 60, 0}, 0, true},
    {"program change has two bytes", {0xC3, 5}, 0, true},
    {"truncated note on", {0x90, 60}, 0, false},
    {"data byte with the top bit", {0x90, 0x80, 100}, 0, false},
    {"running status data alone", {60, 100}, 0, false},
    {"clock", {0xF8}, 0, false},
    {"song position", {0xF2, 0, 0}, 0, false},
    {"empty", {}, 0, false},
    // The channel choice is kept in the settings but notes on every channel play.
    {"channel setting on its own channel", {0x92, 60, 100}, 3, true},
    {"channel setting on another channel", {0x91, 60, 100}, 3, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string folder = FreshFolder("midi");
    kit::HostSettings s;
    s.midiInputPort = "Keys";
    // The channel is saved but, as the last two rows show, it does not filter notes.
    s.midiInputChannel = row.channelFilter;
    ASSERT_TRUE(kit::SaveHostSettings(folder + "/settings.ini", s));
    FakeHostRig rig(folder + "/settings.ini");
    rig.host->Initialise();
    ASSERT_NE(rig.midiIn, nullptr);
    EXPECT_EQ(rig.midiIn->openPort, "Keys");
    rig.midiIn->Send(row.bytes);
    double left[64], right[64];
    double* outs[] = {left, right};
    // The block, with no inputs and two 64-frame outputs, is where queued MIDI is handed to the
    // plug-in.
    rig.plugin->ProcessHostBlock(nullptr, outs, 64);
    ASSERT_EQ(rig.plugin->midiCount, row.delivered ? 1u : 0u);
    if (row.delivered) {
      // Only the status and first data byte are checked, so the two-byte program change passes
      // too.
      EXPECT_EQ(rig.plugin->received[0].mStatus, row.bytes[0]);
      EXPECT_EQ(rig.plugin->received[0].mData1, row.bytes[1]);
    }
  }
}

// "Unplugged" is named in the settings but is not a port the fake input lists, so no port is
// opened and "Keys" stays the only one offered.
TEST(AppHostMidi, UnlistedPortStaysClosed) {
  const std::string folder = FreshFolder("midi-port");
  kit::HostSettings s;
  s.midiInputPort = "Unplugged";
  ASSERT_TRUE(kit::SaveHostSettings(folder + "/settings.ini", s));
  FakeHostRig rig(folder + "/settings.ini");
  rig.host->Initialise();
  EXPECT_EQ(rig.midiIn->openPort, "");
  EXPECT_EQ(rig.host->MidiInputPorts(), std::vector<std::string>{"Keys"});
}

TEST(AppHostMidi, DeviceRingOverflowDropsMessages) {
  FakeHostRig rig("");
  rig.host->Initialise();
  // All 40 note-ons are sent before any block runs.
  for (int i = 0; i < 40; ++i)
    rig.midiIn->Send({0x90, static_cast<unsigned char>(40 + i), 100});
  double left[64], right[64];
  double* outs[] = {left, right};
  rig.plugin->ProcessHostBlock(nullptr, outs, 64);
  // Only kMidiRingSize of the 40 reach the plug-in in that block.
  EXPECT_EQ(rig.plugin->midiCount, kit::IPlugAPP::kMidiRingSize);
}

} // namespace
} // namespace orvelle::test
