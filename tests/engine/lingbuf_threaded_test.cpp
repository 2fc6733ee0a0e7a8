// The queue between two real threads: entries arrive once each and in order, also while the
// producer clears the queue under the consumer's feet.

#include "engine/lingbuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tavy {
namespace {

constexpr LingEntry kLast = 200'000;

struct Received {
    LingEntry last = 0;
    std::size_t count = 0;
    bool in_order = true;
};

void consume(LINGBUF& queue, const std::atomic<bool>& done, Received& received) {
    for (;;) {
        // Read before Get: an empty queue after the producer finished is truly empty.
        const bool finished = done.load(std::memory_order_acquire);
        const LingEntry value = queue.Get();
        if (value == 0) {
            if (finished) return;
            std::this_thread::yield();
            continue;
        }
        // Strictly increasing: nothing twice, nothing out of order, nothing dropped comes back.
        if (value <= received.last) received.in_order = false;
        received.last = value;
        ++received.count;
    }
}

TEST(LINGBUFThreaded, everyEntryArrivesOnceAndInOrder) {
    LINGBUF queue(256);
    std::atomic<bool> done{false};
    Received received;
    std::thread consumer(consume, std::ref(queue), std::cref(done), std::ref(received));
    for (LingEntry value = 1; value <= kLast; ++value) {
        while (queue.Put(value) == 0)
            std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    consumer.join();
    EXPECT_TRUE(received.in_order);
    EXPECT_EQ(received.count, kLast);
}

TEST(LINGBUFThreaded, Clear_neverLetsADroppedOrRepeatedEntryThrough) {
    LINGBUF queue(16); // small, so slots are re-filled soon after each Clear
    std::atomic<bool> done{false};
    Received received;
    std::thread consumer(consume, std::ref(queue), std::cref(done), std::ref(received));
    for (LingEntry value = 1; value <= kLast; ++value) {
        while (queue.Put(value) == 0)
            std::this_thread::yield();
        if (value % 7 == 0) queue.Clear();
    }
    queue.Put(kLast + 1); // after the last Clear: must arrive
    done.store(true, std::memory_order_release);
    consumer.join();
    EXPECT_TRUE(received.in_order);
    EXPECT_EQ(received.last, kLast + 1);
}

} // namespace
} // namespace tavy
