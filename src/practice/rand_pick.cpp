/*
 * Hands out random indices without early repeats from a pool that shrinks as it is drawn. Draw
 * refills the pool when the count changes or one index is left, and remembers its result for the
 * next call.
 */
#include "practice/rand_pick.h"

namespace tavy {

RANDPICK::RANDPICK(RandomSource& random) : m_random(random) {
    m_random.SeedFromClock();
    for (int i = 0; i < kPoolSize; ++i)
        Pool[i] = static_cast<std::int16_t>(i);
}

void RANDPICK::Refill(int count) {
    if (count > kPoolSize) {
        Size = 0;
    } else {
        for (int i = 0; i < count; ++i)
            Pool[i] = static_cast<std::int16_t>(i);
        Size = count;
    }
    Remaining = Size;
}

int RANDPICK::Draw(int count) {
    if (count <= 1) return 0;
    int r = 0;
    if (count > kPoolSize) {
        r = m_random.RandomBelow(count);
        // Five draws at most: with count 2, a new cycle still repeats `Last` with chance (1/2)^5 =
        // 1/32.
        for (int draws = 1; r == Last && draws < kMaxDraws; ++draws)
            r = m_random.RandomBelow(count);
    } else {
        if (count != Size) Refill(count);
        if (Remaining < 2) {
            r = Pool[0];
            Refill(count);
        } else {
            int i = m_random.RandomBelow(Remaining);
            r = Pool[i];
            for (int draws = 1; r == Last && draws < kMaxDraws; ++draws) {
                i = m_random.RandomBelow(Remaining);
                r = Pool[i];
            }
            // The last live index fills the hole: from 0,1,2 a draw at i = 0 leaves 2,1.
            Pool[i] = Pool[Remaining - 1];
            --Remaining;
        }
    }
    Last = r;
    return r;
}

RANDPICK& programRandPick() {
    static RANDPICK pick(sharedRandom());
    return pick;
}

int GetRandom(int n) {
    return programRandPick().Draw(n);
}

} // namespace tavy
