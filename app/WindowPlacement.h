#pragma once
// Where the main window goes: its client area sized to the editor plus the frame, limited to the
// monitor's work area and centred on it.

namespace orvelle {

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

// work: the monitor's work area; width and height: the whole window (client plus frame).
WindowRect PlaceOnWorkArea(const WindowRect& work, int width, int height);

} // namespace orvelle
