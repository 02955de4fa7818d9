// Plays one note into a JACK MIDI input and records what comes back, for the end-to-end test.
//
//   orvelle_jack_probe OUT.wav NOTE AUDIO_PORT_L AUDIO_PORT_R [START_FILE]
//
// Registers "probe:notes" (MIDI out) and two audio inputs. Once something has connected to the
// MIDI port and both audio ports named on the command line exist, it connects to them (and
// prints "connected"), waits until START_FILE exists when one is named, waits half a second,
// sends a note-on, records 1.5 s, sends the note-off and writes a 32-bit float
// stereo WAV. Exits 0 on success, 3 when the application never showed up, 2 on JACK errors.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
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

int Process(jack_nframes_t frames, void*) {
  void* midi = jack_port_get_buffer(gMidiOut, frames);
  jack_midi_clear_buffer(midi);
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

bool WriteWav(const char* path, uint32_t rate) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr)
    return false;
  const uint32_t bytes = static_cast<uint32_t>(gRecordFrames * 2 * sizeof(float));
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
  for (size_t i = 0; i < gRecordFrames; ++i) {
    std::fwrite(&gRecord[0][i], sizeof(float), 1, f);
    std::fwrite(&gRecord[1][i], sizeof(float), 1, f);
  }
  return std::fclose(f) == 0;
}

bool WaitFor(const std::function<bool()>& ready, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (ready())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s OUT.wav NOTE AUDIO_PORT_L AUDIO_PORT_R [START_FILE]\n", argv[0]);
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
  const bool connected = WaitFor([&] {
    for (int c = 0; c < 2; ++c) {
      if (jack_port_connected(gIn[c]) == 0)
        jack_connect(client, argv[3 + c], jack_port_name(gIn[c]));
    }
    return jack_port_connected(gIn[0]) > 0 && jack_port_connected(gIn[1]) > 0;
  }, 20000);
  if (!connected) {
    jack_client_close(client);
    return 3;
  }
  std::printf("connected\n");
  std::fflush(stdout);
  if (argc == 6 && !WaitFor([&] { return std::filesystem::exists(argv[5]); }, 60000)) {
    jack_client_close(client);
    return 3;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  gNoteState.store(1);
  WaitFor([] { return gRecorded.load() >= gRecordFrames; }, 10000);
  gNoteState.store(3);
  WaitFor([] { return gNoteState.load() == 4; }, 2000);
  jack_client_close(client);
  return WriteWav(argv[1], rate) ? 0 : 2;
}
