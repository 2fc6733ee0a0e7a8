#pragma once
// The one pseudo-random generator of the program, shared by the random code groups (group sizes and
// characters) and the shuffle picker of the data-file modes.
//
// The generator is std::mt19937 (32-bit Mersenne Twister): its outputs shifted right by one give
// the 31-bit values that `RandomBelow` reduces. Seeded from the calendar clock in whole seconds, so
// two practices started within the same second draw the same sequence; a fixed seed (tavy-cli
// --seed) makes every practice reproducible.
//
// Thread contract: used by the practice thread only, apart from the seeding at program start; at
// most one practice runs at a time, so it takes no lock.

#include <cstdint>
#include <optional>
#include <random>

namespace tavy {

class RandomSource {
public:
    // Seeds from the clock, or with the fixed seed when one is set.
    void SeedFromClock();

    // With a seed, every later `SeedFromClock` seeds with it instead of the clock; std::nullopt
    // returns to the clock.
    void setFixedSeed(std::optional<std::uint32_t> seed) { m_fixed_seed = seed; }

    // 0 when n <= 0; otherwise a 31-bit value reduced modulo n, so 0 <= result < n.
    int RandomBelow(int n);

private:
    std::mt19937 m_generator;
    std::optional<std::uint32_t> m_fixed_seed;
};

// The program-wide generator.
RandomSource& sharedRandom();

} // namespace tavy
