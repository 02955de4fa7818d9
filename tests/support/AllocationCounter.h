#pragma once
// Counts global operator new calls made by the current thread. Linking this into a test binary
// replaces the global allocation functions of that binary.
#include <cstddef>

namespace orvelle::test {

// Allocations made by the calling thread since the guard was created.
class AllocationCounter {
public:
  AllocationCounter();
  size_t Count() const;

private:
  size_t mStart;
};

} // namespace orvelle::test
