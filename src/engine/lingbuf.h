#pragma once
// `LINGBUF`: the fixed-capacity ring between one producer and one consumer: the tone stream's
// element queue (practice thread -> timer thread) and the practice thread's key queue (main thread
// -> practice thread).
//
// Thread contract (lock-free, nothing blocks):
//   Put, Pending - the producer only.
//   Get          - the consumer only.
//   Clear        - either side (the practice thread's abort is the producer's).
// The four exclude one another without a lock: the positions are monotonic 64-bit counters, the
// producer alone advances `m_written`, and both sides move `m_read` only by compare-and-swap. A Get
// that raced with a Clear sees its swap fail and reads again, so it never returns a dropped entry,
// and a slot the producer re-fills after a Clear is read only through a swap that can no longer
// succeed.

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavy {

// An entry: a key code, or the address of a constant CodeEntry in the tone stream. Pointer-sized so
// that an address fits on a 64-bit system.
using LingEntry = std::uintptr_t;

class LINGBUF {
public:
    // Allocates `capacity` entries; Capacity() is 0 when the allocation failed, and then every Put
    // returns 0 and Pending returns -1.
    explicit LINGBUF(int capacity);
    virtual ~LINGBUF() = default;
    LINGBUF(const LINGBUF&) = delete;
    LINGBUF& operator=(const LINGBUF&) = delete;

    // Producer. Stores the entry and returns the new count, or 0 (nothing stored) when Capacity - 2
    // entries are already held.
    int Put(LingEntry value);
    // Consumer. The next non-zero entry, or 0 when the queue runs empty. Zero entries are consumed
    // silently.
    LingEntry Get();
    // Producer. The number of entries held, or -1 when fewer than 16 places are free.
    int Pending() const;
    // Either side. Drops everything queued.
    void Clear();

    int Capacity() const { return m_capacity; }

private:
    int count() const;

    std::unique_ptr<std::atomic<LingEntry>[]> m_items;
    int m_capacity;
    // Entries ever written (the write position is m_written % capacity). Written by the producer.
    std::atomic<std::uint64_t> m_written{0};
    // Entries ever taken or dropped (the read position). Moved by both sides by compare-and-swap.
    std::atomic<std::uint64_t> m_read{0};
};

} // namespace tavy
