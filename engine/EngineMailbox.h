#pragma once
// One-int hand-over slot from the parameter hook to the audio thread; -1 means empty. A second
// store before the audio thread takes the value replaces the first.
#include <atomic>

namespace orvelle {

struct EngineMailbox {
  static constexpr int kEmpty = -1;

  std::atomic<int> mValue{kEmpty};

  void Post(int value) { mValue.store(value, std::memory_order_release); }
  int Take() { return mValue.exchange(kEmpty, std::memory_order_acq_rel); }
  int Peek() const { return mValue.load(std::memory_order_acquire); }
};

using ModelMailbox = EngineMailbox;
using PolyphonyMailbox = EngineMailbox;

} // namespace orvelle
