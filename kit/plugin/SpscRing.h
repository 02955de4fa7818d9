#pragma once
// A fixed-size single-producer, single-consumer ring. Push and Pop never allocate or lock;
// a push into a full ring is refused and the item dropped.
#include <array>
#include <atomic>
#include <cstddef>

namespace kit {

template <typename T, size_t N>
class SpscRing {
public:
  static constexpr size_t kCapacity = N;

  // Producer thread only. False when the ring is full (the item is dropped).
  bool Push(const T& item) {
    const size_t write = mWrite.load(std::memory_order_relaxed);
    if (write - mRead.load(std::memory_order_acquire) >= N) return false;
    mItems[write % N] = item;
    mWrite.store(write + 1, std::memory_order_release);
    return true;
  }

  // Consumer thread only. False when the ring is empty.
  bool Pop(T& item) {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire)) return false;
    item = mItems[read % N];
    mRead.store(read + 1, std::memory_order_release);
    return true;
  }

private:
  std::array<T, N> mItems{};
  std::atomic<size_t> mWrite{0};
  std::atomic<size_t> mRead{0};
};

} // namespace kit
