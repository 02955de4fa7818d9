// Placeholder voice renderer of the string models: silence until the strings are built.
#include "engine/resonator/ResonatorSection.h"

namespace orvelle {

void ResonatorSection::RenderStringVoice(int, const PerformanceInput&, const ResonatorPatch&, float, float, int n) {
  for (int i = 0; i < n; ++i) {
    mVoiceMain[i] = 0.0f;
    mVoiceAux[i] = 0.0f;
  }
}

} // namespace orvelle
