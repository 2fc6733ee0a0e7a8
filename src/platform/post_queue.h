#pragma once
// A bounded lock-free queue for posts and events that real-time callbacks hand to an ordinary
// thread: many producers (the timer thread, and the practice thread for its trace events), one
// consumer, FIFO for the consumer, a fixed number of cells allocated with the queue.
//
// Thread contract:
//   - tryPush: any thread, never allocates, locks or blocks; on a full queue it counts the overflow
//     and drops the item. After storing an item it signals the wake-up (one eventfd write) when the
//     consumer may be waiting for it; behind items not yet taken it leaves the signal out, as the
//     consumer pops until the queue is empty and so reaches it.
//   - tryPop, waitForItems, clearWakeup: the one consumer thread.
//   - drained, overflowCount, wakeFd: any thread.
//
// Batched wake-ups: a queue built with a later batch of n > 1 lets items pushed with
// PostWake::Later wait, unsignalled, until an item pushed with PostWake::Now (which signals
// whenever the consumer has not yet taken everything up to it) or until n items wait. A consumer
// that only needs some items at once (a character to show) then wakes once per batch instead of
// once per item; the order of the items is unchanged.
//
// The wake-up is an eventfd, so a Qt consumer can watch wakeFd() with a QSocketNotifier: on each
// activation it calls clearWakeup() first and then pops until the queue is empty; an item pushed
// after the clear signals again, so none is left waiting. A plain consumer thread uses
// waitForItems(timeout_ms) instead.
//
// The cells follow D. Vyukov's bounded queue: each cell carries a sequence number that says whose
// turn it is, so producers claim cells with one compare-and-swap and the consumer never writes a
// shared index that producers spin on.

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <type_traits>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tavy {

// How soon a pushed item must reach a consumer that waits.
enum class PostWake {
    Now,   // wake the consumer for it
    Later, // may wait for the next Now item or a full batch (in a queue built with a batch)
};

template <typename T, std::size_t N> class PostQueue {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the capacity is a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "items are copied in a real-time callback");

public:
    static constexpr std::size_t kCapacity = N;

    // `later_batch`: how many Later items may wait unsignalled; 1 signals every item as Now.
    // Throws std::system_error when the wake-up cannot be created.
    explicit PostQueue(std::size_t later_batch = 1)
        : m_later_batch(later_batch < 1 ? 1 : later_batch),
          m_wake_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (m_wake_fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        for (std::size_t i = 0; i < N; ++i)
            m_cells[i].seq.store(i, std::memory_order_relaxed);
    }
    ~PostQueue() { ::close(m_wake_fd); }
    PostQueue(const PostQueue&) = delete;
    PostQueue& operator=(const PostQueue&) = delete;

    // Any thread. False when the queue was full: the item is dropped and counted.
    bool tryPush(const T& item, PostWake wake = PostWake::Now) noexcept {
        std::size_t pos = m_enqueue.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &m_cells[pos & (N - 1)];
            const std::size_t seq = cell->seq.load(std::memory_order_acquire);
            const auto lead = static_cast<std::ptrdiff_t>(seq - pos);
            if (lead == 0) {
                if (m_enqueue.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
            } else if (lead < 0) { // the consumer has not freed this cell yet: full
                m_overflow.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else { // another producer took this cell
                pos = m_enqueue.load(std::memory_order_relaxed);
            }
        }
        cell->item = item;
        // Sequentially consistent with the consumer's tryPop: either the consumer, having moved
        // past the item before this one, sees this item ready, or this load sees where the
        // consumer stands and the item signals if it may be waiting for it. A wake-up per item
        // would cost a system call on the producer and a wake-up of the consumer for each post.
        cell->seq.store(pos + 1, std::memory_order_seq_cst);
        const std::size_t dequeue = m_dequeue.load(std::memory_order_seq_cst);
        // Items up to this one the consumer has not taken (0 when it already took this one).
        const auto untaken = static_cast<std::ptrdiff_t>(pos + 1 - dequeue);
        bool wake_now;
        if (m_later_batch == 1)
            wake_now = untaken == 1; // every earlier item signalled when the consumer reached it
        else if (wake == PostWake::Now)
            wake_now = untaken >= 1; // the consumer may be waiting at an unsignalled Later item
        else
            wake_now = untaken >= static_cast<std::ptrdiff_t>(m_later_batch);
        if (wake_now) signal();
        return true;
    }

    // Consumer. Takes the oldest item; false when there is none ready.
    bool tryPop(T& item) noexcept {
        const std::size_t pos = m_dequeue.load(std::memory_order_relaxed);
        Cell& cell = m_cells[pos & (N - 1)];
        if (cell.seq.load(std::memory_order_seq_cst) != pos + 1) return false;
        item = cell.item;
        cell.seq.store(pos + N, std::memory_order_release);
        m_dequeue.store(pos + 1, std::memory_order_seq_cst);
        return true;
    }

    // Any thread: every item pushed so far has been popped.
    bool drained() const noexcept {
        return m_dequeue.load(std::memory_order_acquire) ==
               m_enqueue.load(std::memory_order_acquire);
    }

    // Any thread: items dropped because the queue was full.
    std::uint64_t overflowCount() const noexcept {
        return m_overflow.load(std::memory_order_relaxed);
    }

    // The eventfd that becomes readable when items were pushed.
    int wakeFd() const noexcept { return m_wake_fd; }

    // Any thread: makes wakeFd readable without an item, so an event loop calls its consumer.
    void wake() noexcept { signal(); }

    // Consumer: resets the wake-up. Call it before popping, never after.
    void clearWakeup() noexcept {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t got = ::read(m_wake_fd, &count, sizeof count);
    }

    // Consumer: waits until an item is ready or the timeout (ms; negative = forever) has passed.
    // True when an item is ready.
    bool waitForItems(int timeout_ms) noexcept {
        for (;;) {
            if (ready()) return true;
            pollfd fd{m_wake_fd, POLLIN, 0};
            const int polled = ::poll(&fd, 1, timeout_ms);
            if (polled == 0) return ready();
            if (polled < 0 && errno != EINTR) return ready();
            // Woken (or interrupted): the signal is taken before looking again, so one that comes
            // after the look is never lost. A wake-up whose item was already popped is harmless;
            // the loop waits again only when nothing is ready.
            if (polled > 0) clearWakeup();
        }
    }

private:
    struct Cell {
        std::atomic<std::size_t> seq;
        T item;
    };

    void signal() noexcept {
        const std::uint64_t one = 1;
        // Cannot block (non-blocking fd) and cannot fail short of 2^64 - 1 unread signals.
        [[maybe_unused]] const ssize_t written = ::write(m_wake_fd, &one, sizeof one);
    }

    bool ready() const noexcept {
        const std::size_t pos = m_dequeue.load(std::memory_order_relaxed);
        return m_cells[pos & (N - 1)].seq.load(std::memory_order_seq_cst) == pos + 1;
    }

    std::array<Cell, N> m_cells;
    alignas(64) std::atomic<std::size_t> m_enqueue{0}; // producers
    alignas(64) std::atomic<std::size_t> m_dequeue{0}; // written by the consumer only
    std::atomic<std::uint64_t> m_overflow{0};
    const std::size_t m_later_batch;
    int m_wake_fd;
};

} // namespace tavy
