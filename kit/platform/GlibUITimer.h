#pragma once
// The plug-in's periodic UI timer on the GLib main loop (g_timeout_add), which runs with or
// without a display.

namespace kit {

// Installs the timer factory; call on the UI thread before any plug-in is created.
void InstallGlibUITimer();

} // namespace kit
