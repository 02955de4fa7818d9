#pragma once
// A slot's LFO as it reaches its destination: one cycle of the shape scaled by the depth,
// passed through the slot's curve and scaled by its amount, with a marker at the LFO's live
// phase. Reads its parameters and the phase afresh at every frame; ignores the mouse.
#include <atomic>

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

  // The preview value (-1..1) of shape at phase p (0..1). The random shapes show a fixed
  // pattern of eight steps per cycle that differs from slot to slot.
  float ShapeValue(int shape, float p) const;
  // The phase the marker is drawn at: the live phase, 0 without one.
  float Phase() const { return mPhase ? mPhase->load(std::memory_order_relaxed) : 0.f; }

private:
  // Step n of the random pattern: a hash of the slot and n, spread over -1..1.
  float RandomStep(unsigned n) const;

  int mShapeParam;
  int mDepthParam;
  int mAmountParam;
  int mCurveParam;
  int mSlot;
  const std::atomic<float>* mPhase;
};

} // namespace orvelle
