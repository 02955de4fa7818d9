#include "engine/stringsynth/StringSynthSection.h"

namespace orvelle {

void StringSynthSection::Init(int16_t*) {}

void StringSynthSection::SetPolyphony(int) {}

void StringSynthSection::SetFx(int) {}

void StringSynthSection::Process(const PerformanceInput&, const ResonatorPatch&, const float*, float* main, float* aux,
                                 int n) {
  for (int i = 0; i < n; ++i) {
    main[i] = 0.0f;
    aux[i] = 0.0f;
  }
}

} // namespace orvelle
