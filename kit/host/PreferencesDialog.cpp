/*
 * Runs a modal GTK preferences dialog that edits the host's current settings in place. The Fill
 * functions load the combo boxes from those settings and the device lists with Dialog::filling
 * set, and Store copies the widgets back. Apply stores and applies while the dialog stays open,
 * and OK keeps what was stored; any other response restores the opened settings. Audio is reopened
 * only after a driver switch, when the audio fields differ from the last applied ones, or when OK
 * finds devices but no running stream.
 */
#include "kit/host/PreferencesDialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace kit {
namespace {

// A positive id, kept apart from GTK's predefined responses, which are negative.
constexpr int kResponseApply = 1;

struct Dialog {
  IPreferencesHost* host = nullptr;
  GtkWidget* driver = nullptr;
  GtkWidget* input = nullptr;
  GtkWidget* output = nullptr;
  GtkWidget* buffer = nullptr;
  GtkWidget* rate = nullptr;
  GtkWidget* in1 = nullptr;
  GtkWidget* in2 = nullptr;
  GtkWidget* out1 = nullptr;
  GtkWidget* out2 = nullptr;
  GtkWidget* midiIn = nullptr;
  GtkWidget* midiOut = nullptr;
  GtkWidget* midiInChannel = nullptr;
  GtkWidget* midiOutChannel = nullptr;
  // True while Fill functions change widgets, so the "changed" handlers return at once instead of
  // refilling mid-fill.
  bool filling = false;
  // A driver switch closes the running stream, so leaving the dialog must open one again.
  bool driverSwitched = false;
};

void Fill(GtkWidget* combo, const std::vector<std::string>& texts, const std::string& selected) {
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
  // Selects the entry equal to selected, else the first, else none (-1) for an empty list. Rates
  // {44100, 48000} with selected 96000 pick 44100, and with repeated texts the last match wins.
  int active = texts.empty() ? -1 : 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), texts[i].c_str());
    if (texts[i] == selected)
      active = static_cast<int>(i);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
}

std::string Selected(GtkWidget* combo) {
  gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
  // Nothing selected gives an empty string; g_free accepts null.
  std::string s = text != nullptr ? text : "";
  g_free(text);
  return s;
}

uint32_t SelectedNumber(GtkWidget* combo, uint32_t fallback) {
  const std::string s = Selected(combo);
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 10);
  // Entries that are not plain numbers, such as "all", "off" or an empty combo, give fallback; "7"
  // gives 7.
  return (s.empty() || *end != '\0') ? fallback : static_cast<uint32_t>(v);
}

std::vector<std::string> Numbers(uint32_t from, uint32_t to) {
  std::vector<std::string> v;
  // Numbers(1, 0) is empty, so a device that is not found leaves its channel combos with nothing
  // selected.
  for (uint32_t i = from; i <= to; ++i)
    v.push_back(std::to_string(i));
  return v;
}

std::vector<std::string> DeviceNames(const AudioDeviceList& list, bool input) {
  std::vector<std::string> names;
  for (uint32_t id : input ? list.inputIds : list.outputIds)
    names.push_back(list.Name(id));
  return names;
}

void FillRates(Dialog& d) {
  const AudioDeviceList& list = d.host->AudioDevices();
  const bool jack = gtk_combo_box_get_active(GTK_COMBO_BOX(d.driver)) == kDriverJack;
  const auto out = list.Find(Selected(d.output), false);
  // Under JACK the input combo is disabled, so the input is looked up by the output's name. When
  // that device has no inputs, Find fails and only the output's rates are offered.
  const auto in = list.Find(jack ? Selected(d.output) : Selected(d.input), true);
  std::vector<std::string> rates;
  // With no known output the rate combo stays empty and unselected, and Store then keeps the old
  // rate.
  if (out)
    for (uint32_t r : list.CommonSampleRates(in, *out))
      rates.push_back(std::to_string(r));
  Fill(d.rate, rates, std::to_string(d.host->CurrentSettings().sampleRate));
}

void FillChannels(Dialog& d) {
  const AudioDeviceList& list = d.host->AudioDevices();
  const HostSettings& s = d.host->CurrentSettings();
  const auto channelsOf = [&](const std::string& name, bool input) -> uint32_t {
    const auto id = list.Find(name, input);
    const AudioDeviceInfo* info = id ? list.Info(*id) : nullptr;
    // A name that is not listed counts as zero channels.
    return info == nullptr ? 0 : (input ? info->inputChannels : info->outputChannels);
  };
  const auto inChannels = Numbers(1, channelsOf(Selected(d.input), true));
  const auto outChannels = Numbers(1, channelsOf(Selected(d.output), false));
  Fill(d.in1, inChannels, std::to_string(s.audioInput1));
  Fill(d.in2, inChannels, std::to_string(s.audioInput2));
  Fill(d.out1, outChannels, std::to_string(s.audioOutput1));
  Fill(d.out2, outChannels, std::to_string(s.audioOutput2));
}

void FillDevices(Dialog& d) {
  d.filling = true;
  const AudioDeviceList& list = d.host->AudioDevices();
  const HostSettings& s = d.host->CurrentSettings();
  // A saved name that is not listed falls back to the first device, and a later Store writes that
  // name into the settings.
  Fill(d.input, DeviceNames(list, true), s.audioInputDevice);
  Fill(d.output, DeviceNames(list, false), s.audioOutputDevice);
  // JACK is one server for input and output: the output choice names both.
  gtk_widget_set_sensitive(d.input, s.driverType != kDriverJack);
  FillRates(d);
  FillChannels(d);
  d.filling = false;
}

void FillMidiPorts(Dialog& d) {
  const HostSettings& s = d.host->CurrentSettings();
  std::vector<std::string> midiIn{"off"}, midiOut{"off"};
  // "off" comes first, so an empty port setting, which matches nothing, selects it.
  midiIn.insert(midiIn.end(), d.host->MidiInputPorts().begin(), d.host->MidiInputPorts().end());
  midiOut.insert(midiOut.end(), d.host->MidiOutputPorts().begin(), d.host->MidiOutputPorts().end());
  Fill(d.midiIn, midiIn, s.midiInputPort);
  Fill(d.midiOut, midiOut, s.midiOutputPort);
}

void FillAll(Dialog& d) {
  const HostSettings& s = d.host->CurrentSettings();
  d.filling = true;
  // The combo's indexes follow the EDriverType values, since kDriverTypeNames is appended in that
  // order.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d.driver), static_cast<int>(s.driverType));
  std::vector<std::string> buffers;
  for (uint32_t b : kBufferSizeChoices)
    buffers.push_back(std::to_string(b));
  Fill(d.buffer, buffers, std::to_string(s.bufferSize));
  FillMidiPorts(d);
  std::vector<std::string> channels{"all"};
  for (const auto& n : Numbers(1, kMidiChannelCount))
    channels.push_back(n);
  Fill(d.midiInChannel, channels, s.midiInputChannel == 0 ? "all" : std::to_string(s.midiInputChannel));
  Fill(d.midiOutChannel, channels, s.midiOutputChannel == 0 ? "all" : std::to_string(s.midiOutputChannel));
  // Comes last because FillRates reads the driver combo set above. It also clears filling on
  // return, so the reset below only repeats that.
  FillDevices(d);
  d.filling = false;
}

// The widgets' choices into the host's current settings.
void Store(Dialog& d) {
  HostSettings& s = d.host->CurrentSettings();
  const int driver = gtk_combo_box_get_active(GTK_COMBO_BOX(d.driver));
  // An index of -1 (nothing selected) keeps the stored driver; empty device names below likewise
  // keep the stored ones.
  if (driver >= 0)
    s.driverType = static_cast<uint32_t>(driver);
  const std::string output = Selected(d.output);
  if (!output.empty())
    s.audioOutputDevice = output;
  const std::string input = Selected(d.input);
  if (!input.empty())
    s.audioInputDevice = input;
  s.bufferSize = SelectedNumber(d.buffer, s.bufferSize);
  s.sampleRate = SelectedNumber(d.rate, s.sampleRate);
  s.audioInput1 = SelectedNumber(d.in1, s.audioInput1);
  s.audioInput2 = SelectedNumber(d.in2, s.audioInput2);
  s.audioOutput1 = SelectedNumber(d.out1, s.audioOutput1);
  s.audioOutput2 = SelectedNumber(d.out2, s.audioOutput2);
  const std::string midiIn = Selected(d.midiIn), midiOut = Selected(d.midiOut);
  // "off" is stored as an empty port name.
  s.midiInputPort = midiIn == "off" ? "" : midiIn;
  s.midiOutputPort = midiOut == "off" ? "" : midiOut;
  s.midiInputChannel = SelectedNumber(d.midiInChannel, 0);
  s.midiOutputChannel = SelectedNumber(d.midiOutChannel, 0);
}

void OnDriverChanged(GtkComboBox*, gpointer data) {
  auto& d = *static_cast<Dialog*>(data);
  // While I/O is disabled the switch does nothing here; the combo's choice still reaches the
  // settings through Store on OK or Apply.
  if (d.filling || d.host->IoDisabled())
    return;
  // Stores first, so the settings carry the new driver and the user's other choices before the
  // refill reads them back.
  Store(d);
  d.host->ReprobeDriver();
  // Remembered so that closing, even with Cancel, reopens audio.
  d.driverSwitched = true;
  FillDevices(d);
  FillMidiPorts(d);
}

void OnDeviceChanged(GtkComboBox*, gpointer data) {
  auto& d = *static_cast<Dialog*>(data);
  if (d.filling)
    return;
  d.filling = true;
  // Rates and channel counts depend on the chosen devices, so both are refilled.
  FillRates(d);
  FillChannels(d);
  d.filling = false;
}

GtkWidget* AddCombo(GtkGrid* grid, const char* label, int column, int row) {
  GtkWidget* text = gtk_label_new(label);
  gtk_widget_set_halign(text, GTK_ALIGN_START);
  gtk_grid_attach(grid, text, column, row, 1, 1);
  GtkWidget* combo = gtk_combo_box_text_new();
  // Label in one row and combo below it, so each control takes two rows and callers step rows by
  // 2.
  gtk_grid_attach(grid, combo, column, row + 1, 1, 1);
  return combo;
}

GtkWidget* Group(const char* title, GtkWidget** gridOut) {
  GtkWidget* frame = gtk_frame_new(title);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 8);
  gtk_container_add(GTK_CONTAINER(frame), grid);
  *gridOut = grid;
  return frame;
}

// Only these decide the audio stream; the MIDI fields never need it re-opened.
bool SameAudio(const HostSettings& a, const HostSettings& b) {
  return a.driverType == b.driverType && a.audioInputDevice == b.audioInputDevice &&
         a.audioOutputDevice == b.audioOutputDevice && a.sampleRate == b.sampleRate &&
         a.bufferSize == b.bufferSize && a.audioInput1 == b.audioInput1 && a.audioInput2 == b.audioInput2 &&
         a.audioOutput1 == b.audioOutput1 && a.audioOutput2 == b.audioOutput2;
}

// Re-opens the driver and stream with the host's current settings.
void ReopenAudio(IPreferencesHost& host) {
  if (host.IoDisabled())
    return;
  host.ReprobeDriver();
  host.ApplyAudio();
}

} // namespace

bool RunPreferencesDialog(GtkWindow* owner, IPreferencesHost& host) {
  // Devices and MIDI clients come and go while the program runs.
  host.RefreshDeviceLists();
  // Copy taken after the refresh; every response but OK restores it.
  const HostSettings opened = host.CurrentSettings();
  // The audio settings last applied: as opened, or as the last Apply left them.
  HostSettings applied = opened;
  Dialog d;
  d.host = &host;
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Preferences", owner,
                                                  static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                  "Apply", kResponseApply, "Cancel", GTK_RESPONSE_CANCEL, "OK",
                                                  GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_box_set_spacing(GTK_BOX(content), 8);

  GtkWidget* audioGrid = nullptr;
  gtk_box_pack_start(GTK_BOX(content), Group("Audio Device Settings", &audioGrid), FALSE, FALSE, 0);
  GtkGrid* ag = GTK_GRID(audioGrid);
  d.driver = AddCombo(ag, "Driver Type", 0, 0);
  for (const char* name : kDriverTypeNames)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d.driver), name);
  d.buffer = AddCombo(ag, "Buffer Size", 1, 0);
  d.input = AddCombo(ag, "Input Device", 0, 2);
  d.output = AddCombo(ag, "Output Device", 0, 4);
  d.rate = AddCombo(ag, "Sampling Rate", 1, 4);
  d.in1 = AddCombo(ag, "Input 1 (L)", 0, 6);
  d.in2 = AddCombo(ag, "Input 2 (R)", 1, 6);
  d.out1 = AddCombo(ag, "Output 1 (L)", 0, 8);
  d.out2 = AddCombo(ag, "Output 2 (R)", 1, 8);
  GtkWidget* config = gtk_button_new_with_label("Config...");
  gtk_widget_set_sensitive(config, FALSE);
  // Spans rows 2 and 3 of column 1, beside the input device, and stays disabled.
  gtk_grid_attach(ag, config, 1, 2, 1, 2);

  GtkWidget* midiGrid = nullptr;
  gtk_box_pack_start(GTK_BOX(content), Group("MIDI Device Settings", &midiGrid), FALSE, FALSE, 0);
  GtkGrid* mg = GTK_GRID(midiGrid);
  d.midiIn = AddCombo(mg, "Input Device", 0, 0);
  d.midiInChannel = AddCombo(mg, "Input Channel", 1, 0);
  d.midiOut = AddCombo(mg, "Output Device", 0, 2);
  d.midiOutChannel = AddCombo(mg, "Output Channel", 1, 2);

  FillAll(d);
  // Connected after FillAll, so the first fill raises no handler.
  g_signal_connect(d.driver, "changed", G_CALLBACK(OnDriverChanged), &d);
  g_signal_connect(d.input, "changed", G_CALLBACK(OnDeviceChanged), &d);
  g_signal_connect(d.output, "changed", G_CALLBACK(OnDeviceChanged), &d);
  gtk_widget_show_all(dialog);

  int response = GTK_RESPONSE_NONE;
  for (;;) {
    // gtk_dialog_run returns on every button; only Apply keeps the loop and the dialog going.
    response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response != kResponseApply)
      break;
    Store(d);
    host.ApplyAudio();
    host.ApplyMidi();
    // This Apply has just opened audio with the switched driver, so closing need not reopen it for
    // the switch alone.
    d.driverSwitched = false;
    applied = host.CurrentSettings();
    FillDevices(d);
  }
  if (response == GTK_RESPONSE_OK)
    Store(d);
  else
    host.CurrentSettings() = opened;
  // Unchanged audio settings leave a running stream as it is, and its absence too while no device
  // is offered (no second error box on a machine without one). OK with a device offered and no
  // stream running connects (a server that came back, say).
  const bool reconnect =
    response == GTK_RESPONSE_OK && !host.AudioRunning() && !host.AudioDevices().outputIds.empty();
  // Cancel after an Apply leaves the restored settings differing from applied, so audio reopens
  // with the opened ones.
  if (d.driverSwitched || reconnect || !SameAudio(host.CurrentSettings(), applied))
    ReopenAudio(host);
  // Always called, so a Cancel also puts the opened MIDI settings back into effect.
  host.ApplyMidi();
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}

} // namespace kit
