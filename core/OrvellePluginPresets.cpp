/*
 * Turns a preset file into a state request for the audio thread, and lets the browser load entries
 * by index.
 */
#include "core/OrvellePlugin.h"
#include "core/presets/PresetFile.h"

namespace orvelle {

bool OrvellePlugin::LoadPresetFile(const std::string& path) {
  kit::IByteChunk chunk;
  if (!ReadTaggedChunk(path, kPresetFileTag, chunk, kMaxPresetChunkSize)) return false;
  return RequestPresetState(chunk);
}

bool PresetManager::LoadByIndex(int index, OrvellePlugin& plugin) {
  if (index < 0 || index >= static_cast<int>(mEntries.size())) return false;
  // mCurrent moves only after the file was read and handed over.
  if (!plugin.LoadPresetFile(mEntries[index].path)) return false;
  mCurrent = index;
  return true;
}

} // namespace orvelle
