#pragma once
// A growable byte buffer for plug-in state. Values are stored little-endian whatever the host's
// byte order; capacity grows in steps of kGrowBytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

class IByteChunk {
public:
  static constexpr size_t kGrowBytes = 4096;

  size_t Size() const { return mBytes.size(); }
  const uint8_t* Data() const { return mBytes.data(); }
  void Clear() { mBytes.clear(); }

  void PutBytes(const void* data, size_t size);
  void PutDouble(double value);

  // Reads the little-endian double at pos into value and returns the position after it, or -1
  // (value untouched) when fewer than 8 bytes remain there.
  int GetDouble(double& value, int pos) const;

private:
  std::vector<uint8_t> mBytes;
};

} // namespace kit
