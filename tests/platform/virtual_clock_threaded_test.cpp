// VirtualClock with a sleeper thread and other threads calling in, as the GUI or tavy-cli do.

#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tavy {
namespace {

// Shared by the sleeping thread, which runs the callback, and the threads that watch it, hence the
// atomics. While hold is true a tick stays inside its callback.
struct Probe {
    std::atomic<int> ticks{0};
    std::atomic<bool> in_callback{false};
    std::atomic<bool> hold{false};
};

void onTick(unsigned, void* user) {
    auto* probe = static_cast<Probe*>(user);
    probe->in_callback = true;
    probe->ticks.fetch_add(1);
    while (probe->hold.load())
        std::this_thread::yield();
    probe->in_callback = false;
}

TEST(VirtualClockThreaded, killFromAnotherThread_waitsForTheRunningTick_andStopsLaterOnes) {
    VirtualClock clock;
    Probe probe;
    // Set before the sleeper starts; otherwise the first tick could be over before the loop below
    // sees in_callback.
    probe.hold = true;
    const unsigned id = clock.startTimer(10, 5, &onTick, &probe);
    std::thread sleeper([&] { clock.sleepMs(100); });
    while (!probe.in_callback.load())
        std::this_thread::yield();

    // The kill comes while the first tick runs or, if this thread is slow to start, later; either
    // way it returns only once no callback is running, and no tick runs after it.
    std::atomic<bool> callback_ran_at_return{true};
    std::atomic<int> ticks_at_return{-1};
    std::thread killer([&] {
        clock.killTimer(id);
        callback_ran_at_return = probe.in_callback.load();
        ticks_at_return = probe.ticks.load();
    });
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    // The hold must end before the join: the killer may be waiting for the held tick, and the join
    // would then never return.
    probe.hold = false;
    killer.join();
    sleeper.join();
    EXPECT_FALSE(callback_ran_at_return.load());
    EXPECT_EQ(probe.ticks.load(), ticks_at_return.load());
    EXPECT_EQ(clock.now(), 100 * kNsPerMs);
}

TEST(VirtualClockThreaded, actionsScheduledFromAnotherThread_runOnTheSleeperInTimeOrder) {
    VirtualClock clock;
    std::thread::id ran_on;
    std::atomic<int> order{0};
    int first_seen = 0;
    int second_seen = 0;
    std::thread scheduler([&] {
        // The later action is scheduled first, so the numbers taken from order show that time
        // decides and not the order of the calls.
        clock.at(20 * kNsPerMs, [&] { second_seen = ++order; });
        clock.at(10 * kNsPerMs, [&] {
            first_seen = ++order;
            ran_on = std::this_thread::get_id();
        });
    });
    // This join puts both actions in the clock before anyone sleeps. The plain variables are
    // written by the actions and read only after the sleeper's join.
    scheduler.join();
    std::thread sleeper([&] { clock.sleepMs(30); });
    // Taken before the join, because a joined std::thread no longer reports the id of its thread.
    const std::thread::id sleeper_id = sleeper.get_id();
    sleeper.join();
    EXPECT_EQ(first_seen, 1);
    EXPECT_EQ(second_seen, 2);
    EXPECT_EQ(ran_on, sleeper_id);
}

TEST(VirtualClockThreaded, drainGate_holdsTheClockUntilTheConsumerCaughtUp) {
    VirtualClock clock;
    std::atomic<int> posted{0};
    std::atomic<int> consumed{0};
    std::atomic<bool> done{false};
    clock.startTimer(
        10, 5, [](unsigned, void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); },
        &posted);
    bool caught_up_at_every_move = true;
    clock.setDrainGate([&] {
        while (consumed.load() != posted.load())
            std::this_thread::yield();
    });
    clock.setAdvanceHook([&](TimeNs) {
        if (consumed.load() != posted.load()) caught_up_at_every_move = false;
    });
    // The consumer has to run before the sleep starts: after a tick the gate spins until this
    // thread has raised consumed to posted.
    std::thread consumer([&] {
        while (!done.load())
            if (consumed.load() < posted.load())
                consumed.fetch_add(1);
            else
                std::this_thread::yield();
    });
    clock.sleepMs(500);
    done = true;
    consumer.join();
    // 500 ms at a period of 10 ms makes 50 ticks, the last at the instant the sleep ends.
    EXPECT_EQ(posted.load(), 50);
    EXPECT_TRUE(caught_up_at_every_move);
}

} // namespace
} // namespace tavy
