// The host's audio stream on a fake driver: device resolution, open fallbacks, the callback's
// 64-frame block cutting at any device buffer size, fades, and the bounded stop.

#include "tests/app/HostFixtures.h"

#include "kit/host/HostSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvelle::test {
namespace {

// Saves s as folder/settings.ini; a failed save counts as a test failure, but the path is returned
// either way.
std::string WriteSettings(const std::string& folder, const kit::HostSettings& s) {
  const std::string path = folder + "/settings.ini";
  EXPECT_TRUE(kit::SaveHostSettings(path, s));
  return path;
}

// The ids are those expected in the last open attempt, the names those expected in the settings
// file afterwards.
struct ResolutionCase {
  const char* label;
  uint32_t driver;
  const char* input;
  const char* output;
  std::function<void(kit::FakeAudioDriver&)> script;
  bool opens;
  bool hasInput;
  uint32_t inputId;
  uint32_t outputId;
  const char* savedInput;  // names in the settings file afterwards
  const char* savedOutput;
  bool errorShown;
};

// In the fake's device list "Card A" is id 0 and "Card B" id 1, and both defaults are Card A; a
// name not found falls back to the default, and the resolved name is written back to the settings.
TEST(AppHostDevices, ResolvesNamesAndFallsBackToDefaults) {
  const auto noDefaults = [](kit::FakeAudioDriver& d) {
    d.defaultInput.reset();
    d.defaultOutput.reset();
  };
  const auto outputsOnly = [](kit::FakeAudioDriver& d) {
    d.devices = {{1, "Card B", 0, 2, {48000}}};
    d.defaultInput.reset();
    d.defaultOutput = 1;
  };
  // Under JACK the input follows the output: input "Card B" with output "Card A" opens input id 0;
  // without any input device the output plays alone and "Gone" is kept; without an output or a
  // default nothing opens, the names stay and one box is shown.
  const ResolutionCase rows[] = {
    {"both named", kit::kDriverAlsa, "Card A", "Card B", nullptr, true, true, 0, 1, "Card A", "Card B", false},
    {"missing output takes default", kit::kDriverAlsa, "Card A", "Gone", nullptr, true, true, 0, 0, "Card A", "Card A", false},
    {"missing input takes default", kit::kDriverAlsa, "Gone", "Card B", nullptr, true, true, 0, 1, "Card A", "Card B", false},
    {"JACK input follows output name", kit::kDriverJack, "Card B", "Card A", nullptr, true, true, 0, 0, "Card B", "Card A", false},
    {"no input device plays output only", kit::kDriverAlsa, "Gone", "Card B", outputsOnly, true, false, 0, 1, "Gone", "Card B", false},
    {"no output and no default", kit::kDriverAlsa, "Card A", "Gone", noDefaults, false, false, 0, 0, "Card A", "Gone", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    kit::HostSettings s;
    s.driverType = row.driver;
    s.audioInputDevice = row.input;
    s.audioOutputDevice = row.output;
    s.sampleRate = 48000;
    const std::string path = WriteSettings(FreshFolder("resolve"), s);
    FakeHostRig rig(path);
    rig.script = row.script;
    rig.host->Initialise();
    EXPECT_EQ(rig.host->ApplyAudioDevices(), row.opens);
    EXPECT_EQ(rig.driver->started, row.opens);
    EXPECT_EQ(rig.messages.size(), row.errorShown ? 1u : 0u);
    if (row.opens) {
      const auto& a = rig.driver->attempts.back();
      EXPECT_EQ(a.hasInput, row.hasInput);
      // The input id only means something when the attempt had an input.
      if (row.hasInput) {
        EXPECT_EQ(a.inputDevice, row.inputId);
      }
      EXPECT_EQ(a.outputDevice, row.outputId);
      EXPECT_EQ(a.sampleRate, 48000u);
    }
    const kit::HostSettings saved = kit::LoadHostSettings(path);
    EXPECT_EQ(saved.audioInputDevice, row.savedInput);
    EXPECT_EQ(saved.audioOutputDevice, row.savedOutput);
  }
}

// Hand-written settings whose values the fake devices do not offer: 96000 Hz on Card A becomes
// 44100, Card B's only rate 48000 replaces 22050, an unoffered buffer of 100 becomes 512, driver 7
// falls back to 0 while its offered 96 is kept, and unparsable numbers take the defaults.
TEST(AppHostDevices, SettingsValuesNotOfferedFallBack) {
  struct Row {
    const char* label;
    const char* text;
    uint32_t driver, rate, frames;
  };
  const Row rows[] = {
    {"rate the devices lack → default", "[audio]\ndriver=0\ninput_device=Card A\noutput_device=Card A\nsample_rate=96000\n", 0, 44100, 512},
    {"default not offered → first offered", "[audio]\ninput_device=Card B\noutput_device=Card B\nsample_rate=22050\n", 0, 48000, 512},
    {"buffer size not offered", "[audio]\nbuffer_size=100\noutput_device=Card A\n", 0, 44100, 512},
    {"driver out of range", "[audio]\ndriver=7\noutput_device=Card A\nbuffer_size=96\n", 0, 44100, 96},
    {"garbage numbers", "[audio]\ndriver=1x\nsample_rate=-3\nbuffer_size=\noutput_device=Card A\n", 0, 44100, 512},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string folder = FreshFolder("offered");
    const std::string path = folder + "/settings.ini";
    // Raw text is written so the host reads values SaveHostSettings would never produce.
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(row.text, f);
    std::fclose(f);
    FakeHostRig rig(path);
    rig.host->Initialise();
    ASSERT_TRUE(rig.host->ApplyAudioDevices());
    EXPECT_EQ(rig.driverType, row.driver);
    EXPECT_EQ(rig.driver->attempts.back().sampleRate, row.rate);
    EXPECT_EQ(rig.driver->attempts.back().bufferFrames, row.frames);
    // The rate chosen in place of the saved one is written back to the file.
    EXPECT_EQ(kit::LoadHostSettings(path).sampleRate, row.rate);
  }
}

// Channel IO is "inputs-outputs"; each failed open retries with fewer inputs, from the plug-in's
// input count to 1 and then output only, so "2-2" tries 2, 1, 0, "1-2" tries 1, 0, and "0-2" has
// only the one attempt.
TEST(AppHostStream, OpenFallsBackToOneInputThenOutputOnly) {
  struct Row {
    const char* label;
    const char* channelIO;
    std::function<bool(const kit::FakeAudioDriver::OpenAttempt&)> fails;
    std::vector<uint32_t> attemptInputs;
    bool opens;
  };
  const Row rows[] = {
    {"stereo input opens", "2-2", [](const auto&) { return false; }, {2}, true},
    {"two inputs refused", "2-2", [](const auto& a) { return a.inputChannels == 2; }, {2, 1}, true},
    {"any input refused", "2-2", [](const auto& a) { return a.hasInput; }, {2, 1, 0}, true},
    {"nothing opens", "2-2", [](const auto&) { return true; }, {2, 1, 0}, false},
    {"mono plug-in input refused", "1-2", [](const auto& a) { return a.hasInput; }, {1, 0}, true},
    {"plug-in without inputs", "0-2", [](const auto&) { return true; }, {0}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    FakeHostRig rig("", row.channelIO);
    rig.script = [&](kit::FakeAudioDriver& d) { d.openFails = row.fails; };
    rig.host->Initialise();
    EXPECT_EQ(rig.host->OpenAudioStream(0, 0, 48000, 256), row.opens);
    std::vector<uint32_t> inputs;
    for (const auto& a : rig.driver->attempts)
      inputs.push_back(a.inputChannels);
    EXPECT_EQ(inputs, row.attemptInputs);
    // The plug-in is prepared before the stream opens, whether or not it does.
    EXPECT_EQ(rig.plugin->resets, 1);
    EXPECT_EQ(rig.plugin->GetBlockSize(), 64);
    EXPECT_EQ(rig.plugin->GetSampleRate(), 48000.0);
  }
}

// The device opens but will not start, and that alone makes OpenAudioStream return false.
TEST(AppHostStream, StartFailureReportsFalse) {
  FakeHostRig rig("");
  rig.script = [](kit::FakeAudioDriver& d) { d.startFails = true; };
  rig.host->Initialise();
  EXPECT_FALSE(rig.host->OpenAudioStream(0, 0, 48000, 256));
}

// The plug-in may do its own processing work (a preset applied on the UI thread) exactly when no
// stream of the host can call back.
TEST(AppHostStream, PluginKnowsWhenNoStreamRuns) {
  struct Row {
    const char* label;
    std::function<void(kit::FakeAudioDriver&)> script;
    bool running;
  };
  const Row rows[] = {
    {"stream started", [](kit::FakeAudioDriver&) {}, true},
    {"start failed", [](kit::FakeAudioDriver& d) { d.startFails = true; }, false},
    {"open failed", [](kit::FakeAudioDriver& d) { d.openFails = [](const auto&) { return true; }; }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    FakeHostRig rig("");
    rig.script = row.script;
    rig.host->Initialise();
    rig.host->OpenAudioStream(0, 0, 48000, 256);
    // Succeeds exactly when no stream started; after CloseStream it succeeds in every row.
    const bool uiMayProcess = rig.plugin->TryBeginUIProcessing();
    EXPECT_EQ(uiMayProcess, !row.running);
    // Released only when taken, so the check after CloseStream starts from a free state.
    if (uiMayProcess)
      rig.plugin->EndUIProcessing();
    rig.host->CloseStream();
    ASSERT_TRUE(rig.plugin->TryBeginUIProcessing()) << "closed";
    rig.plugin->EndUIProcessing();
  }
}

// Every device buffer size gives exactly 64-frame host blocks and a gapless output: the
// plug-in's frame counter appears in order, late by one block for sizes that are not whole
// blocks, and the input reaches the plug-in with the same delay. A device may impose its own
// size on the request.
TEST(AppHostCallback, CutsExactHostBlocksAtAnyBufferSize) {
  // Sizes that are not whole multiples of 64 show one block (64 frames) of latency; whole
  // multiples show none, including when the device imposes 1024 on a request of 64.
  struct Row {
    uint32_t requested;
    uint32_t imposed; // 0: the device takes the request
    uint32_t latency;
  };
  const Row rows[] = {{32, 0, 64},  {64, 0, 0},   {96, 0, 64},  {192, 0, 0}, {512, 0, 0},
                      {100, 0, 64}, {1000, 0, 64}, {7, 0, 64}, {512, 96, 64}, {64, 1024, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.requested << " imposed " << row.imposed);
    FakeHostRig rig("");
    rig.script = [&](kit::FakeAudioDriver& d) { d.forcedBufferFrames = row.imposed; };
    rig.host->Initialise();
    ASSERT_TRUE(rig.host->OpenAudioStream(0, 0, 48000, row.requested));
    const uint32_t n = rig.driver->Frames();
    ASSERT_EQ(n, row.imposed != 0 ? row.imposed : row.requested);
    const uint32_t callbacks = 4096 / n + 3;
    std::vector<double> left, right;
    uint64_t inputFrame = 0;
    for (uint32_t cb = 0; cb < callbacks; ++cb) {
      std::vector<double> in(2 * n);
      for (uint32_t i = 0; i < n; ++i)
        in[i] = static_cast<double>(++inputFrame); // left input: 1, 2, 3, ...
      const auto out = rig.driver->Pump(in);
      left.insert(left.end(), out.begin(), out.begin() + n);
      right.insert(right.end(), out.begin() + n, out.end());
    }
    EXPECT_EQ(rig.plugin->oddBlocks, 0);
    EXPECT_EQ(rig.plugin->missingInputs, 0);
    EXPECT_EQ(rig.plugin->blocks, static_cast<int>((callbacks * n) / 64));
    // Skip the faded first buffer; everything after it is exact.
    for (size_t k = n; k < right.size(); ++k) {
      // The right channel is the plug-in's frame counter delayed by the latency: at n = 96 frame
      // 100 expects 100 - 64 + 1 = 37, at n = 64 it expects 101.
      const double expected = k >= row.latency ? static_cast<double>(k - row.latency + 1) : 0.0;
      ASSERT_EQ(right[k], expected) << "frame " << k;
      // The echoed left input is only checked from latency + n onwards.
      if (k >= row.latency + n) {
        ASSERT_EQ(left[k], expected) << "frame " << k;
      }
    }
  }
}

TEST(AppHostCallback, ExtraPluginInputsGetSilenceWhenStreamHasFewer) {
  FakeHostRig rig("");
  // Any open with an input is refused, so the stream runs output only while the plug-in still has
  // inputs.
  rig.script = [](kit::FakeAudioDriver& d) { d.openFails = [](const auto& a) { return a.hasInput; }; };
  rig.host->Initialise();
  for (uint32_t frames : {32u, 128u}) {
    SCOPED_TRACE(frames);
    ASSERT_TRUE(rig.host->OpenAudioStream(0, 0, 48000, frames));
    for (int cb = 0; cb < 6; ++cb)
      rig.driver->Pump({});
    // At buffers both below and above 64 frames, the plug-in still gets every input buffer and
    // only whole blocks.
    EXPECT_EQ(rig.plugin->missingInputs, 0);
    EXPECT_EQ(rig.plugin->oddBlocks, 0);
  }
}

// With constant output 1.0, the first buffer after each open ramps both channels from 0 by j / 128
// and the second is full level.
TEST(AppHostCallback, FirstBufferAfterEachOpenFadesIn) {
  FakeHostRig rig("");
  rig.plugin->constantOutput = true;
  rig.script = [](kit::FakeAudioDriver& d) { d.runThread = true; };
  rig.host->Initialise();
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    ASSERT_TRUE(rig.host->OpenAudioStream(0, 0, 48000, 128));
    const auto outputs = WaitForOutputs(*rig.driver, 2);
    for (uint32_t j = 0; j < 128; ++j) {
      EXPECT_DOUBLE_EQ(outputs[0][j], j / 128.0);
      EXPECT_DOUBLE_EQ(outputs[0][128 + j], j / 128.0);
      EXPECT_EQ(outputs[1][j], 1.0);
    }
    rig.host->CloseStream();
    // Drains what the driver thread recorded so the second open's outputs begin at its own first
    // buffer.
    rig.driver->TakeThreadOutputs();
  }
}

// After a stop request one buffer falls from 63/64 at frame 0 to 0 at frame 63, every later buffer
// is silent, and the driver is aborted exactly once.
TEST(AppHostCallback, StopRequestFadesOneBufferThenOutputsZeros) {
  FakeHostRig rig("");
  rig.plugin->constantOutput = true;
  rig.script = [](kit::FakeAudioDriver& d) { d.runThread = true; };
  rig.host->Initialise();
  ASSERT_TRUE(rig.host->OpenAudioStream(0, 0, 48000, 64));
  auto outputs = WaitForOutputs(*rig.driver, 3);
  rig.host->CloseStream();
  for (auto& o : rig.driver->TakeThreadOutputs())
    outputs.push_back(std::move(o));
  EXPECT_EQ(rig.driver->aborts, 1);
  // Find the faded-out buffer: every buffer before it (but the first) is full level, every
  // buffer after it is silent.
  size_t fadeOut = outputs.size();
  // Buffer 0 is the fade-in, so the search starts at buffer 1.
  for (size_t b = 1; b < outputs.size(); ++b) {
    if (outputs[b][0] == 63.0 / 64.0) {
      fadeOut = b;
      break;
    }
  }
  ASSERT_LT(fadeOut, outputs.size());
  for (uint32_t j = 0; j < 64; ++j)
    EXPECT_DOUBLE_EQ(outputs[fadeOut][j], (63.0 - j) / 64.0);
  for (size_t b = 1; b < fadeOut; ++b)
    EXPECT_EQ(outputs[b][10], 1.0);
  for (size_t b = fadeOut + 1; b < outputs.size(); ++b)
    for (double v : outputs[b])
      ASSERT_EQ(v, 0.0);
}

// The device stops calling back, yet CloseStream returns, aborts once and leaves the stream
// closed.
TEST(AppHostStream, StopWaitIsBoundedWhenDeviceStopsCallingBack) {
  FakeHostRig rig("");
  rig.script = [](kit::FakeAudioDriver& d) {
    d.runThread = true;
    d.stalled = true;
  };
  rig.host->Initialise();
  ASSERT_TRUE(rig.host->OpenAudioStream(0, 0, 48000, 64));
  rig.host->CloseStream();
  EXPECT_EQ(rig.driver->aborts, 1);
  EXPECT_FALSE(rig.driver->IsStreamOpen());
}

// With mNoIO or a screenshot path, each setup call reports success while no driver or MIDI input
// is made, the plug-in is never reset, and no devices or ports are listed.
TEST(AppHostStream, NoIoTouchesNoDevice) {
  const std::string folder = FreshFolder("noio");
  kit::HostSettings s;
  s.audioOutputDevice = "Card A";
  s.midiInputPort = "Keys";
  const std::string path = WriteSettings(folder, s);
  for (bool screenshot : {false, true}) {
    SCOPED_TRACE(screenshot);
    FakeHostRig rig(path);
    if (screenshot)
      rig.host->mScreenshotPath = folder + "/shot.png";
    else
      rig.host->mNoIO = true;
    rig.host->Initialise();
    EXPECT_TRUE(rig.host->RecreateAudioDriver());
    EXPECT_TRUE(rig.host->ApplyAudioDevices());
    EXPECT_TRUE(rig.host->CreateMidiPorts());
    EXPECT_EQ(rig.driversMade, 0);
    EXPECT_EQ(rig.midiMade, 0);
    EXPECT_EQ(rig.plugin->resets, 0);
    EXPECT_TRUE(rig.host->AudioDevices().devices.empty());
    EXPECT_TRUE(rig.host->MidiInputPorts().empty());
  }
}

} // namespace
} // namespace orvelle::test
