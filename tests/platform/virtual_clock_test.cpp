/*
 * Steps a VirtualClock by hand and compares what ran, and at what virtual time, with an expected
 * list. Timers, one-off actions, the advance hook and the drain gate append to the fixture's
 * entries while sleepMs or advanceTo moves through the scheduled instants. A typical test
 * schedules its work, steps the clock and then compares the whole list, so a missing, extra or
 * misordered call fails it. The wake test at the end keeps a log of its own.
 */
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy {
namespace {

// Takes a double so that a test can name an instant between whole milliseconds: ms(7.25) is
// 7,250,000 ns.
constexpr TimeNs ms(double value) {
    return static_cast<TimeNs>(value * kNsPerMs);
}

// A clock with a log of what ran and when, in the order it ran.
class VirtualClockTest : public ::testing::Test {
protected:
    struct Entry {
        std::string what;
        TimeNs t;
        bool operator==(const Entry&) const = default;
    };

    // The user data of one timer. The clock is given a plain pointer to it, so a probe has to stay
    // alive for as long as its timer can tick.
    struct TimerProbe {
        VirtualClockTest* test;
        std::string name;
        int ticks_left = -1; // kills its own timer after this many ticks; -1 never
        unsigned kill_other = 0;
    };

    static void onTick(unsigned id, void* user) {
        auto* probe = static_cast<TimerProbe*>(user);
        probe->test->log(probe->name);
        // A count of 3 drops to 2, 1 and 0, which kills the timer inside its third tick; the
        // default -1 fails the first check and is never counted down.
        if (probe->ticks_left > 0 && --probe->ticks_left == 0) probe->test->clock.killTimer(id);
        if (probe->kill_other != 0) probe->test->clock.killTimer(probe->kill_other);
    }

    void log(const std::string& what) { entries.push_back({what, clock.now()}); }

    unsigned start(unsigned period_ms, TimerProbe& probe) {
        probe.test = this;
        return clock.startTimer(period_ms, 1, &onTick, &probe);
    }

    VirtualClock clock;
    std::vector<Entry> entries;
};

TEST_F(VirtualClockTest, timeStandsStill_untilSomeoneSleeps) {
    EXPECT_EQ(clock.now(), 0);
    clock.sleepMs(250);
    EXPECT_EQ(clock.now(), ms(250));
    EXPECT_EQ(clock.nowMs(), 250u);
}

TEST_F(VirtualClockTest, timer_ticksOnWholePeriodsAfterItsStart) {
    // Starting away from zero shows that periods count from the start of the timer: 5 + 10 gives
    // 15, then 25 and 35. The last tick is due exactly when the sleep ends and still runs.
    clock.advanceTo(ms(5));
    TimerProbe probe{this, "tick"};
    ASSERT_NE(start(10, probe), 0u);
    clock.sleepMs(30);
    const std::vector<Entry> expected{{"tick", ms(15)}, {"tick", ms(25)}, {"tick", ms(35)}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(clock.now(), ms(35));
}

TEST_F(VirtualClockTest, oneInstant_runsActionsThenTicksThenWakesTheSleeper) {
    // The probes are declared in the opposite order to their timers, so A before B in the list can
    // only follow the order of the starts.
    TimerProbe second{this, "tick B"};
    TimerProbe first{this, "tick A"};
    start(10, first);
    start(10, second);
    // Both actions are scheduled after the timers, yet must run before the ticks of the same
    // instant.
    clock.at(ms(10), [this] { log("action 1"); });
    clock.at(ms(10), [this] { log("action 2"); });
    clock.sleepMs(10);
    log("wake");
    const std::vector<Entry> expected{{"action 1", ms(10)},
                                      {"action 2", ms(10)},
                                      {"tick A", ms(10)},
                                      {"tick B", ms(10)},
                                      {"wake", ms(10)}};
    EXPECT_EQ(entries, expected);
}

TEST_F(VirtualClockTest, itemsRunInTimeOrder_whateverTheOrderTheyWereScheduledIn) {
    TimerProbe probe{this, "tick"};
    start(12, probe);
    clock.at(ms(30), [this] { log("late"); });
    clock.at(ms(7.25), [this] { log("early"); });
    // The target is inclusive: the action at exactly 30 ms runs, while the timer's third tick at
    // 36 ms does not.
    clock.advanceTo(ms(30));
    const std::vector<Entry> expected{
        {"early", ms(7.25)}, {"tick", ms(12)}, {"tick", ms(24)}, {"late", ms(30)}};
    EXPECT_EQ(entries, expected);
}

TEST_F(VirtualClockTest, actionForAPassedTime_runsAtTheNextStepAtTheCurrentTime) {
    clock.advanceTo(ms(100));
    clock.at(ms(40), [this] { log("passed"); });
    // Advancing to the time already reached moves nothing but still runs what is due, stamped 100
    // ms and not the 40 ms asked for.
    clock.advanceTo(ms(100));
    EXPECT_EQ(entries, (std::vector<Entry>{{"passed", ms(100)}}));
}

TEST_F(VirtualClockTest, callbackKillingItsOwnTimer_stopsLaterTicks) {
    TimerProbe probe{this, "tick", 3};
    start(10, probe);
    // Ten periods fit in this sleep, so a kill without effect would show as seven more ticks.
    clock.sleepMs(100);
    const std::vector<Entry> expected{{"tick", ms(10)}, {"tick", ms(20)}, {"tick", ms(30)}};
    EXPECT_EQ(entries, expected);
}

TEST_F(VirtualClockTest, callbackKillingAnotherTimer_stopsItsTickAtTheSameInstant) {
    TimerProbe killer{this, "killer"};
    TimerProbe victim{this, "victim"};
    start(10, killer);
    // The killer has to start first, so that its tick at 10 ms comes before the victim's and
    // removes one already due at that instant. Its later ticks kill the same id again, which must
    // not disturb its own timer.
    killer.kill_other = start(10, victim);
    clock.sleepMs(30);
    const std::vector<Entry> expected{{"killer", ms(10)}, {"killer", ms(20)}, {"killer", ms(30)}};
    EXPECT_EQ(entries, expected);
}

TEST_F(VirtualClockTest, killFromTheSleepersOwnWork_stopsLaterTicks) {
    TimerProbe probe{this, "tick"};
    const unsigned id = start(10, probe);
    clock.sleepMs(25);
    clock.killTimer(id);
    clock.sleepMs(100);
    EXPECT_EQ(entries, (std::vector<Entry>{{"tick", ms(10)}, {"tick", ms(20)}}));
}

TEST_F(VirtualClockTest, timerStartedByAnAction_ticksOnePeriodAfterThatAction) {
    TimerProbe probe{this, "tick"};
    // The timer starts while the clock stands at 3.5 ms in the middle of the sleep, so its ticks
    // fall at 13.5 and 23.5, just before the sleep ends at 24.
    clock.at(ms(3.5), [&] { start(10, probe); });
    clock.sleepMs(24);
    EXPECT_EQ(entries, (std::vector<Entry>{{"tick", ms(13.5)}, {"tick", ms(23.5)}}));
}

TEST_F(VirtualClockTest, timerThatCannotTick_isReportedAsIdZero) {
    TimerProbe probe{this, "tick"};
    EXPECT_EQ(start(0, probe), 0u);
    EXPECT_EQ(clock.startTimer(10, 1, nullptr, nullptr), 0u);
}

TEST_F(VirtualClockTest, timerIds_areDistinctAndNeverZero) {
    TimerProbe a{this, "a"};
    TimerProbe b{this, "b"};
    const unsigned id_a = start(10, a);
    // The first timer is killed before the second starts, to check that its id is not handed out
    // again at once.
    clock.killTimer(id_a);
    const unsigned id_b = start(10, b);
    EXPECT_NE(id_a, 0u);
    EXPECT_NE(id_b, 0u);
    EXPECT_NE(id_a, id_b);
}

TEST_F(VirtualClockTest, advanceHook_seesEveryInstantAfterWhatWasDueBeforeIt) {
    clock.setAdvanceHook([this](TimeNs t) { entries.push_back({"hook", t}); });
    TimerProbe probe{this, "tick"};
    start(10, probe);
    clock.at(ms(4.5), [this] { log("action"); });
    // The hook comes before the work of each instant and runs once more at 25 ms, where the sleep
    // ends with nothing due.
    clock.sleepMs(25);
    const std::vector<Entry> expected{{"hook", ms(4.5)}, {"action", ms(4.5)}, {"hook", ms(10)},
                                      {"tick", ms(10)},  {"hook", ms(20)},    {"tick", ms(20)},
                                      {"hook", ms(25)}};
    EXPECT_EQ(entries, expected);
}

TEST_F(VirtualClockTest, drainGate_runsBeforeTimeMovesPastEachInstant) {
    // The gate must see the clock still at the instant whose posts it lets drain.
    clock.setDrainGate([this] { log("gate"); });
    TimerProbe probe{this, "tick"};
    start(10, probe);
    clock.sleepMs(20);
    // Time moves twice, from 0 to 10 and from 10 to 20, so the gate runs twice. None follows the
    // tick at 20 ms because the sleep ends there.
    const std::vector<Entry> expected{
        {"gate", 0}, {"tick", ms(10)}, {"gate", ms(10)}, {"tick", ms(20)}};
    EXPECT_EQ(entries, expected);
}

TEST_F(VirtualClockTest, sleepOfZero_runsWhatIsDueNowWithoutMovingTime) {
    // The gate is set to show that it stays silent: time does not move, so only the action is
    // logged.
    clock.setDrainGate([this] { log("gate"); });
    clock.at(0, [this] { log("action"); });
    clock.sleepMs(0);
    EXPECT_EQ(entries, (std::vector<Entry>{{"action", 0}}));
    EXPECT_EQ(clock.now(), 0);
}

} // namespace
} // namespace tavy

namespace tavy {
namespace {

// A wake asked for by an action runs at the action's instant, before that instant's tick, and the
// ticks stay on their grid; wakes asked for together run once, and a plain timer is never woken.
TEST(VirtualClockWake, runsAtTheActionsInstant_beforeTheTick_offTheTickGrid) {
    VirtualClock clock;
    std::vector<std::string> log;
    struct Probe {
        VirtualClock* clock;
        std::vector<std::string>* log;
    } probe{&clock, &log};
    const TimerCallback tick = [](unsigned, void* user) {
        auto* p = static_cast<Probe*>(user);
        p->log->push_back(std::to_string(p->clock->now() / 1'000'000) + " tick");
    };
    const TimerCallback wake = [](unsigned, void* user) {
        auto* p = static_cast<Probe*>(user);
        p->log->push_back(std::to_string(p->clock->now() / 1'000'000) + " wake");
    };
    const unsigned id = clock.startWakeableTimer(10, 1, tick, wake, &probe);
    // Its first tick lies at 1000 ms, far past the 30 ms sleep, so an entry from this timer could
    // only come from the wake request.
    const unsigned plain = clock.startTimer(1000, 1, tick, &probe);
    ASSERT_NE(id, 0u);
    clock.at(13 * kNsPerMs, [&] {
        clock.wakeTimer(id);
        clock.wakeTimer(id);
        clock.wakeTimer(plain);
    });
    clock.at(20 * kNsPerMs, [&] { clock.wakeTimer(id); });
    clock.sleepMs(30);
    EXPECT_EQ(log,
              (std::vector<std::string>{"10 tick", "13 wake", "20 wake", "20 tick", "30 tick"}));
}

} // namespace
} // namespace tavy
