#pragma once
// A slot's attack-decay-sustain-release envelope as a polyline whose segment widths follow the
// times; the sustain is drawn as if it lasted 0.3 seconds. Reads its parameters at every
// frame; ignores the mouse.
#include "kit/graphics/IControl.h"

namespace orvelle {

class EnvelopeDisplay : public kit::IControl {
public:
  // The corners of the drawn envelope: it starts at (x0, yBottom), peaks at (xa, yTop), decays
  // to (xd, ys), holds to (xs, ys) and ends at (xr, yBottom).
  struct Shape {
    float x0, xa, xd, xs, xr;
    float yTop, ys, yBottom;
  };

  EnvelopeDisplay(const kit::IRECT& bounds, int attackParam, int decayParam, int sustainParam, int releaseParam);

  void Draw(kit::IGraphics& g) override;
  bool IsDirty() override { return true; }

  // The envelope of times a, d, r (seconds) and sustain s (0..1) in bounds.
  static Shape ShapeIn(const kit::IRECT& bounds, float a, float d, float s, float r);

private:
  int mAttackParam;
  int mDecayParam;
  int mSustainParam;
  int mReleaseParam;
};

} // namespace orvelle
