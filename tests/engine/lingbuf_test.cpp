/*
 * Pins down the queue's contract from a single thread: how full it may get, what Get and Pending
 * answer at the edges, and what a Clear leaves usable. Zero is both Get's sign for nothing to take
 * and Put's refusal, so the entries whose arrival matters are non-zero. Order is checked by
 * putting rising numbers in and expecting the same sequence back.
 */
#include "engine/lingbuf.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

TEST(LINGBUF, Put_returnsTheNewCount_untilTwoPlacesAreLeft) {
    LINGBUF queue(256);
    for (int i = 1; i <= 254; ++i)
        ASSERT_EQ(queue.Put(static_cast<LingEntry>(i)), i);
    EXPECT_EQ(queue.Put(255), 0);
    EXPECT_EQ(queue.Get(), 1u); // one taken: one place again
    EXPECT_EQ(queue.Put(255), 254);
}

TEST(LINGBUF, Get_returnsEntriesInOrder_acrossTheWrap) {
    // With two places kept free, eight hold six entries: rounds of five fit, and fifty in total
    // must wrap.
    LINGBUF queue(8);
    LingEntry next_in = 1;
    LingEntry next_out = 1;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(queue.Put(next_in++), 0);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(queue.Get(), next_out++);
    }
    EXPECT_EQ(queue.Get(), 0u);
}

TEST(LINGBUF, Get_skipsZeroEntries_andReturnsZeroWhenOnlyZerosAreLeft) {
    LINGBUF queue(64);
    queue.Put(0);
    queue.Put(7);
    queue.Put(0);
    queue.Put(0);
    EXPECT_EQ(queue.Get(), 7u);
    EXPECT_EQ(queue.Get(), 0u);
    EXPECT_EQ(queue.Pending(), 0);
}

TEST(LINGBUF, Pending_isMinusOne_whenFewerThanSixteenPlacesAreFree) {
    LINGBUF queue(256);
    for (int i = 1; i <= 239; ++i)
        queue.Put(1);
    EXPECT_EQ(queue.Pending(), 239);
    // The 240th entry turns the count into -1, although Put still accepts up to 254.
    queue.Put(1);
    EXPECT_EQ(queue.Pending(), -1);
}

TEST(LINGBUF, Clear_dropsEverything_andTheQueueWorksOn) {
    LINGBUF queue(64);
    for (int i = 1; i <= 10; ++i)
        queue.Put(static_cast<LingEntry>(i));
    queue.Get();
    queue.Clear();
    EXPECT_EQ(queue.Pending(), 0);
    EXPECT_EQ(queue.Get(), 0u);
    queue.Put(42);
    queue.Put(43);
    EXPECT_EQ(queue.Get(), 42u);
    EXPECT_EQ(queue.Get(), 43u);
}

TEST(LINGBUF, aQueueWithoutRoom_refusesEverything) {
    LINGBUF queue(0); // as after a failed allocation
    EXPECT_EQ(queue.Capacity(), 0);
    EXPECT_EQ(queue.Put(1), 0);
    EXPECT_EQ(queue.Pending(), -1);
    EXPECT_EQ(queue.Get(), 0u);
}

} // namespace
} // namespace tavy
