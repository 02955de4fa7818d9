/*
 * Steps one slot's ADSR by a frame: attack climbs linearly, reaching 1 from 0 in attack seconds,
 * while decay and release close a fixed share of the gap to sustain or to 0 each frame.
 */
#include "core/modulation/ModEnvelope.h"

namespace orvelle {

float ModEnvelope::Tick() {
  switch (stage) {
    case kEnvIdle: level = 0.0f; break;
    case kEnvAttack:
      level += 1.0f / (sampleRate * attack);
      if (level >= 1.0f) {
        level = 1.0f;
        stage = kEnvDecay;
      }
      break;
    case kEnvDecay: {
      const float s = sustain;
      level -= (1.0f / (sampleRate * decay)) * (level - s);
      if (level <= s + 1e-4f) {
        level = s;
        stage = kEnvSustain;
      }
      break;
    }
    // Follows the Sustain parameter at once.
    case kEnvSustain: level = sustain; break;
    case kEnvRelease:
      level -= (1.0f / (release * sampleRate)) * level;
      // Below 1e-4 the tail snaps to 0 and the envelope idles.
      if (level < 1e-4f) {
        stage = kEnvIdle;
        level = 0.0f;
      }
      break;
    default: break;
  }
  return level;
}

} // namespace orvelle
