/*
 * Appends bytes and doubles to a vector and reads doubles back, each as eight bytes, least
 * significant first.
 */
#include "kit/plugin/IByteChunk.h"

#include <bit>
#include <cstring>

namespace kit {

void IByteChunk::PutBytes(const void* data, size_t size) {
  const size_t needed = mBytes.size() + size;
  // Capacity is rounded up to a multiple of kGrowBytes: 100 bytes held plus 5000 more needs 5100,
  // which reserves 8192.
  if (needed > mBytes.capacity()) mBytes.reserve((needed + kGrowBytes - 1) / kGrowBytes * kGrowBytes);
  const auto* bytes = static_cast<const uint8_t*>(data);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
}

void IByteChunk::PutDouble(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  PutBytes(bytes, sizeof bytes);
}

int IByteChunk::GetDouble(double& value, int pos) const {
  // Size is checked against 8 first so that the unsigned size minus 8 cannot wrap.
  if (pos < 0 || mBytes.size() < 8 || static_cast<size_t>(pos) > mBytes.size() - 8) return -1;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(mBytes[static_cast<size_t>(pos + i)]) << (8 * i);
  value = std::bit_cast<double>(bits);
  return pos + 8;
}

} // namespace kit
