#pragma once
// The practice clock: the one source of time and of periodic timers.
//
// Everything that waits, timestamps or ticks takes a Clock. The product uses RealClock
// (CLOCK_MONOTONIC and a real-time timer thread); tests and rendering use VirtualClock, on which
// time advances only while the practice thread sleeps. Both live in src/platform.

#include <cstdint>

namespace tavy {

// Nanoseconds on the practice clock. 0 is the clock's origin (for VirtualClock, its creation).
using TimeNs = std::int64_t;

constexpr TimeNs kNsPerMs = 1'000'000;

// A periodic timer callback. It runs on the timer's thread and receives the id its timer was
// started with and the user pointer. It must never allocate, lock or block, so every tick of the
// practice keeps its time.
using TimerCallback = void (*)(unsigned timer_id, void* user);

class Clock {
public:
    virtual ~Clock() = default;

    // Current time. Thread safe; cheap enough for a timer callback.
    virtual TimeNs now() const = 0;

    // Milliseconds since the origin, wrapping at 2^32: a difference of two readings stays right.
    std::uint32_t nowMs() const { return static_cast<std::uint32_t>(now() / kNsPerMs); }

    // Blocks the calling (practice) thread for the given time. On VirtualClock this is the only way
    // time advances: every timer tick and scheduled action due up to the wake-up runs first, in
    // order.
    virtual void sleepMs(int ms) = 0;

    // Starts a periodic timer: the first tick comes one period after the start, then every period
    // on absolute deadlines. Returns its id, never 0; 0 when the timer could not be started. A
    // callback may kill its own timer.
    virtual unsigned startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                                void* user) = 0;

    // A timer that can also be woken between its ticks: after wakeTimer, `wake` runs on the timer's
    // thread as soon as it can, with the timer's id and user pointer, and the ticks keep their
    // grid. A clock that cannot wake its timers starts a plain one, whose wakes do nothing.
    virtual unsigned startWakeableTimer(unsigned period_ms, unsigned resolution_ms,
                                        TimerCallback tick, TimerCallback /*wake*/, void* user) {
        return startTimer(period_ms, resolution_ms, tick, user);
    }

    // Any thread but the timer's own: asks a wakeable timer to run its wake. Wakes asked for
    // before the wake runs are one wake. An unknown or stopped timer is left alone.
    virtual void wakeTimer(unsigned /*timer_id*/) noexcept {}

    // From a timer's own callback: its next `count` ticks have nothing to do. A clock that lets
    // them pass without running them returns true (the timer's next tick is then the one after
    // them, on its grid, and saves its thread the wake-ups); one that runs every tick, as
    // VirtualClock does, returns false.
    virtual bool skipTicks(unsigned /*timer_id*/, unsigned /*count*/) noexcept { return false; }

    // Stops a timer. After it returns from any thread but the timer's own, the callback no longer
    // runs.
    virtual void killTimer(unsigned timer_id) = 0;

    // The finest and coarsest timer resolution, in ms, that startTimer takes.
    virtual unsigned minResolutionMs() const { return 1; }
    virtual unsigned maxResolutionMs() const { return 1'000'000; }
};

} // namespace tavy
