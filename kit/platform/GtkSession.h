#pragma once
// Whether the process has a display. The shell asks once at start; without a display nothing in
// the platform layer touches GTK widgets (message boxes go to standard error instead).

namespace kit {

// Initialises GTK when a display can be opened and applies the shell's input settings
// (double-click 500 ms and 2 px; F10 does not open the menu bar). Returns whether it could.
bool InitDisplay(int& argc, char**& argv);
bool HasDisplay();

} // namespace kit
