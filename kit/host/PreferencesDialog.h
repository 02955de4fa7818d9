#pragma once
// The standalone host's device preferences: driver type, audio devices, buffer size, sample
// rate, channel choices and the MIDI ports and channels. Apply applies the edited settings;
// OK keeps them (re-opening audio when they differ from the running ones); Cancel restores the
// settings the dialog opened with and re-opens audio when those differ from the running ones.

#include "kit/host/PreferencesHost.h"

typedef struct _GtkWindow GtkWindow;

namespace kit {

// Runs the dialog modally; true when it ended with OK.
bool RunPreferencesDialog(GtkWindow* owner, IPreferencesHost& host);

} // namespace kit
