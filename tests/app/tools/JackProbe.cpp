// Plays one note into a JACK MIDI input and records what comes back, for the end-to-end test.
//
//   orvelle_jack_probe OUT.wav NOTE AUDIO_PORT_L AUDIO_PORT_R [--start FILE] [--period FRAMES AFTER.wav]
//                      [--deadline SECONDS]
//
// Registers "probe:notes" (MIDI out) and two audio inputs. Once something has connected to the
// MIDI port and both audio ports named on the command line exist, it connects to them (and
// prints "connected"), waits until the --start FILE exists when one is named, waits half a
// second, sends a note-on, records 1.5 s, sends the note-off and writes a 32-bit float stereo
// WAV. Exits 0 on success, 3 when the application never showed up, 2 on JACK errors.
//
// With --deadline, the note-on must go out within SECONDS of the probe's start (a server that
// has just come back, say): it prints how long that took and exits 5 when it was later.
//
// With --period, the server's period is changed to it while the note still sounds. The probe
// then keeps connecting its inputs to the named ports (the application re-creates them; its
// stream starts afresh, without the held note) and, once they are connected, strikes the note
// every 300 ms until the application is heard again, prints how long after the change that was,
// records 1.5 s from there into AFTER.wav, and exits 4 when the application stayed
// silent for a second or more.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

jack_port_t* gMidiOut = nullptr;
jack_port_t* gIn[2] = {nullptr, nullptr};
std::atomic<int> gNoteState{0}; // 0 idle, 1 send note-on, 2 recording, 3 send note-off, 4 done
int gNote = 69;
std::vector<float> gRecord[2];
std::atomic<size_t> gRecorded{0};
size_t gRecordFrames = 0;

// After the period change: frames since it, and the first frame the application was heard at.
constexpr float kHeardLevel = 1e-3f;
std::atomic<bool> gAfterChange{false};
std::atomic<size_t> gSinceChange{0};
std::atomic<size_t> gHeardAt{0}; // 0: not yet
std::atomic<bool> gConnected{false};
size_t gStrikeFrames = 0;
size_t gNextStrike = 0;
std::vector<float> gAfter[2];
std::atomic<size_t> gAfterRecorded{0};

void StrikeOrRecordAfterChange(void* midi, jack_nframes_t frames) {
  const size_t since = gSinceChange.load();
  const auto* l = static_cast<const float*>(jack_port_get_buffer(gIn[0], frames));
  const auto* r = static_cast<const float*>(jack_port_get_buffer(gIn[1], frames));
  size_t heard = gHeardAt.load();
  for (jack_nframes_t i = 0; i < frames && heard == 0; ++i) {
    if (std::fabs(l[i]) > kHeardLevel || std::fabs(r[i]) > kHeardLevel)
      heard = since + i + 1;
  }
  // Notes sent while no stream runs would wait in the application and sound all at once.
  if (heard == 0 && gConnected.load() && since >= gNextStrike) {
    if (jack_midi_data_t* msg = jack_midi_event_reserve(midi, 0, 3)) {
      msg[0] = 0x90;
      msg[1] = static_cast<jack_midi_data_t>(gNote);
      msg[2] = 100;
    }
    gNextStrike = since + gStrikeFrames;
  }
  if (heard != 0) {
    size_t at = gAfterRecorded.load();
    for (jack_nframes_t i = 0; i < frames && at < gAfter[0].size(); ++i, ++at) {
      gAfter[0][at] = l[i];
      gAfter[1][at] = r[i];
    }
    gAfterRecorded.store(at);
  }
  gHeardAt.store(heard);
  gSinceChange.store(since + frames);
}

int Process(jack_nframes_t frames, void*) {
  void* midi = jack_port_get_buffer(gMidiOut, frames);
  jack_midi_clear_buffer(midi);
  if (gAfterChange.load()) {
    StrikeOrRecordAfterChange(midi, frames);
    return 0;
  }
  const int state = gNoteState.load();
  if (state == 1 || state == 3) {
    jack_midi_data_t* msg = jack_midi_event_reserve(midi, 0, 3);
    if (msg != nullptr) {
      msg[0] = state == 1 ? 0x90 : 0x80;
      msg[1] = static_cast<jack_midi_data_t>(gNote);
      msg[2] = state == 1 ? 100 : 0;
      gNoteState.store(state + 1);
    }
  }
  if (gNoteState.load() == 2) {
    size_t at = gRecorded.load();
    const auto* l = static_cast<const float*>(jack_port_get_buffer(gIn[0], frames));
    const auto* r = static_cast<const float*>(jack_port_get_buffer(gIn[1], frames));
    for (jack_nframes_t i = 0; i < frames && at < gRecordFrames; ++i, ++at) {
      gRecord[0][at] = l[i];
      gRecord[1][at] = r[i];
    }
    gRecorded.store(at);
  }
  return 0;
}

void Put32(std::FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }
void Put16(std::FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }

bool WriteWav(const char* path, uint32_t rate, const std::vector<float> (&record)[2]) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr)
    return false;
  const size_t frames = record[0].size();
  const uint32_t bytes = static_cast<uint32_t>(frames * 2 * sizeof(float));
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 3); // IEEE float
  Put16(f, 2);
  Put32(f, rate);
  Put32(f, rate * 8);
  Put16(f, 8);
  Put16(f, 32);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (size_t i = 0; i < frames; ++i) {
    std::fwrite(&record[0][i], sizeof(float), 1, f);
    std::fwrite(&record[1][i], sizeof(float), 1, f);
  }
  return std::fclose(f) == 0;
}

bool WaitFor(const std::function<bool()>& ready, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (ready())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

} // namespace

// Connects each unconnected input to its named port; true when both are connected.
bool ConnectInputs(jack_client_t* client, char** ports) {
  for (int c = 0; c < 2; ++c) {
    if (jack_port_connected(gIn[c]) == 0)
      jack_connect(client, ports[c], jack_port_name(gIn[c]));
  }
  return jack_port_connected(gIn[0]) > 0 && jack_port_connected(gIn[1]) > 0;
}

// Changes the period while the note sounds and waits until the application is heard again.
int ChangePeriod(jack_client_t* client, char** ports, jack_nframes_t period, const char* afterPath,
                 uint32_t rate) {
  gStrikeFrames = rate * 3 / 10;
  gAfter[0].assign(rate * 3 / 2, 0.f);
  gAfter[1].assign(rate * 3 / 2, 0.f);
  gAfterChange.store(true);
  if (jack_set_buffer_size(client, period) != 0 || jack_get_buffer_size(client) != period) {
    std::fprintf(stderr, "the server refused period %u\n", period);
    return 2;
  }
  // Heard within two seconds, then as long as the first note recorded from there.
  WaitFor([&] {
    gConnected.store(ConnectInputs(client, ports));
    return gAfterRecorded.load() >= gAfter[0].size() || (gHeardAt.load() == 0 && gSinceChange.load() > 2 * rate);
  }, 10000);
  const size_t heard = gHeardAt.load();
  if (heard == 0) {
    std::printf("not heard again within two seconds of the period change to %u\n", period);
    return 4;
  }
  const double ms = 1000.0 * static_cast<double>(heard) / rate;
  std::printf("heard again %.0f ms after the period change to %u\n", ms, jack_get_buffer_size(client));
  if (!WriteWav(afterPath, rate, gAfter))
    return 2;
  return ms < 1000.0 ? 0 : 4;
}

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  const char* startFile = nullptr;
  jack_nframes_t period = 0;
  const char* afterPath = nullptr;
  double deadline = 0.0;
  bool usage = argc < 5;
  for (int i = 5; i < argc && !usage; ++i) {
    if (std::strcmp(argv[i], "--start") == 0 && i + 1 < argc) {
      startFile = argv[++i];
    } else if (std::strcmp(argv[i], "--period") == 0 && i + 2 < argc) {
      period = static_cast<jack_nframes_t>(std::atoi(argv[++i]));
      afterPath = argv[++i];
    } else if (std::strcmp(argv[i], "--deadline") == 0 && i + 1 < argc) {
      deadline = std::atof(argv[++i]);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: %s OUT.wav NOTE AUDIO_PORT_L AUDIO_PORT_R [--start FILE] [--period FRAMES AFTER.wav] "
                 "[--deadline SECONDS]\n",
                 argv[0]);
    return 2;
  }
  gNote = std::atoi(argv[2]) & 0x7F;
  jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr);
  if (client == nullptr)
    return 2;
  gMidiOut = jack_port_register(client, "notes", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  gIn[0] = jack_port_register(client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  gIn[1] = jack_port_register(client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  const uint32_t rate = jack_get_sample_rate(client);
  gRecordFrames = rate * 3 / 2;
  gRecord[0].assign(gRecordFrames, 0.f);
  gRecord[1].assign(gRecordFrames, 0.f);
  jack_set_process_callback(client, Process, nullptr);
  if (gMidiOut == nullptr || gIn[0] == nullptr || gIn[1] == nullptr || jack_activate(client) != 0)
    return 2;
  std::printf("ready\n");
  std::fflush(stdout);

  const bool appeared = WaitFor([&] {
    return jack_port_connected(gMidiOut) > 0 && jack_port_by_name(client, argv[3]) != nullptr &&
           jack_port_by_name(client, argv[4]) != nullptr;
  }, 20000);
  if (!appeared) {
    jack_client_close(client);
    return 3;
  }
  // The ports exist before their client is activated; connecting is refused until then.
  const bool connected = WaitFor([&] { return ConnectInputs(client, argv + 3); }, 20000);
  if (!connected) {
    jack_client_close(client);
    return 3;
  }
  std::printf("connected %.0f ms after the probe started\n",
              1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  std::fflush(stdout);
  if (startFile != nullptr && !WaitFor([&] { return std::filesystem::exists(startFile); }, 60000)) {
    jack_client_close(client);
    return 3;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  gNoteState.store(1);
  WaitFor([] { return gNoteState.load() >= 2; }, 2000);
  const double sentAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("note sent %.0f ms after the probe started\n", 1000.0 * sentAfter);
  std::fflush(stdout);
  WaitFor([] { return gRecorded.load() >= gRecordFrames; }, 10000);
  int result = WriteWav(argv[1], rate, gRecord) ? 0 : 2;
  if (result == 0 && deadline > 0.0 && sentAfter > deadline)
    result = 5;
  if (result == 0 && afterPath != nullptr)
    result = ChangePeriod(client, argv + 3, period, afterPath, rate);
  gAfterChange.store(false);
  gNoteState.store(3);
  WaitFor([] { return gNoteState.load() == 4; }, 2000);
  jack_client_close(client);
  return result;
}
