// The show-character path under load: producers on several threads, one consumer, every item seen
// once and in each producer's order. Run under ThreadSanitizer as well.

#include "platform/post_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace tavy {
namespace {

struct Item {
    int producer;
    int seq;
};

TEST(PostQueueThreaded, everyItemArrivesOnceInEachProducersOrder) {
    constexpr int kProducers = 3;
    constexpr int kItemsEach = 20'000;
    PostQueue<Item, 64> queue; // small, so producers run into a full queue and retry
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kItemsEach;)
                if (queue.tryPush({p, i}))
                    ++i;
                else
                    std::this_thread::yield();
        });

    std::array<int, kProducers> next{};
    int received = 0;
    bool in_order = true;
    while (received < kProducers * kItemsEach) {
        if (!queue.waitForItems(1000)) break;
        Item item{};
        while (queue.tryPop(item)) {
            in_order = in_order && item.seq == next[item.producer];
            next[item.producer] = item.seq + 1;
            ++received;
        }
    }
    for (auto& t : producers)
        t.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(received, kProducers * kItemsEach);
    EXPECT_TRUE(queue.drained());
    Item extra{};
    EXPECT_FALSE(queue.tryPop(extra));
}

// Batched wake-ups: most items are Later, every producer's last one Now. A consumer that blocks
// between batches must still be woken for each Now item behind unsignalled Later ones, so it
// receives everything and never waits out its timeout.
TEST(PostQueueThreaded, aBlockingConsumerGetsEveryBatchedItem) {
    constexpr int kProducers = 2;
    constexpr int kItemsEach = 20'000;
    PostQueue<Item, 256> queue(16);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kItemsEach;) {
                // A Now item now and then, as a character among tone events; the last one Now.
                const bool now = i % 7 == 6 || i == kItemsEach - 1;
                if (queue.tryPush({p, i}, now ? PostWake::Now : PostWake::Later))
                    ++i;
                else
                    std::this_thread::yield();
            }
        });

    int received = 0;
    bool timed_out = false;
    while (received < kProducers * kItemsEach) {
        if (!queue.waitForItems(5000)) {
            timed_out = true;
            break;
        }
        Item item{};
        while (queue.tryPop(item))
            ++received;
    }
    for (auto& t : producers)
        t.join();
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(received, kProducers * kItemsEach);
}

} // namespace
} // namespace tavy
