#pragma once
// Helpers for the graphics suites: a delegate that records what controls send, a control that
// records the events it gets, and a pixel reader for the context's surface.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IMidiMsg.h"
#include "kit/plugin/IParam.h"

namespace orvelle::test {

class RecordingDelegate : public kit::IEditorDelegate {
public:
  // Parameter 0 is a number 0..1 (default 0.25), parameter 1 an enumeration of five texts
  // (default 1, that is 0.25 normalised).
  RecordingDelegate() {
    mParams.push_back(std::make_unique<kit::IParam>());
    mParams.back()->InitDouble("number", 0.25, 0.0, 1.0, 0.001);
    mParams.push_back(std::make_unique<kit::IParam>());
    mParams.back()->InitEnum("choice", 1, {"a", "b", "c", "d", "e"});
  }
  int NParams() const override { return static_cast<int>(mParams.size()); }
  kit::IParam* GetParam(int idx) override { return mParams[static_cast<size_t>(idx)].get(); }
  void BeginInformHostOfParamChangeFromUI(int idx) override { Log("begin ", idx); }
  void SendParameterValueFromUI(int idx, double value) override {
    GetParam(idx)->SetNormalized(value);
    sent.push_back({idx, value});
  }
  void EndInformHostOfParamChangeFromUI(int idx) override { Log("end ", idx); }
  void SendMidiMsgFromUI(const kit::IMidiMsg& msg) override { midi.push_back(msg); }

  struct Sent {
    int idx;
    double value;
  };
  std::vector<Sent> sent;
  std::vector<std::string> log;
  std::vector<kit::IMidiMsg> midi;

private:
  void Log(const char* what, int idx) {
    std::string entry(what);
    entry += std::to_string(idx);
    log.push_back(entry);
  }
  std::vector<std::unique_ptr<kit::IParam>> mParams;
};

// Fills its rectangle and records every event by name ("down", "up", "drag", ...).
class ProbeControl : public kit::IControl {
public:
  explicit ProbeControl(const kit::IRECT& r, int paramIdx = kit::kNoParameter,
                        const kit::IColor& color = {255, 200, 0, 0})
      : IControl(r, paramIdx), mColor(color) {}
  void Draw(kit::IGraphics& g) override { g.FillRect(mColor, GetRECT()); ++draws; }
  void OnMouseDown(float x, float y, const kit::IMouseMod&) override { Note("down", x, y); }
  void OnMouseUp(float x, float y, const kit::IMouseMod&) override { Note("up", x, y); }
  void OnMouseDrag(float x, float y, float, float, const kit::IMouseMod&) override { Note("drag", x, y); }
  void OnMouseDblClick(float x, float y, const kit::IMouseMod&) override { Note("dbl", x, y); }
  void OnMouseWheel(float x, float y, const kit::IMouseMod&, float) override { Note("wheel", x, y); }
  void OnMouseOver(float x, float y, const kit::IMouseMod&) override { Note("over", x, y); }
  void OnMouseOut() override { events.push_back("out"); }
  bool IsActive() const override { return active; }

  std::vector<std::string> events;
  bool active = true;
  float lastX = 0.f;
  float lastY = 0.f;
  int draws = 0;

private:
  void Note(const char* what, float x, float y) {
    events.push_back(what);
    lastX = x;
    lastY = y;
  }
  kit::IColor mColor;
};

// The colour of one device pixel of the surface, unpremultiplied, as (A, R, G, B).
inline kit::IColor PixelAt(kit::IGraphics& g, int x, int y) {
  cairo_surface_t* s = g.GetSurface();
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  uint32_t argb = 0;
  std::memcpy(&argb, row + static_cast<ptrdiff_t>(x) * 4, 4);
  const int a = static_cast<int>(argb >> 24);
  auto un = [a](uint32_t c) { return a == 0 ? 0 : static_cast<int>((c * 255 + static_cast<uint32_t>(a) / 2) / static_cast<uint32_t>(a)); };
  return {a, un((argb >> 16) & 0xFF), un((argb >> 8) & 0xFF), un(argb & 0xFF)};
}

// Channel-wise closeness, for blends that round.
inline bool Near(const kit::IColor& a, const kit::IColor& b, int tolerance) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.A, b.A) <= tolerance && d(a.R, b.R) <= tolerance && d(a.G, b.G) <= tolerance && d(a.B, b.B) <= tolerance;
}

} // namespace orvelle::test
