#pragma once
// `RANDPICK`: the shuffle bag of the data-file modes. It hands out every index of a count once
// before any comes again, and keeps the last index of one cycle from opening the next. Counts above
// the pool's 1024 entries are served by independent draws that avoid an immediate repeat.
//
// Thread contract: `Draw` is called by the practice thread only (as `GetRandom`); at most one
// practice runs at a time.

#include "practice/random_source.h"

#include <array>
#include <cstdint>

namespace tavy {

class RANDPICK {
public:
    static constexpr int kPoolSize = 1024;
    // Draws allowed to avoid repeating `Last`; the last of them stands whatever it is.
    static constexpr int kMaxDraws = 5;

    // Seeds `random` from the clock and starts with an empty pool.
    explicit RANDPICK(RandomSource& random);

    // Fills the pool with 0..count-1 for a new cycle; a count above the pool leaves it unfilled.
    void Refill(int count);
    // The next index in [0, count); 0 when count <= 1.
    int Draw(int count);

    int size() const { return Size; }
    int remaining() const { return Remaining; }
    int last() const { return Last; }

private:
    RandomSource& m_random;
    std::array<std::int16_t, kPoolSize> Pool{};
    int Size = 0;      // the count the pool was last filled for; 0 = not filled
    int Remaining = 0; // live indices: Pool[0 .. Remaining-1]
    int Last = -1;     // the last index returned; -1 before the first
};

// The program-wide picker, on the shared generator.
RANDPICK& programRandPick();

// The main window's `GetRandom`: `Draw` on the program-wide picker.
int GetRandom(int n);

} // namespace tavy
