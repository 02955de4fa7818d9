#pragma once
// A slot's LFO as it reaches its destination: one cycle of the shape scaled by the depth,
// passed through the slot's curve and scaled by its amount, with a marker at the LFO's live
// phase. Reads its parameters and the phase afresh at every frame; ignores the mouse.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/graphics/IControl.h"

namespace orvelle {

class LFOWaveformDisplay : public kit::IControl {
public:
  // phase is the audio thread's phase of the slot's LFO (0..1), read without a lock; may be null.
  LFOWaveformDisplay(const kit::IRECT& bounds, int shapeParam, int depthParam, int amountParam, int curveParam,
                     int slot, const std::atomic<float>* phase);

  void Draw(kit::IGraphics& g) override;
  // Redrawn at every frame, so the marker follows the phase without notification.
  bool IsDirty() override { return true; }
  // While the curve stays as drawn only the marker moves: then just the strip from the old to
  // the new marker is redrawn, from the picture kept without the marker.
  kit::IRECT GetDirtyRECT() override;
  // The body is opaque: between the rounded corners it hides what lies under it.
  bool IsOpaqueIn(const kit::IRECT& area) override;

  // The preview value (-1..1) of shape at phase p (0..1). The random shapes show a fixed
  // pattern of eight steps per cycle that differs from slot to slot.
  float ShapeValue(int shape, float p) const;
  // The phase the marker is drawn at: the live phase, 0 without one.
  float Phase() const { return mPhase ? mPhase->load(std::memory_order_relaxed) : 0.f; }

private:
  // What one frame shows: the curve's settings and place, and the marker's phase.
  struct Frame {
    int shape = 0;
    float depth = 1.f;
    float amount = 0.f;
    int curve = 0;
    kit::IRECT bounds;
    float phase = 0.f;
    bool SameCurve(const Frame& o) const {
      return shape == o.shape && depth == o.depth && amount == o.amount && curve == o.curve && bounds == o.bounds;
    }
  };
  Frame Read() const;
  // Where the preview is drawn inside the bounds r: x0..x1 across (width w), y0..y1 down, around
  // the centre line cy with half height h.
  struct Inner {
    float x0, x1, y0, y1, w, cy, h;
  };
  static Inner InnerOf(const kit::IRECT& r);
  // The strip the marker and its dot cover at phase p, over the display's height.
  kit::IRECT MarkerStrip(float p) const;
  // Everything but the marker: body, frame, centre and range lines, the fill and the curve.
  void DrawCurve(kit::IGraphics& g, const Frame& f) const;
  void DrawMarker(kit::IGraphics& g, const Frame& f) const;
  // Step n of the random pattern: a hash of the slot and n, spread over -1..1.
  float RandomStep(unsigned n) const;

  int mShapeParam;
  int mDepthParam;
  int mAmountParam;
  int mCurveParam;
  int mSlot;
  const std::atomic<float>* mPhase;
  // The frame read by this frame's dirty query, which the drawing then shows, so the strip
  // redrawn matches what is drawn in it; the strip it asked for (empty: everything); and the
  // frame drawn last.
  std::optional<Frame> mNext;
  kit::IRECT mStrip;
  std::optional<Frame> mShown;
  // The pixels of the whole display as drawn without the marker, and the frame whose curve they
  // show; none until a drawing of the whole display could keep them.
  std::vector<uint32_t> mKept;
  std::optional<Frame> mKeptFrame;
  bool mCanKeep = true;  // false where the editor's scale puts the display between pixels
};

} // namespace orvelle
