#pragma once
// The practice clock of the product: CLOCK_MONOTONIC counted from the clock's creation, sleeps with
// clock_nanosleep, and periodic timers on PeriodicTimer threads.
//
// Thread contract: now from any thread (a timer callback included); sleepMs on the thread that
// waits; startTimer from ordinary threads; killTimer from any thread, including a callback killing
// its own timer (returns at once, no lock) or, blocking until that timer's thread has ended,
// another timer.

#include "engine/clock.h"
#include "platform/periodic_timer.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tavy {

class RealClock : public Clock {
public:
    RealClock();
    ~RealClock() override; // stops every timer still running
    RealClock(const RealClock&) = delete;
    RealClock& operator=(const RealClock&) = delete;

    TimeNs now() const override { return monotonicNs() - m_origin_ns; }
    // This clock's 0 on CLOCK_MONOTONIC.
    TimeNs monotonicZero() const { return m_origin_ns; }
    void sleepMs(int ms) override;
    unsigned startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                        void* user) override;
    unsigned startWakeableTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback tick,
                                TimerCallback wake, void* user) override;
    // Takes the timers' lock for a moment: from threads that may wait that long (never a timer
    // callback).
    void wakeTimer(unsigned timer_id) noexcept override;
    // From the timer's own callback: its thread sleeps through the ticks.
    bool skipTicks(unsigned timer_id, unsigned count) noexcept override;
    void killTimer(unsigned timer_id) override;

private:
    // Takes out the timers whose callbacks killed them; the caller destroys them (joins) unlocked.
    std::vector<std::unique_ptr<PeriodicTimer>> takeStopped();

    const TimeNs m_origin_ns;
    std::mutex m_mutex; // guards m_timers; never taken by a callback killing its own timer
    std::vector<std::unique_ptr<PeriodicTimer>> m_timers;
};

} // namespace tavy
