#pragma once
// A bounded lock-free ring from one producer thread to one consumer thread, the way a real-time
// callback takes its data: no allocation, lock or system call on either side.
//
// Thread contract (one producer at a time; a handover between producers must be ordered by
// something else, such as starting or joining a thread):
//   - tryPush: the producer. On a full ring it returns false and the item is not stored.
//   - front, pop: the consumer. front() shows the oldest item without taking it, so a consumer can
//     leave an item that is not due yet where it is.
//
// The producer's index and the consumer's sit on separate cache lines, so each side writes only
// its own line and reads the other's.

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace tavy {

template <typename T, std::size_t N> class SpscRing {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the capacity is a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "items are copied in a real-time callback");

public:
    static constexpr std::size_t kCapacity = N;

    // Producer. False when the ring is full.
    bool tryPush(const T& item) noexcept {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) >= N) return false;
        m_cells[tail & (N - 1)] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer. The oldest item, or null when the ring is empty. Valid until pop().
    const T* front() const noexcept {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return nullptr;
        return &m_cells[head & (N - 1)];
    }

    // Consumer. Frees the oldest item; only after front() has shown one.
    void pop() noexcept {
        m_head.store(m_head.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    static constexpr std::size_t kLine = 64; // a cache line on the machines we run on

    std::array<T, N> m_cells{};
    alignas(kLine) std::atomic<std::size_t> m_head{0}; // written by the consumer only
    alignas(kLine) std::atomic<std::size_t> m_tail{0}; // written by the producer only
};

} // namespace tavy
