#include "platform/post_queue.h"
#include "platform/show_char_queue.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <vector>

namespace tavy {
namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(PostQueue, popsInPushOrder_acrossTheEndOfTheRing) {
    PostQueue<int, 4> queue;
    int value = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(queue.tryPush(round * 10 + i));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.tryPop(value));
            EXPECT_EQ(value, round * 10 + i);
        }
    }
    EXPECT_FALSE(queue.tryPop(value));
    EXPECT_TRUE(queue.drained());
}

TEST(PostQueue, tryPush_dropsAndCounts_whenFull) {
    PostQueue<int, 4> queue;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.tryPush(i));
    EXPECT_FALSE(queue.tryPush(99));
    EXPECT_FALSE(queue.tryPush(100));
    EXPECT_EQ(queue.overflowCount(), 2u);
    int value = -1;
    ASSERT_TRUE(queue.tryPop(value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(queue.tryPush(4)); // a freed cell is usable again
    for (int expected : {1, 2, 3, 4}) {
        ASSERT_TRUE(queue.tryPop(value));
        EXPECT_EQ(value, expected);
    }
}

TEST(PostQueue, wakeFd_isReadableAfterAPush_andQuietAfterTheConsumerCleared) {
    PostQueue<int, 8> queue;
    EXPECT_FALSE(readable(queue.wakeFd()));
    queue.tryPush(1);
    EXPECT_TRUE(readable(queue.wakeFd()));
    queue.clearWakeup();
    EXPECT_FALSE(readable(queue.wakeFd()));
    EXPECT_FALSE(queue.drained()); // clearing the wake-up leaves the item
}

// A post behind one not yet taken needs no signal: the consumer pops until the queue is empty.
TEST(PostQueue, signalsOnlyAPostTheConsumerMayBeWaitingFor) {
    PostQueue<int, 8> queue;
    ASSERT_TRUE(queue.tryPush(1));
    queue.clearWakeup();
    ASSERT_TRUE(queue.tryPush(2)); // behind 1, still waiting to be taken
    EXPECT_FALSE(readable(queue.wakeFd()));
    int value = 0;
    while (queue.tryPop(value)) {
    }
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(queue.tryPush(3)); // the consumer has taken everything: it may be waiting
    EXPECT_TRUE(readable(queue.wakeFd()));
}

// With a later batch, Later items wait unsignalled for a Now item or a full batch; a Now item
// signals even behind them, where the consumer sits waiting for the first. Without a batch every
// item wakes a waiting consumer.
TEST(PostQueue, laterItemsWaitForANowItemOrAFullBatch) {
    constexpr auto L = PostWake::Later;
    constexpr auto N = PostWake::Now;
    struct Case {
        const char* name;
        std::size_t batch;
        std::vector<PostWake> pushes;
        std::vector<bool> readable_after; // the wake-up after each push
    };
    const std::vector<Case> cases = {
        {"Later items under the batch", 3, {L, L}, {false, false}},
        {"a full batch", 3, {L, L, L}, {false, false, true}},
        {"a Now item behind Later ones", 3, {L, N}, {false, true}},
        {"no batch: every item", 1, {L}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostQueue<int, 8> queue(c.batch);
        for (std::size_t i = 0; i < c.pushes.size(); ++i) {
            ASSERT_TRUE(queue.tryPush(static_cast<int>(i), c.pushes[i]));
            EXPECT_EQ(readable(queue.wakeFd()), c.readable_after[i]) << "after push " << i;
        }
        int value = -1;
        for (std::size_t i = 0; i < c.pushes.size(); ++i) {
            ASSERT_TRUE(queue.tryPop(value));
            EXPECT_EQ(value, static_cast<int>(i));
        }
    }
}

TEST(PostQueue, waitForItems_returnsAtOnce_whenAnItemIsReady_andTimesOutWhenNone) {
    PostQueue<int, 8> queue;
    EXPECT_FALSE(queue.waitForItems(0));
    queue.tryPush(7);
    queue.clearWakeup(); // even with the wake-up already taken, a ready item counts
    EXPECT_TRUE(queue.waitForItems(0));
    int value = 0;
    ASSERT_TRUE(queue.tryPop(value));
    EXPECT_FALSE(queue.waitForItems(0));
}

TEST(ShowCharQueue, keepsEveryPostWithItsTime_inPostingOrder) {
    ShowCharQueue queue;
    ShowCharSink& sink = queue;
    sink.postShowChar(69, 960 * kNsPerMs);
    sink.postShowChar(showchar::kSpace, 1200 * kNsPerMs);
    ShowCharPost post{};
    ASSERT_TRUE(queue.posts().tryPop(post));
    EXPECT_EQ(post.w, 69u);
    EXPECT_EQ(post.t, 960 * kNsPerMs);
    ASSERT_TRUE(queue.posts().tryPop(post));
    EXPECT_EQ(post.w, showchar::kSpace);
    EXPECT_EQ(post.t, 1200 * kNsPerMs);
}

TEST(ShowCharQueue, holdsTenSecondsOfOnePostPerTickAt500Cpm) {
    constexpr int kTickMs = 6000 / 500;
    constexpr int kPostsIn10s = (10'000 + kTickMs - 1) / kTickMs;
    ShowCharQueue queue;
    for (int i = 0; i < kPostsIn10s; ++i)
        queue.postShowChar('E', i * kTickMs * kNsPerMs);
    EXPECT_EQ(queue.posts().overflowCount(), 0u);
}

} // namespace
} // namespace tavy
