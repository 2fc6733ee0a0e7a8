/*
 * Runs a four-slot ring on one thread: items come out in push order, front reads without removing,
 * and pop makes room for the next push.
 */
#include "engine/spsc_ring.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

TEST(SpscRing, keepsPushOrder_acrossTheEndOfTheRing_andFrontLeavesTheItem) {
    SpscRing<int, 4> ring;
    // Nine items pass through four slots, so the later rounds have to reuse slots already popped.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(ring.tryPush(round * 10 + i));
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(ring.front(), nullptr);
            EXPECT_EQ(*ring.front(), round * 10 + i);
            EXPECT_EQ(*ring.front(), round * 10 + i); // still there until popped
            ring.pop();
        }
    }
    EXPECT_EQ(ring.front(), nullptr);
}

TEST(SpscRing, tryPush_refusesWhenFull_andTakesAgainOnceOneIsPopped) {
    SpscRing<int, 4> ring;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ring.tryPush(i));
    // All four slots can hold an item at once, and the refused 99 must not turn up in the drain
    // below.
    EXPECT_FALSE(ring.tryPush(99));
    ring.pop();
    EXPECT_TRUE(ring.tryPush(4));
    for (int expected = 1; expected <= 4; ++expected) {
        ASSERT_NE(ring.front(), nullptr);
        EXPECT_EQ(*ring.front(), expected);
        ring.pop();
    }
}

} // namespace
} // namespace tavy
