/*
 * Holds the generator state behind the shared random draws: seeding restarts the sequence, and
 * each draw with a positive bound advances it by one output.
 */
#include "practice/random_source.h"

#include <ctime>

namespace tavy {

void RandomSource::SeedFromClock() {
    const auto seed = m_fixed_seed ? *m_fixed_seed : static_cast<std::uint32_t>(std::time(nullptr));
    m_generator.seed(seed);
}

int RandomSource::RandomBelow(int n) {
    if (n <= 0) return 0;
    const std::uint32_t value31 = m_generator() >> 1;
    return static_cast<int>(value31 % static_cast<std::uint32_t>(n));
}

RandomSource& sharedRandom() {
    static RandomSource source;
    return source;
}

} // namespace tavy
