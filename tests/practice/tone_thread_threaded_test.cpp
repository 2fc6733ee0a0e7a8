// The practice thread against a main thread that pushes keys and presses Stop at any moment: the
// key queue is never written after it is gone, and a stop from another thread ends the practice.

#include "tone_thread_host_support.h"

#include "platform/virtual_clock.h"
#include "practice/tone_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tavy::test {
namespace {

TEST(ToneThreadThreaded, PutKey_isSafeFromStartToEndAndDiscardedAfterwards) {
    VirtualClock clock;
    RecordingHost host(clock);
    std::atomic<int> taken{0};
    {
        ToneThread thread(2, host, clock, [&](PracticeContext& p) {
            p.clearLoop();
            // Take keys for 5 s of practice time, then end.
            for (int i = 0; i < 100; ++i) {
                while (p.nextKey() >= 0)
                    taken.fetch_add(1);
                p.sleepMs(50);
            }
        });
        // The first pushes race with the queue's creation; the practice is let go after them.
        int accepted = 0;
        for (int i = 0; !host.done(); ++i) {
            if (thread.PutKey(0x41) > 0) ++accepted;
            if (i == 100) host.letStart();
        }
        host.waitDone();
        EXPECT_EQ(thread.PutKey(0x41), 0);
        // Every key accepted was either taken or dropped with the queue; none came from nowhere.
        EXPECT_LE(taken.load(), accepted);
    }
    EXPECT_EQ(host.lines().back(), "");
}

TEST(ToneThreadThreaded, Terminate_fromTheMainThreadEndsALoopingPractice) {
    VirtualClock clock;
    RecordingHost host(clock);
    host.set(SettingId::LMode, 1);
    host.set(SettingId::ToneSpdExe, 500);
    ToneThread thread(2, host, clock, [](PracticeContext& p) { p.SendText("PARIS "); });
    host.letStart();
    // Let it loop for a while of its own, then stop it.
    while (host.records("show").size() < 30)
        std::this_thread::yield();
    thread.Terminate();
    host.waitDone();
    EXPECT_EQ(host.lines().at(2), ";***Abort***");
}

} // namespace
} // namespace tavy::test
