#include "common/failing_allocation_support.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace tavy::test {
namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> g_failing_from{kNoLimit};

void* allocate(std::size_t bytes) {
    if (bytes >= g_failing_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
}

} // namespace

FailLargeAllocations::FailLargeAllocations(std::size_t min_bytes) {
    g_failing_from.store(min_bytes, std::memory_order_relaxed);
}

FailLargeAllocations::~FailLargeAllocations() {
    g_failing_from.store(kNoLimit, std::memory_order_relaxed);
}

} // namespace tavy::test

// The replaceable allocation functions of this test executable, every form that a plain delete may
// free (so a sanitizer never sees one library's allocation freed by another). Over-aligned forms
// keep their library versions, which pair only with each other: nothing the tests fail is
// over-aligned.
void* operator new(std::size_t bytes) {
    return tavy::test::allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return tavy::test::allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return tavy::test::allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return tavy::test::allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
