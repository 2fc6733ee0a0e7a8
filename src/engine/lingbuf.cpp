/*
 * Queues entries in a ring addressed by two running counters: a position modulo the capacity gives
 * the slot, and their difference the number held. Put fills a slot before advancing the write
 * position. Get and Clear both move the read position by a swap, and whichever loses the race
 * retries from the new position.
 */
#include "engine/lingbuf.h"

#include <new>

namespace tavy {

LINGBUF::LINGBUF(int capacity)
    : m_items(capacity > 0 ? new (std::nothrow) std::atomic<LingEntry>[capacity] : nullptr),
      m_capacity(m_items ? capacity : 0) {}

int LINGBUF::count() const {
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    return static_cast<int>(m_written.load(std::memory_order_relaxed) - read);
}

int LINGBUF::Put(LingEntry value) {
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    // Acquire: every slot the consumer has read before moving m_read is free to be re-filled.
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    const auto held = static_cast<int>(written - read);
    // Also refuses every Put at capacity 0, before the modulo below could divide by zero. At
    // capacity 10 the ninth entry is refused.
    if (held >= m_capacity - 2) return 0;
    m_items[written % static_cast<std::uint64_t>(m_capacity)].store(value,
                                                                    std::memory_order_relaxed);
    // Release makes the slot's value visible to a Get that sees this position.
    m_written.store(written + 1, std::memory_order_release);
    return held + 1;
}

LingEntry LINGBUF::Get() {
    std::uint64_t read = m_read.load(std::memory_order_acquire);
    for (;;) {
        if (read == m_written.load(std::memory_order_acquire)) return 0;
        const LingEntry value =
            m_items[read % static_cast<std::uint64_t>(m_capacity)].load(std::memory_order_relaxed);
        // Fails only when a Clear moved m_read meanwhile; `read` then holds the new position.
        if (m_read.compare_exchange_weak(read, read + 1, std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            if (value != 0) return value;
            // A successful swap leaves `read` at the old position, so step past the zero entry.
            ++read;
        }
    }
}

int LINGBUF::Pending() const {
    const int held = count();
    // At capacity 64, 47 held returns 47 but 48 returns -1.
    return held < m_capacity - 16 ? held : -1;
}

void LINGBUF::Clear() {
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    std::uint64_t read = m_read.load(std::memory_order_relaxed);
    while (!m_read.compare_exchange_weak(read, written, std::memory_order_acq_rel,
                                         std::memory_order_relaxed)) {
    }
}

} // namespace tavy
