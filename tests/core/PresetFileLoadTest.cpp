/*
 * Loads preset files end to end: tests write tagged files into a temporary preset root, start a
 * plug-in the way a host would, and load through the preset manager or LoadPresetFile. Files must
 * be written before Start, since the manager's entry list is already filled right after it. A
 * successful load only lowers the fade target; the state is applied on the audio thread while
 * rendering, so each test renders through the fade before checking values. Refused files leave
 * parameters, the current entry, the pending slot and the fade untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "core/OrvellePlugin.h"
#include "core/ParamTable.h"
#include "core/presets/FactoryPresets.h"
#include "tests/support/ScopedPresetRoot.h"

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using State = std::array<double, kParamCount>;

// Packs count doubles with IByteChunk::PutDouble and returns the raw bytes, the payload a preset
// file carries.
Bytes Payload(const double* values, size_t count) {
  kit::IByteChunk chunk;
  for (size_t i = 0; i < count; ++i) chunk.PutDouble(values[i]);
  return Bytes(chunk.Data(), chunk.Data() + chunk.Size());
}

// Builds a file as the tag, the length as four little-endian bytes (832 gives 40 03 00 00), the
// payload, then trailing filler; length is written as given, so it can disagree with the payload.
Bytes PresetFileBytes(const Bytes& payload, int32_t length, size_t trailing = 0) {
  Bytes bytes = {'O', 'R', 'V', 'L'};
  // The unsigned cast keeps a negative length's two's-complement bits, so -832 is written as C0 FC
  // FF FF.
  const auto u = static_cast<uint32_t>(length);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(u >> shift));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  bytes.insert(bytes.end(), trailing, 0x5A);
  return bytes;
}

// Declares the payload's true size, the well-formed case.
Bytes PresetFileBytes(const Bytes& payload) { return PresetFileBytes(payload, static_cast<int32_t>(payload.size())); }

// The table defaults, which a refused or partial load must leave in place.
State Defaults() {
  State values{};
  for (int i = 0; i < kParamCount; ++i) values[i] = GetParamRow(i).defaultValue;
  return values;
}

// Preset files laid into a temporary preset root, then a plug-in started as the host starts it.
class PresetFileLoad : public ::testing::Test {
protected:
  // Creates parent folders so a path such as User/Bell.orvl can be laid in one call.
  void Put(const std::string& relative, const Bytes& bytes) {
    const fs::path path = root.PresetsDir() + "/" + relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Sample rate, parameter reset, DSP reset, then audio running, in that order; the plug-in is
  // built only here, after the files are written, so its preset manager lists them.
  void Start() {
    plugin = std::make_unique<OrvellePlugin>(kit::InstanceInfo{});
    plugin->SetSampleRate(48000.0);
    plugin->OnParamReset(kit::EParamSource::kReset);
    plugin->ResetDsp();
    plugin->SetAudioRunning(true);
  }

  // Renders without input in blocks of at most 64 frames, the last block taking the remainder: 100
  // frames is 64 then 36.
  void Render(int frames) {
    double left[64], right[64];
    double* outputs[2] = {left, right};
    for (; frames > 0; frames -= 64) plugin->ProcessAudioBlock(nullptr, outputs, std::min(frames, 64));
  }
  // Long enough for the fade to reach the apply threshold and come back.
  void RenderThroughApply() { Render(4800); }

  // Entries are found by name, the file name without its extension, because rows are written in
  // one order and listed in the manager's; -1 when no entry matches.
  int IndexOf(const std::string& name) const {
    const auto& entries = plugin->mPresetManager.mEntries;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  void ExpectState(const State& expected) {
    for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(plugin->GetParam(i)->Value(), expected[i]) << GetParamRow(i).name;
  }

  ScopedPresetRoot root;
  std::unique_ptr<OrvellePlugin> plugin;
};

// The load returns true and records the entry at once, but the state arrives only after the fade:
// the target drops to 0, and after rendering the values equal the preset's, the target is back at
// 1, the UI is flagged and the factory preset number is -1.
TEST_F(PresetFileLoad, LoadsAFileAndAppliesItsStateBehindTheFade) {
  const auto& bell = kFactoryPresets[1].values;
  Put("User/Bell.orvl", PresetFileBytes(Payload(bell.data(), bell.size())));
  Start();
  ASSERT_EQ(plugin->mPresetManager.mEntries.size(), 1u);
  EXPECT_TRUE(plugin->mPresetManager.LoadByIndex(0, *plugin));
  EXPECT_EQ(plugin->mPresetManager.mCurrent, 0);
  EXPECT_EQ(plugin->mPresetManager.CurrentName(), "Bell");
  EXPECT_EQ(plugin->mPresetFade.target.load(), 0.0);
  RenderThroughApply();
  ExpectState(bell);
  EXPECT_EQ(plugin->mCurrentFactoryPreset.load(), -1);
  EXPECT_EQ(plugin->mPresetFade.target.load(), 1.0);
  EXPECT_TRUE(plugin->mUIRefreshNeeded.load());
}

// Each file breaks one rule: a wrong tag byte, a zero, negative or over-limit length, a payload
// one byte short, or a header cut after one length byte; a folder and a FIFO named like presets
// are also listed as entries.
TEST_F(PresetFileLoad, RefusedFilesChangeNothing) {
  const auto& values = kFactoryPresets[4].values;
  const Bytes full = Payload(values.data(), values.size());
  const Bytes cut(full.begin(), full.end() - 1);
  const std::map<std::string, Bytes> files = {
      {"User/Tag.orvl", [&] { Bytes b = PresetFileBytes(full); b[3] = 'X'; return b; }()},
      {"User/Zero.orvl", PresetFileBytes(full, 0)},
      {"User/Negative.orvl", PresetFileBytes(full, -832)},
      {"User/Huge.orvl", PresetFileBytes(full, 0xA00001)},
      {"User/Truncated.orvl", PresetFileBytes(cut, 832)},
      {"User/Header.orvl", Bytes{'O', 'R', 'V', 'L', 1}},
  };
  for (const auto& [path, bytes] : files) Put(path, bytes);
  fs::create_directories(root.PresetsDir() + "/User/Odd/Folder.orvl");
  // The FIFO has no writer, so opening it in blocking mode would hang the test instead of
  // refusing.
  ASSERT_EQ(mkfifo((root.PresetsDir() + "/User/Pipe.orvl").c_str(), 0600), 0);
  Start();
  ASSERT_EQ(plugin->mPresetManager.mEntries.size(), files.size() + 2);

  const State before = Defaults();
  auto& manager = plugin->mPresetManager;
  // Indices just outside the list, -1 and its size, are refused as well.
  for (int index : {-1, static_cast<int>(manager.mEntries.size())}) EXPECT_FALSE(manager.LoadByIndex(index, *plugin));
  for (size_t i = 0; i < manager.mEntries.size(); ++i) {
    SCOPED_TRACE(manager.mEntries[i].path);
    EXPECT_FALSE(manager.LoadByIndex(static_cast<int>(i), *plugin));
    EXPECT_FALSE(plugin->LoadPresetFile(manager.mEntries[i].path));
    EXPECT_EQ(manager.mCurrent, -1);
    EXPECT_EQ(manager.CurrentName(), "Default");
    // Nothing is queued for the audio thread and the fade never starts, so rendering afterwards
    // changes no value and asks for no UI refresh.
    EXPECT_EQ(plugin->mPendingStateReady.load(), OrvellePlugin::kPendingStateEmpty);
    EXPECT_EQ(plugin->mPresetFade.target.load(), 1.0);
  }
  RenderThroughApply();
  ExpectState(before);
  EXPECT_FALSE(plugin->mUIRefreshNeeded.load());
}

// A payload sets parameters in index order from 0 and stops where it ends, skips non-finite
// entries and constrains the rest: 3.6 for kModel rounds to 4 and 9.0 for kFrequency clamps to 4.
TEST_F(PresetFileLoad, PayloadsAreAppliedAsFarAsTheyGo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* label;
    std::vector<double> payload;
    size_t trailing;
    std::map<int, double> changed;  // parameters that end up away from their defaults
  };
  const Row rows[] = {
      {"a short payload sets only what it covers", {5, 2}, 0, {{kModel, 5}, {kPolyphony, 2}}},
      {"non-finite values leave their parameters alone", {3, nan, inf, -inf, 0.25}, 0,
       {{kModel, 3}, {kBrightness, 0.25}}},
      {"values are constrained to their parameters", {3.6, 1, 9.0}, 0, {{kModel, 4}, {kPolyphony, 1}, {kFrequency, 4}}},
      {"bytes after the payload are ignored", {7}, 13, {{kModel, 7}}},
  };
  for (const Row& row : rows) {
    const Bytes payload = Payload(row.payload.data(), row.payload.size());
    Put(std::string("User/") + row.label + ".orvl",
        PresetFileBytes(payload, static_cast<int32_t>(payload.size()), row.trailing));
  }
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Resetting first means each row is checked against defaults alone, not the previous row's
    // load.
    for (int i = 0; i < kParamCount; ++i) plugin->GetParam(i)->SetToDefault();
    ASSERT_TRUE(plugin->mPresetManager.LoadByIndex(IndexOf(row.label), *plugin));
    RenderThroughApply();
    State expected = Defaults();
    for (const auto& [param, value] : row.changed) expected[param] = value;
    ExpectState(expected);
  }
}

// Two loads before any rendering: the second replaces the pending first one as a unit, so only B's
// values appear.
TEST_F(PresetFileLoad, ALaterLoadReplacesAPendingOneWhole) {
  const auto& a = kFactoryPresets[2].values;
  const auto& b = kFactoryPresets[9].values;
  Put("User/A.orvl", PresetFileBytes(Payload(a.data(), a.size())));
  Put("User/B.orvl", PresetFileBytes(Payload(b.data(), b.size())));
  Start();
  ASSERT_TRUE(plugin->mPresetManager.LoadByIndex(0, *plugin));
  ASSERT_TRUE(plugin->mPresetManager.LoadByIndex(1, *plugin));
  RenderThroughApply();
  ExpectState(b);

  // Loads racing the audio thread: whichever file is applied last, it arrives whole.
  std::atomic<bool> done{false};
  // Renders nonstop on a second thread while the main thread alternates loads of A and B 200
  // times, ending on B (i = 199 picks entry 1); the final check finds B whole rather than mixed
  // with A.
  std::thread audio([&] {
    while (!done.load()) Render(64);
  });
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(plugin->LoadPresetFile(plugin->mPresetManager.mEntries[i % 2].path));
  done.store(true);
  audio.join();
  RenderThroughApply();
  ExpectState(b);
}

} // namespace
} // namespace orvelle::test
