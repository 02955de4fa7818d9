// Placeholder renderers: silence until the exciters are built.
#include "engine/exciters/ExciterRenderers.h"

namespace orvelle {

namespace {
void WriteSilence(float* out, int n) {
  for (int i = 0; i < n; ++i) {
    out[i] = 0.0f;
  }
}
} // namespace

void RenderMallet(ExciterState&, uint8_t, float* out, int n) { WriteSilence(out, n); }
void RenderPlectrum(ExciterState&, uint8_t, float* out, int n) { WriteSilence(out, n); }
void RenderParticles(ExciterState&, uint8_t, float* out, int n) { WriteSilence(out, n); }
void RenderFlow(ExciterState&, uint8_t, float* out, int n) { WriteSilence(out, n); }
void RenderNoise(ExciterState&, uint8_t, float* out, int n) { WriteSilence(out, n); }

} // namespace orvelle
