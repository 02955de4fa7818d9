#pragma once
// Preset files: the tag "ORVL", a little-endian signed 32-bit payload length N (1..0xA00000),
// then N bytes of parameter state. Bytes after the payload are ignored.
#include <array>
#include <string>

#include "kit/plugin/IByteChunk.h"

namespace orvelle {

inline constexpr std::array<char, 4> kPresetFileTag = {'O', 'R', 'V', 'L'};
inline constexpr int kMaxPresetChunkSize = 0xA00000;

// Reads the payload of a tagged file into chunk. Only regular files are opened, and nothing
// beyond 8 + maximum bytes is read. Returns false, leaving chunk as it was, for a file that
// cannot be opened, is no regular file, carries another tag, has a length outside 1..maximum
// or holds fewer payload bytes than its length. UI thread.
bool ReadTaggedChunk(const std::string& path, const std::array<char, 4>& tag, kit::IByteChunk& chunk,
                     int maximum);

} // namespace orvelle
