#pragma once
// An injected allocation failure: while a FailLargeAllocations is alive, every allocation through
// operator new of at least `min_bytes` throws std::bad_alloc, as on a machine out of memory.
// Smaller allocations (the test framework's, a thread's bookkeeping) go on as usual. A memory limit
// would do the same but cannot be used under the sanitizers, which reserve huge address ranges.

#include <cstddef>

namespace tavy::test {

class FailLargeAllocations {
public:
    explicit FailLargeAllocations(std::size_t min_bytes);
    ~FailLargeAllocations();
    FailLargeAllocations(const FailLargeAllocations&) = delete;
    FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
};

} // namespace tavy::test
