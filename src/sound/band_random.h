#pragma once
// The random numbers of the band conditions: xorshift32, small, fast and the same on every
// machine, so a seed gives the same noise, fading, drift and interference everywhere.

#include <cstdint>

namespace tavy {

inline std::uint32_t xorshift(std::uint32_t& state) noexcept {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A state for one of the band's generators from the practice's seed, so each has a sequence of
// its own and switching one on leaves the others' as they were. Never 0, which xorshift keeps.
inline std::uint32_t bandState(std::uint32_t seed, std::uint32_t stream) noexcept {
    std::uint32_t state = (seed ^ (stream * 0x9e3779b9u)) | 1u;
    for (int i = 0; i < 4; ++i)
        xorshift(state);
    return state;
}

// A number in [0, 1).
inline double uniform(std::uint32_t& state) noexcept {
    return static_cast<double>(xorshift(state)) / 4294967296.0;
}

} // namespace tavy
