// The box that asks the user to check the audio settings says which driver and device failed,
// why, and where they are changed.

#include "tests/app/HostFixtures.h"

#include "kit/host/HostSettings.h"
#include "kit/host/RtAudioDriver.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvelle::test {
namespace {

// Each row saves settings naming a driver and an output device at 48000 Hz, shapes the fake driver
// with its script, and expects exactly one message box: a fixed first line, the row's cause as the
// middle paragraph, and a closing pointer to Preferences.
TEST(AppHostAudioError, BoxNamesTheDriverTheDeviceAndTheCause) {
  struct Row {
    const char* label;
    uint32_t driver;
    const char* output;
    std::function<void(kit::FakeAudioDriver&)> devices;
    // When true, ApplyAudioDevices is expected to succeed, and the box only appears after the
    // stream is lost and the next tick runs.
    bool serverStopsLater; // the stream starts, then its server goes away
    const char* cause;
  };
  // Empties the device list and both defaults and sets the driver's error text; each cause built
  // on it quotes that text after the colon.
  const auto noDevice = [](const char* reason) {
    return [reason](kit::FakeAudioDriver& d) {
      d.devices.clear();
      d.defaultInput.reset();
      d.defaultOutput.reset();
      d.error = reason;
    };
  };
  // One JACK device, "system", with 2 inputs, 2 outputs and only 48000 Hz, which is both default
  // input and default output.
  const auto jackServer = [](kit::FakeAudioDriver& d) {
    d.devices = {{0, "system", 2, 2, {48000}}};
    d.defaultInput = d.defaultOutput = 0;
  };
  const Row rows[] = {
    {"machine without an ALSA card", kit::kDriverAlsa, "", noDevice("no sound card was found"), false,
     "ALSA cannot play through the default device: no sound card was found."},
    {"no JACK server running", kit::kDriverJack, "system", noDevice("no JACK server is running"), false,
     "JACK cannot play through \"system\": no JACK server is running."},
    {"JACK server stopped", kit::kDriverJack, "system", jackServer, true,
     "The JACK server stopped while Orvelle played through \"system\". Orvelle is waiting for it and "
     "plays on as soon as it runs again."},
    {"device refuses the stream", kit::kDriverAlsa, "Card A",
     [](kit::FakeAudioDriver& d) {
       // Every open attempt is refused, so the cause names the device, the rate from the settings
       // and the driver's error text as it stands.
       d.openFails = [](const auto&) { return true; };
       d.error = "RtApiAlsa::probeDeviceOpen: pcm device (hw:1,0) won't open for output.";
     },
     false, "ALSA could not open \"Card A\" at 48000 Hz: RtApiAlsa::probeDeviceOpen: pcm device (hw:1,0) won't open for output."},
    {"named device gone, no default", kit::kDriverAlsa, "Gone",
     [](kit::FakeAudioDriver& d) {
       // The devices stay as the fake lists them, but "Gone" is not among them and no default
       // exists, so no output device resolves.
       d.defaultInput.reset();
       d.defaultOutput.reset();
     },
     false, "ALSA cannot play through \"Gone\": the device is not there, and there is no default output device."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    kit::HostSettings s;
    s.driverType = row.driver;
    s.audioOutputDevice = row.output;
    s.sampleRate = 48000;
    // A fresh folder per row keeps one row's settings file from being read by the next.
    const std::string path = FreshFolder("error-box") + "/settings.ini";
    ASSERT_TRUE(kit::SaveHostSettings(path, s));
    FakeHostRig rig(path);
    // Set before Initialise, because the test expects the first driver the host makes to carry it.
    rig.script = row.devices;
    rig.host->Initialise();
    // Only the JACK-server row opens a stream; every other row fails here and shows its box at
    // once.
    EXPECT_EQ(rig.host->ApplyAudioDevices(), row.serverStopsLater);
    if (row.serverStopsLater) {
      EXPECT_TRUE(rig.messages.empty());
      // The script is switched before the loss so that the retry on the next tick finds no server.
      rig.script = noDevice("no JACK server is running");
      rig.driver->LoseStream(true);
      rig.Tick();
    }
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0], std::string("Error: Please check the audio settings.\n\n") + row.cause +
                                 "\n\nThe driver and the devices are chosen in File \u203a Preferences.");
  }
}

// The JACK library counts no device, and says nothing, when no server runs: the driver says why.
TEST(AppHostAudioError, JackDriverWithoutAServerSaysNoneIsRunning) {
  // A server name unique to this process and no auto-start, so no JACK server can answer.
  const ScopedEnv server("JACK_DEFAULT_SERVER", ("orvelle-nobody-" + std::to_string(getpid())).c_str());
  const ScopedEnv noStart("JACK_NO_START_SERVER", "1");
  const auto driver = kit::CreateRtAudioDriver(kit::kDriverJack, &AppHost::AudioErrorCallback);
  ASSERT_NE(driver, nullptr);
  // The device list is empty, and the driver's own LastError carries the reason the library did
  // not give.
  EXPECT_TRUE(driver->Devices().empty());
  EXPECT_EQ(driver->LastError(), "no JACK server is running");
}

} // namespace
} // namespace orvelle::test
