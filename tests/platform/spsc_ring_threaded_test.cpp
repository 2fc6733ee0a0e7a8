#include "engine/spsc_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace tavy {
namespace {

// A producer and a consumer on their own threads: every item arrives, once, in order.
TEST(SpscRingThreaded, deliversEveryItemInOrder_betweenTwoThreads) {
    constexpr std::uint64_t kItems = 200'000;
    SpscRing<std::uint64_t, 64> ring;
    std::thread producer([&ring] {
        for (std::uint64_t i = 1; i <= kItems;)
            if (ring.tryPush(i))
                ++i;
            else
                std::this_thread::yield();
    });
    std::uint64_t expected = 1;
    while (expected <= kItems) {
        const std::uint64_t* item = ring.front();
        if (!item) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(*item, expected);
        ring.pop();
        ++expected;
    }
    producer.join();
    EXPECT_EQ(ring.front(), nullptr);
}

} // namespace
} // namespace tavy
