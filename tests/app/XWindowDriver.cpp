/*
 * Injects pointer, button, wheel and key events into another application's X window through XTest,
 * and reads back what that window shows. The constructor opens the display connection and the
 * destructor closes it. Find must succeed first: it stores the matched window in mWindow and the
 * editor's top offset in mTop. MoveTo and Pixels then add mTop to every editor y, so callers work
 * in editor coordinates. Every injected event is followed by XSync and a short sleep, so the
 * application has handled it before the next call.
 */
#include "tests/app/XWindowDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace orvelle::test {

namespace {
// The window height minus this gives mTop. For example, a window 665 pixels tall gives a menu bar
// of 25.
constexpr int kEditorHeight = 640;
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
} // namespace

// XOpenDisplay yields null when the display can't be opened. Find then returns false at once,
// because its loop tests mDisplay.
XWindowDriver::XWindowDriver(const std::string& display) : mDisplay(XOpenDisplay(display.c_str())) {}

XWindowDriver::~XWindowDriver() {
  if (mDisplay) XCloseDisplay(mDisplay);
}

bool XWindowDriver::Find(const char* name) {
  // 750 tries 20 ms apart give the 15 s limit.
  for (int i = 0; i < 750 && mDisplay; ++i) {
    if (Search(DefaultRootWindow(mDisplay), name)) {
      XWindowAttributes a;
      XGetWindowAttributes(mDisplay, mWindow, &a);
      // The editor fills the window below the menu bar.
      mTop = a.height - kEditorHeight;
      // An unmapped window, or one still shorter than the editor (negative mTop), doesn't count as
      // found, and the search is retried.
      if (a.map_state == IsViewable && mTop >= 0) return true;
    }
    Sleep(20);
  }
  return false;
}

void XWindowDriver::MoveTo(float x, float y) {
  int rx = 0, ry = 0;
  ::Window child;
  // Converts the editor point, shifted down by mTop, to root coordinates. XTestFakeMotionEvent on
  // screen -1 takes coordinates on the root.
  XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), static_cast<int>(x), static_cast<int>(y) + mTop,
                        &rx, &ry, &child);
  XTestFakeMotionEvent(mDisplay, -1, rx, ry, 0);
  // Waits until the server has processed the event, so the sleep that follows measures the
  // application's time and not queueing.
  XSync(mDisplay, False);
  Sleep(15);
}

void XWindowDriver::FakeButton(unsigned button, bool down) {
  XTestFakeButtonEvent(mDisplay, button, down ? True : False, 0);
  XSync(mDisplay, False);
  Sleep(30);
}

void XWindowDriver::Button(bool down) { FakeButton(1, down); }

void XWindowDriver::Click(float x, float y) {
  MoveTo(x, y);
  Button(true);
  Button(false);
}

void XWindowDriver::DoubleClick(float x, float y) {
  MoveTo(x, y);
  for (int i = 0; i < 2; ++i) {
    Button(true);
    Button(false);
  }
}

void XWindowDriver::DragVertically(float x, float y, float dy) {
  MoveTo(x, y);
  Button(true);
  // The number of steps is chosen so no step exceeds 6 pixels. dy = −20 gives 3 + 1 = 4 steps of 5
  // pixels; dy = 0 gives one step back to the start point.
  const int steps = static_cast<int>(std::abs(dy) / 6.f) + 1;
  // Counting from 1 makes the last move land exactly on y + dy.
  for (int i = 1; i <= steps; ++i) MoveTo(x, y + dy * static_cast<float>(i) / static_cast<float>(steps));
  Button(false);
}

void XWindowDriver::Wheel(int notches) {
  // With 0 notches, button 5 is chosen but never pressed.
  const unsigned button = notches > 0 ? 4 : 5;  // the core protocol's wheel up and down
  for (int i = 0; i < std::abs(notches); ++i) {
    FakeButton(button, true);
    FakeButton(button, false);
  }
}

void XWindowDriver::Key(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(mDisplay, keysym);
  XTestFakeKeyEvent(mDisplay, code, True, 0);
  XTestFakeKeyEvent(mDisplay, code, False, 0);
  XSync(mDisplay, False);
  Sleep(60);
}

std::vector<unsigned long> XWindowDriver::Pixels(int x, int y, int w, int h) {
  std::vector<unsigned long> out;
  // The image is read in window coordinates. On failure the result is empty; otherwise it holds
  // w×h pixels, row by row.
  XImage* image = XGetImage(mDisplay, mWindow, x, y + mTop, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) return out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return out;
}

int XWindowDriver::WidestPopupWidth() {
  ::Window root, parent, *children = nullptr;
  unsigned n = 0;
  // Only the root's direct children are examined, since pop-ups that bypass the window manager are
  // top-level windows.
  if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &n)) return 0;
  int widest = 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(mDisplay, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
      widest = std::max(widest, a.width);
  }
  if (children) XFree(children);
  return widest;
}

bool XWindowDriver::Search(unsigned long w, const char* name) {
  char* title = nullptr;
  // A title is present only when the call succeeds. It must be released with XFree.
  if (XFetchName(mDisplay, w, &title) && title) {
    const bool match = std::string(title) == name;
    XFree(title);
    if (match) {
      mWindow = w;
      return true;
    }
  }
  ::Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(mDisplay, w, &root, &parent, &children, &n)) return false;
  bool found = false;
  // A depth-first walk that stops at the first match. Search has already stored that match in
  // mWindow.
  for (unsigned i = 0; i < n && !found; ++i) found = Search(children[i], name);
  if (children) XFree(children);
  return found;
}

} // namespace orvelle::test
