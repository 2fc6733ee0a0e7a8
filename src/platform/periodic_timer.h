#pragma once
// A periodic timer on its own thread, started and stopped explicitly: the callback runs every
// period on absolute deadlines of CLOCK_MONOTONIC, start + period, start + 2 × period, ..., so a
// late tick never shifts the ticks after it (missed deadlines
// are caught up at once; after a gap of more than a second, as after a suspend, the timer rejoins
// its grid instead of bursting). The thread asks for SCHED_FIFO and runs at ordinary priority, with
// the finest timer slack, when the system refuses.
//
// A timer given a wake callback can also be woken between its ticks (`wake`, from any thread):
// the thread's wait for the next deadline is a futex wait with that deadline, which a wake (or a
// stop) ends at once; the wake callback runs and the wait goes on to the same deadline, so the
// ticks keep their grid. Wakes asked for while the wake callback runs make one more run.
//
// Thread contract:
//   - start, the destructor: the owner's thread.
//   - stop: the timer's own callback (no tick after this one, returns at once, no join) or any
//   other
//     thread (returns when the callback no longer runs and the thread has ended).
//   - wake, running, realtime, startNs, id: any thread (wake is lock-free: an atomic and a futex
//     wake-up).
//   - skipTicks: the timer's own callback.
// The tick loop never allocates.

#include "engine/clock.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace tavy {

// CLOCK_MONOTONIC in nanoseconds.
TimeNs monotonicNs() noexcept;

// Sleeps until CLOCK_MONOTONIC reaches deadline_ns; a signal does not cut the sleep short.
void sleepUntilNs(TimeNs deadline_ns) noexcept;

class PeriodicTimer {
public:
    // The resolution is kept for the interface: the Linux timer is finer than any resolution a
    // caller asks for, so every timer gets the finest.
    // `on_wake` nullptr: the timer only ticks.
    PeriodicTimer(unsigned id, unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                  void* user, TimerCallback on_wake = nullptr);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts the thread; false when the period is 0, there is no callback, or no thread could be
    // created. Call once.
    bool start();
    void stop();
    void wake() noexcept;
    // From the callback: the next `count` ticks are not run; the tick after them keeps its place
    // on the grid.
    void skipTicks(unsigned count) noexcept { m_skip = count; }

    // The thread still ticks (false after a stop, including one from the callback).
    bool running() const noexcept { return !m_stop.load(std::memory_order_acquire); }
    // True when the thread runs under SCHED_FIFO. Known once the first tick has run.
    bool realtime() const noexcept { return m_realtime.load(std::memory_order_acquire); }
    // CLOCK_MONOTONIC at start; tick k (from 1) is due at startNs() + k × period.
    TimeNs startNs() const noexcept { return m_start_ns; }
    unsigned id() const noexcept { return m_id; }

    // The timer whose callback runs on this thread, or nullptr.
    static PeriodicTimer* current() noexcept;

private:
    void run() noexcept;
    // Waits until the deadline; false when the timer stopped meanwhile. Runs the wake callback for
    // each wake that comes first.
    bool waitUntil(TimeNs deadline_ns) noexcept;
    // Ends the thread's wait (a futex wake-up on m_wakes).
    void interruptWait() noexcept;

    const unsigned m_id;
    const TimeNs m_period_ns;
    const TimerCallback m_callback;
    void* const m_user;
    const TimerCallback m_wake;
    TimeNs m_start_ns = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_realtime{false};
    // Bumped by every wake and stop; the thread waits on it as a futex word.
    std::atomic<std::uint32_t> m_wakes{0};
    std::uint32_t m_seenWakes = 0; // the count the thread has answered (timer thread only)
    unsigned m_skip = 0;           // ticks the callback let pass (timer thread only)
    std::thread m_thread;
};

} // namespace tavy
