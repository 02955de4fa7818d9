/*
 * Replaces the global new and delete with versions that count each allocation in a per-thread
 * counter. AllocationCounter records the counter when it is created, and Count returns how many
 * allocations the same thread has made since then; other threads do not change the count.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local size_t tAllocations = 0;

void* CountedAlloc(size_t size, std::align_val_t align = std::align_val_t{alignof(std::max_align_t)})
{
  ++tAllocations;
  const size_t a = static_cast<size_t>(align);
  // Over-aligned requests round the size up to a multiple of the alignment, which aligned_alloc
  // requires: 100 bytes at 64 becomes 128. A size of 0 asks malloc for 1 byte.
  void* p = a > alignof(std::max_align_t) ? std::aligned_alloc(a, (size + a - 1) / a * a) : std::malloc(size ? size : 1);
  if (!p)
    throw std::bad_alloc();
  return p;
}
} // namespace

void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void* operator new(size_t size, std::align_val_t a) { return CountedAlloc(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return CountedAlloc(size, a); }
// Every delete uses free, which releases memory from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace orvelle::test {

AllocationCounter::AllocationCounter() : mStart(tAllocations) {}

size_t AllocationCounter::Count() const { return tAllocations - mStart; }

} // namespace orvelle::test
