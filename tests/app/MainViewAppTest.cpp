// The MAIN view tried as a new user would, in the running application: a private JACK server
// carries its sound to this test, a private X server its window, and every action goes through
// the window's pointer and keys. Dragging Damping up lengthens the next note's ring, the OLED
// under the Structure knob follows the knob, choosing "String" on the MODEL display changes the
// sound, and one wheel notch on Frequency raises the pitch by a semitone. Skips only when jackd
// cannot start on this machine.

#include "kit/graphics/controls/IVKeyboardControl.h"
#include "kit/host/HostSettings.h"
#include "tests/app/HostFixtures.h"
#include "tests/app/ProcessHarness.h"
#include "tests/app/XWindowDriver.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/BandPass.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <jack/jack.h>
#include <span>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr char kJackd[] = "/usr/bin/jackd";
constexpr int kRate = 48000;

void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// Records the application's two output ports into a buffer made before the server runs us.
class Recorder {
public:
  explicit Recorder(jack_client_t* client) : mClient(client), mBuffer(static_cast<size_t>(kRate) * 4) {
    mIn[0] = jack_port_register(client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    mIn[1] = jack_port_register(client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, &Recorder::Process, this);
    jack_activate(client);
  }
  ~Recorder() {
    jack_deactivate(mClient);
    jack_client_close(mClient);
  }
  bool Connect() {
    return jack_connect(mClient, "RtApiJack:outport 0", jack_port_name(mIn[0])) == 0 &&
           jack_connect(mClient, "RtApiJack:outport 1", jack_port_name(mIn[1])) == 0;
  }
  void Start() {
    mRecorded.store(0);
    mRecording.store(true);
  }
  // The left channel since Start, once the buffer is full.
  std::vector<float> Wait() {
    for (int i = 0; i < 400 && mRecorded.load() < mBuffer.size(); ++i) Sleep(20);
    mRecording.store(false);
    return {mBuffer.begin(), mBuffer.begin() + static_cast<long>(mRecorded.load())};
  }

private:
  static int Process(jack_nframes_t frames, void* self) {
    auto* r = static_cast<Recorder*>(self);
    if (!r->mRecording.load()) return 0;
    const auto* in = static_cast<const float*>(jack_port_get_buffer(r->mIn[0], frames));
    size_t at = r->mRecorded.load();
    for (jack_nframes_t i = 0; i < frames && at < r->mBuffer.size(); ++i) r->mBuffer[at++] = in[i];
    r->mRecorded.store(at);
    return 0;
  }

  jack_client_t* mClient;
  jack_port_t* mIn[2] = {nullptr, nullptr};
  std::vector<float> mBuffer;
  std::atomic<size_t> mRecorded{0};
  std::atomic<bool> mRecording{false};
};

// The sound from its onset: quiet captures give an empty span.
std::span<const float> Heard(const std::vector<float>& x, double fromSec, double toSec) {
  const long onset = FirstAbove(x, 0.01f);
  const long from = onset + static_cast<long>(fromSec * kRate);
  const long to = onset + static_cast<long>(toSec * kRate);
  if (onset < 0 || to > static_cast<long>(x.size())) return {};
  return {x.data() + from, static_cast<size_t>(to - from)};
}

// How much of the note still rings 2 s after its onset, relative to its first 0.2 s.
double RingLevel(const std::vector<float>& x) {
  const double early = Rms(Heard(x, 0.0, 0.2));
  return early > 0.0 ? Rms(Heard(x, 2.0, 2.2)) / early : 0.0;
}

// Brightness: zero crossings per second over the half second after the attack.
double CrossingsPerSecond(const std::vector<float>& x) {
  const std::span<const float> w = Heard(x, 0.05, 0.55);
  int crossings = 0;
  for (size_t i = 1; i < w.size(); ++i) crossings += (w[i - 1] < 0.f) != (w[i] < 0.f);
  return crossings / 0.5;
}

// The pitch near hz heard from 0.1 s to 2.1 s after the onset, from the median time between
// the upward zero crossings of the band around hz. A loaded machine makes the dummy server
// repeat or drop a period now and then; that disturbs only the few crossings beside it.
double PitchNear(const std::vector<float>& x, double hz) {
  const std::span<const float> heard = Heard(x, 0.1, 2.1);
  const std::vector<float> band = BandPass(heard, kRate, hz / 1.2, hz * 1.2);
  std::vector<double> periods;
  double last = -1.0;
  for (size_t i = 1; i < band.size(); ++i) {
    if (band[i - 1] >= 0.f || band[i] < 0.f) continue;
    const double at = static_cast<double>(i - 1) + band[i - 1] / (band[i - 1] - band[i]);
    if (last >= 0.0) periods.push_back(at - last);
    last = at;
  }
  if (periods.empty()) return 0.0;
  std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
  return kRate / periods[periods.size() / 2];
}

// Whether the JACK server answers; the client is handed back when it does.
jack_client_t* OpenJack(const std::string& server) {
  for (int i = 0; i < 100; ++i) {
    jack_status_t status;
    if (jack_client_t* c = jack_client_open("mainview", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                            &status, server.c_str()))
      return c;
    Sleep(100);
  }
  return nullptr;
}

// The application on a private X server, heard through a private dummy JACK server.
class MainViewInTheApplication : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kJackd)) << "jackd is not installed";
    mX = std::make_unique<XServer>();
    ASSERT_TRUE(mX->Ready()) << "Xvfb did not start";
    const std::string root = FreshFolder("main-view-app");
    const std::string server = "orvelle-mainview-" + std::to_string(getpid());
    const std::vector<std::string> jackEnv = {"JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1",
                                              "JACK_NO_AUDIO_RESERVATION=1", "HOME=" + root};
    mJackd = std::make_unique<AppProcess>(
        std::vector<std::string>{kJackd, "--no-realtime", "-t", "5000", "-d", "dummy", "-r", std::to_string(kRate),
                                 "-p", "256"},
        jackEnv);
    jack_client_t* client = OpenJack(server);
    if (!client) GTEST_SKIP() << "jackd could not start here";
    recorder = std::make_unique<Recorder>(client);

    kit::HostSettings settings;
    settings.driverType = kit::kDriverJack;
    settings.audioInputDevice = "system";
    settings.audioOutputDevice = "system";
    settings.sampleRate = kRate;
    settings.bufferSize = 256;
    ASSERT_TRUE(kit::SaveHostSettings(root + "/config/orvelle/settings.ini", settings));
    std::vector<std::string> env = IsolatedEnv(root, mRuntime.Path(), mX->Display());
    env.insert(env.end(), jackEnv.begin(), jackEnv.end() - 1);
    mApp = std::make_unique<AppProcess>(std::vector<std::string>{AppPath()}, env);

    window = std::make_unique<XWindowDriver>(mX->Display());
    ASSERT_TRUE(window->Find("OrvelleApp"));
    bool connected = false;
    for (int i = 0; i < 150 && !connected; ++i, Sleep(100)) connected = recorder->Connect();
    ASSERT_TRUE(connected) << "the application's output ports never appeared";
    Sleep(300);
  }

  void TearDown() override {
    if (mApp) {
      mApp->Signal(SIGTERM);
      const ProcessResult r = mApp->Wait(10000);
      EXPECT_TRUE(r.exited && r.exitCode == 0) << r.errors;
    }
    window.reset();
    recorder.reset();
    if (mJackd) {
      mJackd->Signal(SIGTERM);
      mJackd->Wait(5000);
    }
  }

  // A note from the on-screen keyboard, held for a tenth of a second, heard for four seconds.
  std::vector<float> Play(int note) {
    const kit::IVKeyboardControl keyboard({0, 560, 900, 640}, 36, 72, true, {}, {}, {}, {}, {});
    const kit::IRECT key = keyboard.GetKeyRect(note);
    recorder->Start();
    window->MoveTo(key.MW(), key.B - 8.f);
    window->Button(true);
    Sleep(100);
    window->Button(false);
    return recorder->Wait();
  }

  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<XWindowDriver> window;

private:
  ShortTempFolder mRuntime;
  std::unique_ptr<XServer> mX;
  std::unique_ptr<AppProcess> mJackd;
  std::unique_ptr<AppProcess> mApp;
};

TEST_F(MainViewInTheApplication, KnobsAndTheModelDisplayChangeWhatIsHeardAndShown) {
  const std::vector<float> before = Play(60);
  window->DragVertically(450.f, 451.f, -90.f);  // Damping, half the range up: 0.5 to 1
  const std::vector<float> damped = Play(60);
  EXPECT_GT(RingLevel(damped), 10.0 * RingLevel(before))
      << "level 2 s after the onset: " << RingLevel(before) << " before, " << RingLevel(damped) << " after (of the onset's)";

  // The Structure display follows its knob there and back.
  const auto oled = [&] { return window->Pixels(472, 236, 98, 19); };
  const auto panel = [&] { return window->Pixels(30, 260, 40, 20); };
  const auto oledAtHalf = oled();
  const auto panelBefore = panel();
  window->DragVertically(520.f, 168.f, -36.f);  // Structure 0.5 to 0.7
  Sleep(100);
  EXPECT_NE(oled(), oledAtHalf) << "the display shows the new value";
  window->DragVertically(520.f, 168.f, 36.f);
  Sleep(100);
  EXPECT_EQ(oled(), oledAtHalf) << "and the old one when the knob is back";
  EXPECT_EQ(panel(), panelBefore);

  // MODEL: the press opens the menu; the third entry is "String".
  const auto modelText = [&] { return window->Pixels(40, 110, 200, 20); };
  const auto modelBefore = modelText();
  window->Click(150.f, 113.f);
  Sleep(300);
  window->Key(XK_Down);
  window->Key(XK_Down);
  window->Key(XK_Down);
  window->Key(XK_Return);
  Sleep(200);
  EXPECT_NE(modelText(), modelBefore) << "the display names the new model";
  const std::vector<float> string = Play(60);
  const double zcModal = CrossingsPerSecond(damped);
  const double zcString = CrossingsPerSecond(string);
  EXPECT_TRUE(zcString > 1.5 * zcModal || zcModal > 1.5 * zcString)
      << "zero crossings per second: " << zcModal << " with Modal, " << zcString << " with String";
}

// Frequency moves in whole semitones: one notch up, and A4 sounds a semitone higher.
TEST_F(MainViewInTheApplication, OneWheelNotchOnFrequencyPlaysASemitoneHigher) {
  window->MoveTo(379.f, 168.f);  // the Frequency knob
  window->Wheel(1);
  Sleep(100);
  const std::vector<float> a4 = Play(69);
  const double expected = 440.0 * std::pow(2.0, 1.0 / 12.0);  // 466.16 Hz
  const double hz = PitchNear(a4, expected);
  EXPECT_NEAR(CentsBetween(hz, expected), 0.0, 2.0) << hz << " Hz";
}

} // namespace
} // namespace orvelle::test
