// RealClock and PeriodicTimer on real threads. No wall-clock bounds: each test waits for what must
// happen (with a generous limit only so that a broken timer fails instead of hanging).

#include "platform/periodic_timer.h"
#include "platform/real_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavy {
namespace {

constexpr int kGiveUpMs = 10'000;

// Waits until the predicate holds, sleeping on the clock between looks.
template <typename Predicate> bool waitFor(RealClock& clock, Predicate done) {
    for (int waited_ms = 0; waited_ms < kGiveUpMs; waited_ms += 1) {
        if (done()) return true;
        clock.sleepMs(1);
    }
    return done();
}

struct Probe {
    RealClock* clock = nullptr;
    std::atomic<int> ticks{0};
    std::atomic<unsigned> last_id{0};
    int kill_after = 0; // the callback kills its own timer on this tick; 0 never
    std::atomic<bool> in_callback{false};
    std::atomic<bool> hold{false}; // the callback waits while this is set
};

void onTick(unsigned id, void* user) {
    auto* probe = static_cast<Probe*>(user);
    probe->in_callback.store(true);
    probe->last_id.store(id);
    const int n = probe->ticks.fetch_add(1) + 1;
    while (probe->hold.load())
        std::this_thread::yield();
    if (n == probe->kill_after) probe->clock->killTimer(id);
    probe->in_callback.store(false);
}

TEST(RealClock, now_advancesFromZeroAtCreation) {
    RealClock clock;
    const TimeNs first = clock.now();
    EXPECT_GE(first, 0);
    clock.sleepMs(2);
    EXPECT_GE(clock.now() - first, 2 * kNsPerMs);
}

TEST(RealClock, startedTimer_ticksWithItsIdUntilKilled) {
    RealClock clock;
    Probe probe;
    probe.clock = &clock;
    const unsigned id = clock.startTimer(2, 1, &onTick, &probe);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor(clock, [&] { return probe.ticks.load() >= 3; }));
    EXPECT_EQ(probe.last_id.load(), id);
    clock.killTimer(id);
    const int after_kill = probe.ticks.load();
    EXPECT_FALSE(probe.in_callback.load());
    clock.sleepMs(10);
    EXPECT_EQ(probe.ticks.load(), after_kill);
}

TEST(RealClock, callbackKillingItsOwnTimer_endsTheTicksWithoutDeadlock) {
    RealClock clock;
    Probe probe;
    probe.clock = &clock;
    probe.kill_after = 3;
    const unsigned id = clock.startTimer(1, 1, &onTick, &probe);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor(clock, [&] { return probe.ticks.load() >= 3 && !probe.in_callback; }));
    clock.sleepMs(10);
    EXPECT_EQ(probe.ticks.load(), 3);
    // The stopped timer's thread is joined by the next start; the clock stays usable.
    Probe next;
    next.clock = &clock;
    const unsigned next_id = clock.startTimer(1, 1, &onTick, &next);
    EXPECT_NE(next_id, 0u);
    EXPECT_NE(next_id, id);
    ASSERT_TRUE(waitFor(clock, [&] { return next.ticks.load() >= 1; }));
    clock.killTimer(next_id);
}

TEST(RealClock, killFromAnotherThread_returnsOnlyAfterTheRunningCallbackEnded) {
    RealClock clock;
    Probe probe;
    probe.clock = &clock;
    probe.hold = true;
    const unsigned id = clock.startTimer(1, 1, &onTick, &probe);
    ASSERT_TRUE(waitFor(clock, [&] { return probe.in_callback.load(); }));
    std::atomic<bool> kill_returned{false};
    std::thread killer([&] {
        clock.killTimer(id);
        kill_returned = true;
    });
    // However long the killer has been waiting, it cannot have returned while the callback runs.
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(kill_returned.load());
    probe.hold = false;
    killer.join();
    EXPECT_TRUE(kill_returned.load());
    EXPECT_FALSE(probe.in_callback.load());
    const int after_kill = probe.ticks.load();
    clock.sleepMs(10);
    EXPECT_EQ(probe.ticks.load(), after_kill);
}

TEST(RealClock, timerThatCannotStart_isReportedAsIdZero) {
    RealClock clock;
    Probe probe;
    EXPECT_EQ(clock.startTimer(0, 1, &onTick, &probe), 0u);
    EXPECT_EQ(clock.startTimer(10, 5, nullptr, &probe), 0u);
    clock.killTimer(0); // harmless
}

TEST(RealClock, destructor_stopsTimersStillRunning) {
    Probe probe;
    {
        RealClock clock;
        probe.clock = &clock;
        ASSERT_NE(clock.startTimer(1, 1, &onTick, &probe), 0u);
        ASSERT_TRUE(waitFor(clock, [&] { return probe.ticks.load() >= 1; }));
    }
    EXPECT_FALSE(probe.in_callback.load());
}

TEST(PeriodicTimer, ticksNeverBeforeTheirDeadlines) {
    struct Deadlines {
        PeriodicTimer* timer = nullptr;
        std::atomic<int> ticks{0};
        std::atomic<int> early{0};
    } seen;
    PeriodicTimer timer(
        7, 3, 1,
        [](unsigned, void* user) {
            auto* s = static_cast<Deadlines*>(user);
            const int k = s->ticks.fetch_add(1) + 1;
            if (monotonicNs() < s->timer->startNs() + k * 3 * kNsPerMs) s->early.fetch_add(1);
        },
        &seen);
    seen.timer = &timer;
    ASSERT_TRUE(timer.start());
    RealClock clock;
    ASSERT_TRUE(waitFor(clock, [&] { return seen.ticks.load() >= 5; }));
    timer.stop();
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(seen.early.load(), 0);
}

// Ticks a callback calls idle are slept through: each tick asks to skip the next two, so the n-th
// tick that runs is the grid's tick 3n - 2, never before its deadline. Only the timer's own
// thread can ask.
TEST(RealClock, skippedTicks_areSleptThrough_andTheGridIsKept) {
    constexpr int kPeriodMs = 5;
    constexpr unsigned kSkip = 2;
    struct Skipping {
        RealClock* clock = nullptr;
        TimeNs before_start = 0;
        std::atomic<int> ticks{0};
        std::atomic<int> early{0};
        std::atomic<int> refused{0};
    } seen;
    RealClock clock;
    seen.clock = &clock;
    seen.before_start = clock.now();
    const unsigned id = clock.startTimer(
        kPeriodMs, 1,
        [](unsigned timer_id, void* user) {
            auto* s = static_cast<Skipping*>(user);
            const int n = s->ticks.fetch_add(1) + 1;
            const int grid_tick = 1 + (n - 1) * static_cast<int>(kSkip + 1);
            if (s->clock->now() < s->before_start + grid_tick * kPeriodMs * kNsPerMs)
                s->early.fetch_add(1);
            if (!s->clock->skipTicks(timer_id, kSkip)) s->refused.fetch_add(1);
        },
        &seen);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor(clock, [&] { return seen.ticks.load() >= 4; }));
    EXPECT_FALSE(clock.skipTicks(id, kSkip)); // not from the timer's thread
    clock.killTimer(id);
    EXPECT_EQ(seen.early.load(), 0);
    EXPECT_EQ(seen.refused.load(), 0);
}

// A wake ends the timer thread's wait at once and runs the wake callback there; the ticks are
// not moved (the first is a long way off), and a stop ends the long wait too.
TEST(RealClock, wakeableTimer_runsItsWakeOnItsThread_betweenTicks) {
    RealClock clock;
    struct WakeProbe {
        std::atomic<int> ticks{0}, wakes{0};
        std::atomic<std::thread::id> wake_thread{};
    } probe;
    const TimerCallback tick = [](unsigned, void* user) { static_cast<WakeProbe*>(user)->ticks++; };
    const TimerCallback wake = [](unsigned, void* user) {
        auto* p = static_cast<WakeProbe*>(user);
        p->wake_thread.store(std::this_thread::get_id());
        p->wakes++;
    };
    const unsigned id = clock.startWakeableTimer(60'000, 1, tick, wake, &probe);
    ASSERT_NE(id, 0u);
    clock.wakeTimer(id);
    ASSERT_TRUE(waitFor(clock, [&] { return probe.wakes.load() >= 1; }));
    clock.wakeTimer(id);
    ASSERT_TRUE(waitFor(clock, [&] { return probe.wakes.load() >= 2; }));
    EXPECT_EQ(probe.ticks.load(), 0);
    EXPECT_NE(probe.wake_thread.load(), std::this_thread::get_id());
    clock.killTimer(id); // returns although the next deadline is a minute away
    clock.wakeTimer(id); // a stopped timer is left alone
    EXPECT_EQ(probe.wakes.load(), 2);
}

} // namespace
} // namespace tavy
