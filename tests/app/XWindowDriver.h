#pragma once
// Drives a running application's window on a private X server as a user would, through XTest:
// the pointer, its buttons and wheel, keys, and the pixels the window shows, in editor
// coordinates (the editor fills the window below the menu bar).

#include <string>
#include <vector>

struct _XDisplay;  // Xlib's display; its header stays out of the tests' own namespace

namespace orvelle::test {

class XWindowDriver {
public:
  explicit XWindowDriver(const std::string& display);
  ~XWindowDriver();
  XWindowDriver(const XWindowDriver&) = delete;
  XWindowDriver& operator=(const XWindowDriver&) = delete;

  // Waits up to 15 s for a viewable window of this title with the editor in it.
  bool Find(const char* name);
  void MoveTo(float x, float y);
  // Button 1 down or up, then 30 ms for the application to take it.
  void Button(bool down);
  void Click(float x, float y);
  // Two clicks 60 ms apart: a double click.
  void DoubleClick(float x, float y);
  // A press, a move by dy in steps of at most 6 pixels, and the release.
  void DragVertically(float x, float y, float dy);
  // Wheel notches at the pointer: positive up, negative down.
  void Wheel(int notches);
  void Key(unsigned long keysym);
  // The pixels of an editor rectangle, as the window shows them.
  std::vector<unsigned long> Pixels(int x, int y, int w, int h);
  // The widest window that is mapped and not managed by a window manager (a pop-up menu), in
  // pixels; 0 when none is mapped.
  int WidestPopupWidth();

private:
  bool Search(unsigned long window, const char* name);
  void FakeButton(unsigned button, bool down);

  _XDisplay* mDisplay;
  unsigned long mWindow = 0;  // Xlib's Window
  int mTop = 0;
};

} // namespace orvelle::test
