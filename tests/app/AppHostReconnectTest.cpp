// A stream its server stopped feeding: opened again at once when the server still runs, tried
// again about once a second while it is gone, without ever holding the UI thread, and the MIDI
// input of the settings connected again once its server and client are back.

#include "tests/app/HostFixtures.h"

#include "kit/host/HostSettings.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace orvelle::test {
namespace {

using namespace std::chrono_literals;

// A JACK server as the fake driver shows it: one device, "system", at 48 kHz.
void JackServerRuns(kit::FakeAudioDriver& d) {
  d.devices = {{0, "system", 2, 2, {48000}}};
  d.defaultInput = d.defaultOutput = 0;
}

void JackServerGone(kit::FakeAudioDriver& d) {
  d.devices.clear();
  d.defaultInput.reset();
  d.defaultOutput.reset();
  d.error = "no JACK server is running";
}

std::string JackSettings(const std::string& name) {
  kit::HostSettings s;
  s.driverType = kit::kDriverJack;
  s.audioOutputDevice = "system";
  s.sampleRate = 48000;
  s.midiInputPort = "Keys";
  const std::string path = FreshFolder(name) + "/settings.ini";
  EXPECT_TRUE(kit::SaveHostSettings(path, s));
  return path;
}

// A rig whose stream runs on a JACK server, on the driver's own thread.
void StartOnJack(FakeHostRig& rig) {
  rig.script = [](kit::FakeAudioDriver& d) {
    JackServerRuns(d);
    d.runThread = true;
  };
  rig.host->Initialise();
  ASSERT_TRUE(rig.host->ApplyAudioDevices());
  ASSERT_EQ(rig.midiIn->openPort, "Keys");
}

// A stream its server stopped feeding (a period change) is opened again at once, at the
// period the server now runs; a stream that runs is left alone.
TEST(AppHostReconnect, LostStreamReopensAtOnceAtTheServersNewPeriod) {
  FakeHostRig rig("");
  rig.plugin->constantOutput = true;
  rig.script = [](kit::FakeAudioDriver& d) { d.runThread = true; };
  rig.host->Initialise();
  ASSERT_TRUE(rig.host->ApplyAudioDevices());
  WaitForOutputs(*rig.driver, 2);
  rig.Tick();
  EXPECT_EQ(rig.driversMade, 1);

  rig.script = [](kit::FakeAudioDriver& d) {
    d.runThread = true;
    d.forcedBufferFrames = 256;
  };
  rig.driver->LoseStream();
  rig.Tick();
  ASSERT_EQ(rig.driversMade, 2);
  EXPECT_TRUE(rig.driver->started);
  EXPECT_EQ(rig.driver->Frames(), 256u);
  EXPECT_EQ(rig.driver->attempts.back().bufferFrames, kit::kDefaultBufferSize);
  const auto outputs = WaitForOutputs(*rig.driver, 3);
  ASSERT_EQ(outputs[2].size(), 2 * 256u);
  for (double v : outputs[2])
    ASSERT_EQ(v, 1.0);
  EXPECT_EQ(rig.plugin->oddBlocks, 0);
  EXPECT_TRUE(rig.messages.empty());
  rig.clock += 5s;
  rig.Tick();
  EXPECT_EQ(rig.driversMade, 2);
}

// The server stops: the user is told once, the stream is tried again once a second while the
// server is gone, and it plays again as soon as the server is back. The MIDI ports died with
// the server: fresh ones are made with the new stream, and the settings' input is connected
// as soon as its client is back too. The DSP reset of the new stream has cut the held note;
// the next note reaches the instrument.
TEST(AppHostReconnect, StoppedServerIsTriedEverySecondUntilItIsBack) {
  FakeHostRig rig(JackSettings("server-returns"));
  StartOnJack(rig);
  FakeMidiInput* firstMidi = rig.midiIn;
  const int resetsBefore = rig.plugin->resets;

  rig.script = JackServerGone;
  rig.driver->LoseStream(true);
  rig.Tick();
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_NE(rig.messages[0].find("The JACK server stopped"), std::string::npos) << rig.messages[0];
  EXPECT_EQ(firstMidi->handler, nullptr);
  EXPECT_FALSE(rig.host->AudioRunning());

  std::vector<int> attemptsAtMs;
  for (int ms = 20; ms <= 5000; ms += 20) {
    rig.clock += 20ms;
    const int made = rig.driversMade;
    rig.Tick();
    if (rig.driversMade != made)
      attemptsAtMs.push_back(ms);
  }
  EXPECT_EQ(attemptsAtMs, (std::vector<int>{1000, 2000, 3000, 4000, 5000}));
  EXPECT_EQ(rig.messages.size(), 1u);
  EXPECT_EQ(rig.midiMade, 1);

  // The server is back, the client offering the MIDI input a moment later. This stream is
  // pumped by hand.
  rig.script = JackServerRuns;
  rig.midiScript = [](FakeMidiInput& m) { m.ports.clear(); };
  rig.clock += 1s;
  rig.Tick();
  ASSERT_TRUE(rig.driver->started);
  EXPECT_GT(rig.plugin->resets, resetsBefore);
  EXPECT_EQ(rig.midiMade, 2);
  EXPECT_EQ(rig.midiIn->openPort, "");
  rig.midiIn->ports = {"Keys"};
  rig.clock += 1s;
  rig.Tick();
  EXPECT_EQ(rig.midiIn->openPort, "Keys");
  EXPECT_EQ(rig.messages.size(), 1u);

  rig.midiIn->Send({0x90, 69, 100});
  rig.driver->Pump({});
  ASSERT_EQ(rig.plugin->midiCount, 1u);
  EXPECT_EQ(rig.plugin->received[0].mData1, 69);
}

// The driver is made and its devices read on a thread of its own: while that hangs (a server
// that does not answer), the UI timer's ticks return and start no second attempt.
TEST(AppHostReconnect, AnAttemptThatHangsNeverHoldsTheUiThread) {
  FakeHostRig rig(JackSettings("server-hangs"));
  StartOnJack(rig);

  std::mutex mutex;
  std::condition_variable changed;
  bool listing = false; // the attempt is inside the device listing
  bool released = false;
  rig.script = [&](kit::FakeAudioDriver& d) {
    JackServerGone(d);
    d.whileListing = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      listing = true;
      changed.notify_all();
      // Bounded, so that a host that waited for it cannot hang the test.
      changed.wait_for(lock, 10s, [&] { return released; });
      listing = false;
    };
  };
  rig.driver->LoseStream(true);
  rig.host->CheckStream();
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return listing; }));
  }
  for (int tick = 0; tick < 250; ++tick) {
    rig.clock += 20ms;
    rig.host->CheckStream();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(listing) << "a tick waited for the attempt";
    released = true;
  }
  changed.notify_all();
  EXPECT_EQ(rig.driversMade, 2);
  EXPECT_TRUE(rig.messages.empty());
  rig.Tick();
  EXPECT_EQ(rig.messages.size(), 1u);
  EXPECT_FALSE(rig.host->AudioRunning());
}

// Preferences connected a stream while an attempt was out: its driver is dropped, and the
// stream Preferences opened keeps running.
TEST(AppHostReconnect, AStreamOpenedMeanwhileWinsOverTheAttempt) {
  FakeHostRig rig(JackSettings("preferences-first"));
  StartOnJack(rig);
  rig.driver->LoseStream(true);
  rig.host->CheckStream();
  rig.WaitAside();
  ASSERT_EQ(rig.driversMade, 2);

  ASSERT_TRUE(rig.host->ReprobeDriver());
  ASSERT_TRUE(rig.host->ApplyAudioDevices());
  kit::FakeAudioDriver* chosen = rig.driver;
  rig.clock += 3s;
  rig.Tick();
  EXPECT_TRUE(chosen->started);
  EXPECT_TRUE(rig.host->AudioRunning());
  EXPECT_EQ(rig.driversMade, 3);
  EXPECT_TRUE(rig.messages.empty());
}

} // namespace
} // namespace orvelle::test
