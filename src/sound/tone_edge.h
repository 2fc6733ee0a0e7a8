#pragma once
// The shaped edge of a WAVE tone: a raised-cosine rise and fall, which keeps the keying sidebands
// (key clicks) close to the carrier. The edge lies inside the element, so the keyed span keeps its
// exact length; it is capped at a fifth of the dot, so a dot at high speed still reaches full
// level.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tavy {

// Gain of frame `k` (0 .. frames-1) of a rise lasting `frames` frames; a fall is the same read
// backwards. Sampled at the middle of each frame, so a rise and its fall are mirror images.
inline float edgeGain(std::uint32_t k, std::uint32_t frames) noexcept {
    const double x = (static_cast<double>(k) + 0.5) / static_cast<double>(frames);
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
}

// Frames of the edge at `rate_hz` for a setting in tenths of a ms (0 = unshaped), capped at a fifth
// of a dot of `unit_ms`.
constexpr std::uint32_t edgeFrames(int edge_tenths_ms, unsigned unit_ms, int rate_hz) {
    if (edge_tenths_ms <= 0) return 0;
    const auto wanted = static_cast<std::uint64_t>(edge_tenths_ms) * rate_hz / 10000;
    const auto cap = std::uint64_t{unit_ms} * rate_hz / 5000;
    return static_cast<std::uint32_t>(wanted < cap ? wanted : cap);
}

} // namespace tavy
