#pragma once
// A single value that one thread stores whole and another loads whole, with no ordering
// between values. The modulation slot settings cross from the UI thread to the audio thread
// this way: a chunk may see a slot half-updated, which is harmless for one chunk.
#include <atomic>

namespace orvelle {

template <typename T>
class RelaxedValue {
public:
  static_assert(std::atomic<T>::is_always_lock_free);

  constexpr RelaxedValue(T value = T{}) noexcept : mValue(value) {}

  RelaxedValue& operator=(T value) noexcept {
    mValue.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator T() const noexcept { return mValue.load(std::memory_order_relaxed); }

private:
  std::atomic<T> mValue;
};

} // namespace orvelle
