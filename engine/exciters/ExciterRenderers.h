#pragma once
// The five block renderers of the exciter modes Mallet..Noise, indexed by engine exciter mode - 1.
// Each overwrites all n (1..24) output samples. Audio thread, no allocation.
#include <array>
#include <cstdint>

#include "engine/EngineTypes.h"

namespace orvelle {

using ExciterRenderer = void (*)(ExciterState& state, uint8_t flags, float* out, int n);

void RenderMallet(ExciterState& state, uint8_t flags, float* out, int n);
void RenderPlectrum(ExciterState& state, uint8_t flags, float* out, int n);
void RenderParticles(ExciterState& state, uint8_t flags, float* out, int n);
void RenderFlow(ExciterState& state, uint8_t flags, float* out, int n);
void RenderNoise(ExciterState& state, uint8_t flags, float* out, int n);

inline constexpr std::array<ExciterRenderer, 5> kExciterRenderers = {
    RenderMallet, RenderPlectrum, RenderParticles, RenderFlow, RenderNoise};

} // namespace orvelle
