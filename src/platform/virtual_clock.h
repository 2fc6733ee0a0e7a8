#pragma once
// A discrete-event practice clock for tests, rendering and tavy-cli.
//
// Time stands still while the practice thread works and moves only when someone sleeps on the clock
// (`sleepMs`) or a driver calls `advanceTo`. Moving to a wake-up time runs every item due up to it,
// in time order, on the thread that sleeps; at one instant the order is
//   1. scheduled actions (`at`: key changes, Stop), in the order they were scheduled,
//   2. the wakes of woken timers (`wakeTimer`), in the order the timers were started,
//   3. timer ticks, in the order the timers were started,
//   4. the sleeper's wake-up.
// A wake asked for by an action runs at the action's instant, so a key edge scheduled at t is seen
// at t exactly.
// A timer of period P started at T0 ticks at T0 + P, T0 + 2P, ... Runs are deterministic and far
// faster than real time.
//
// Who calls what:
//   - the sleeping thread (the practice thread, or a driver without one): sleepMs, advanceTo; the
//     ticks, the actions, the drain gate and the advance hook all run on it, so nothing of them
//     runs at the same time as the sleeper's own work;
//   - callbacks and actions (on the sleeping thread): now, startTimer, killTimer, at;
//   - any thread: now, at, startTimer, wakeTimer, killTimer (a kill from a thread other than the
//   sleeper's
//     waits until the killed timer's callback is no longer running);
//   - set-up, before time moves: setAdvanceHook, setDrainGate.
// One thread at a time sleeps on the clock.

#include "engine/clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavy {

class VirtualClock : public Clock {
public:
    VirtualClock() = default;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    TimeNs now() const override { return m_now.load(std::memory_order_acquire); }

    // Runs everything due up to now + ms, then returns at that time. A negative time counts as 0.
    void sleepMs(int ms) override;

    // Period 0 cannot tick and gives id 0. The resolution changes nothing here: ticks are exact.
    unsigned startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                        void* user) override;
    unsigned startWakeableTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback tick,
                                TimerCallback wake, void* user) override;
    // The wake runs at the current instant (or the next step of the clock when time is not moving).
    void wakeTimer(unsigned timer_id) noexcept override;
    void killTimer(unsigned timer_id) override;

    // Schedules an action at time t. An action for a time already passed runs at the next step of
    // the clock, at the current time (time never goes back).
    void at(TimeNs t, std::function<void()> action);

    // The same as a sleep until t: runs everything due up to t, then time stands at t. A time in
    // the past still runs what is due now.
    void advanceTo(TimeNs t);

    // Called each time time moves to a new instant, with that instant, after everything due before
    // it ran and before anything due at it runs (the render sink renders audio up to that moment).
    void setAdvanceHook(std::function<void(TimeNs)> hook);

    // Called before time moves past an instant; the host blocks in it until every post has been
    // consumed, so none is ever lost.
    void setDrainGate(std::function<void()> gate);

private:
    struct Timer {
        unsigned id;
        TimeNs period_ns;
        TimeNs next_ns;
        TimerCallback callback;
        void* user;
        TimerCallback wake = nullptr;
        bool woken = false;
    };
    // What runs next at the current instant, taken under the lock; it runs without the lock.
    struct Step {
        std::function<void()> action; // set for an action
        Timer tick{};                 // tick.id != 0 for a timer tick
    };

    // Takes the next item due at the current instant; when none is, returns false and gives the
    // time of the earliest item (kNever when there is none).
    bool takeDue(Step& step, TimeNs& next_ns);
    void moveTo(TimeNs t);
    void finishTick();

    std::atomic<TimeNs> m_now{0};

    // Guards everything below. Never held while a callback, action, hook or gate runs.
    mutable std::mutex m_mutex;
    std::condition_variable m_tick_done;
    std::vector<Timer> m_timers;                                                 // in start order
    std::map<std::pair<TimeNs, std::uint64_t>, std::function<void()>> m_actions; // by (time, seq)
    std::uint64_t m_next_seq = 0;
    unsigned m_next_id = 1;
    unsigned m_running_timer = 0; // the timer whose callback runs now, 0 when none
    std::thread::id m_sleeper;    // the thread that runs the items while time moves
    std::function<void(TimeNs)> m_advance_hook;
    std::function<void()> m_drain_gate;
};

} // namespace tavy
