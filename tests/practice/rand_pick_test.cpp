/*
 * Checks random picking without repeats: Draw hands out each index below a count once per cycle,
 * then refills its pool and tries not to start with the index drawn last. Counts above the pool's
 * limit of 1024 are served by independent draws instead. The picker takes its numbers from a
 * RandomSource that it does not own, and the last tests check that source alone. Fixed seeds make
 * the statistical limits give the same result on every run.
 */
#include "practice/rand_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace tavy {
namespace {

class RandPickTest : public testing::Test {
protected:
    // Set before any picker is built, because a RANDPICK seeds the source when it is constructed.
    RandPickTest() { random.setFixedSeed(20260215); }
    RandomSource random;
};

TEST_F(RandPickTest, Draw_ofZeroOrOne_isZero_andLeavesLastUnchanged) {
    RANDPICK pick(random);
    EXPECT_EQ(pick.Draw(1), 0);
    EXPECT_EQ(pick.Draw(0), 0);
    EXPECT_EQ(pick.Draw(-3), 0);
    // -1 means that nothing has been drawn yet; the three calls above had no choice to make and do
    // not count as draws.
    EXPECT_EQ(pick.last(), -1);
    const int r = pick.Draw(4);
    EXPECT_EQ(pick.Draw(1), 0);
    EXPECT_EQ(pick.last(), r);
}

TEST_F(RandPickTest, everyCycle_deliversEachIndexOnce) {
    RANDPICK pick(random);
    // One picker serves all counts, so each change of count must also start a new pool. 1024 is
    // the largest count that still has one.
    for (int count : {2, 5, 7, 1024}) {
        for (int cycle = 0; cycle < 3; ++cycle) {
            std::vector<int> drawn;
            for (int k = 0; k < count; ++k)
                drawn.push_back(pick.Draw(count));
            // Once sorted, the draws equal 0 to count - 1 only if each index came exactly once.
            std::sort(drawn.begin(), drawn.end());
            std::vector<int> all(static_cast<std::size_t>(count));
            for (int k = 0; k < count; ++k)
                all[static_cast<std::size_t>(k)] = k;
            EXPECT_EQ(drawn, all) << "count " << count << " cycle " << cycle;
        }
    }
}

TEST_F(RandPickTest, theFirstDrawOfACycle_avoidsTheLastOfThePrevious_overManySeeds) {
    // The retry gives up after five draws, so an immediate repeat across a refill is possible but
    // rare: over many cycles of five it happens about (1/5)^5 of the time.
    RANDPICK pick(random);
    int repeats = 0;
    int previous = -1;
    for (int n = 0; n < 5 * 2000; ++n) {
        const int r = pick.Draw(5);
        // Every fifth draw starts a new cycle, and only there can the previous index come again.
        // About 2000 cycles at 1/3125 each give fewer than one repeat on average, so the limit of
        // 10 leaves wide room.
        if (n % 5 == 0 && r == previous) ++repeats;
        previous = r;
    }
    EXPECT_LT(repeats, 10);
}

TEST_F(RandPickTest, Draw_ofTwo_alternates) {
    RANDPICK pick(random);
    int previous = pick.Draw(2);
    int repeats = 0;
    for (int n = 0; n < 200; ++n) {
        const int r = pick.Draw(2);
        if (r == previous) ++repeats;
        previous = r;
    }
    // Only the first draw of a cycle may repeat, and only after five draws all hit `Last`
    // ((1/2)^5 of the cycles).
    EXPECT_LT(repeats, 15);
}

TEST_F(RandPickTest, alternatingCounts_refillThePoolOnEveryCall) {
    RANDPICK pick(random);
    for (int n = 0; n < 10; ++n) {
        // The count differs from the pool's size on each call, so every draw refills first and
        // then takes one: 2 are left of 3, or 3 of 4.
        const int count = n % 2 == 0 ? 3 : 4;
        const int r = pick.Draw(count);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, count);
        EXPECT_EQ(pick.size(), count);
        EXPECT_EQ(pick.remaining(), count - 1);
    }
}

TEST_F(RandPickTest, countAbovePool_isServedByIndependentDrawsWithoutImmediateRepeat) {
    RANDPICK pick(random);
    std::set<int> seen;
    int previous = -1;
    for (int n = 0; n < 5000; ++n) {
        const int r = pick.Draw(2000);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 2000);
        // Holds without exception here, unlike the pooled draws, where a repeat across a refill is
        // rare but possible.
        EXPECT_NE(r, previous);
        previous = r;
        seen.insert(r);
    }
    EXPECT_EQ(pick.size(), 0);
    EXPECT_EQ(pick.remaining(), 0);
    // 5000 independent draws from 2000 values reach about 1836 different ones on average.
    EXPECT_GT(seen.size(), 1500u); // independent draws, not a cycle: some repeat, most appear
}

TEST_F(RandPickTest, Refill_aboveThePool_leavesItUnfilled) {
    RANDPICK pick(random);
    pick.Refill(10);
    EXPECT_EQ(pick.size(), 10);
    EXPECT_EQ(pick.remaining(), 10);
    // One above the limit also discards the earlier pool of 10, so no stale indexes remain to be
    // drawn.
    pick.Refill(1025);
    EXPECT_EQ(pick.size(), 0);
    EXPECT_EQ(pick.remaining(), 0);
    pick.Refill(1024);
    EXPECT_EQ(pick.size(), 1024);
}

TEST_F(RandPickTest, aFixedSeed_repeatsTheSequence) {
    RANDPICK first(random);
    std::vector<int> a;
    // 30 draws of 7 are four full cycles and two more, so the refills have to repeat as well.
    for (int n = 0; n < 30; ++n)
        a.push_back(first.Draw(7));
    RANDPICK second(random); // seeds again with the same fixed seed
    std::vector<int> b;
    for (int n = 0; n < 30; ++n)
        b.push_back(second.Draw(7));
    EXPECT_EQ(a, b);
}

TEST(RandomBelow, staysInRange_andIsZeroForNoRange) {
    RandomSource random;
    random.setFixedSeed(7);
    // With a fixed seed set, this call starts the sequence from that seed and not from the clock.
    random.SeedFromClock();
    EXPECT_EQ(random.RandomBelow(0), 0);
    EXPECT_EQ(random.RandomBelow(-5), 0);
    std::vector<int> histogram(6);
    for (int n = 0; n < 6000; ++n) {
        const int r = random.RandomBelow(6);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 6);
        ++histogram[static_cast<std::size_t>(r)];
    }
    for (int count : histogram)
        EXPECT_GT(count, 800); // every value comes up
    // The largest 32-bit int as the range: an overflow while scaling could show as a negative
    // result.
    EXPECT_GE(random.RandomBelow(2147483647), 0);
}

TEST(RandomBelow, theSameSeed_givesTheSameSequence) {
    RandomSource a;
    RandomSource b;
    a.setFixedSeed(99);
    b.setFixedSeed(99);
    a.SeedFromClock();
    b.SeedFromClock();
    // The two sources are drawn from in turn, so state shared between them would make the
    // sequences differ.
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(a.RandomBelow(1000), b.RandomBelow(1000));
}

} // namespace
} // namespace tavy
