#pragma once
// The standalone host's device preferences: driver type, audio devices, buffer size, sample
// rate, channel choices and the MIDI ports and channels. Apply applies the edited settings;
// OK keeps them and Cancel restores the settings the dialog opened with. Either re-opens audio
// only when a driver switch happened or the audio fields differ from the last applied ones
// (a MIDI-only change just re-opens the MIDI ports).

#include "kit/host/PreferencesHost.h"

typedef struct _GtkWindow GtkWindow;

namespace kit {

// Runs the dialog modally; true when it ended with OK.
bool RunPreferencesDialog(GtkWindow* owner, IPreferencesHost& host);

} // namespace kit
