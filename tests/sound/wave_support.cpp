/*
 * Turns a mixer's float output into 8-bit levels, and splits such levels into runs of sound. Both
 * sides share the centre 128: a sample that rounds to it counts as silence.
 */
#include "sound/wave_support.h"

#include <algorithm>
#include <cmath>

namespace tavy {

std::vector<std::uint8_t> renderLevels(Mixer& mixer, int frames, int chunk) {
    std::vector<float> stereo(2 * static_cast<std::size_t>(chunk));
    std::vector<std::uint8_t> levels;
    levels.reserve(static_cast<std::size_t>(frames));
    for (int done = 0; done < frames; done += chunk) {
        const int n = std::min(chunk, frames - done);
        mixer.render(stereo.data(), n, FrameMap{});
        for (int i = 0; i < n; ++i) {
            // A sample of 1.0 gives 128, which the clamp holds at 127, so the stored level stops
            // at 255 instead of wrapping to 0.
            const long level = std::clamp(std::lround(stereo[2 * i] * 128.0f), -128L, 127L);
            levels.push_back(static_cast<std::uint8_t>(level + 128));
        }
    }
    return levels;
}

std::vector<ToneRun> findTones(const std::vector<std::uint8_t>& levels) {
    std::vector<ToneRun> runs;
    const auto n = static_cast<std::int64_t>(levels.size());
    for (std::int64_t i = 0; i < n;) {
        if (levels[static_cast<std::size_t>(i)] == 128) {
            ++i;
            continue;
        }
        const std::int64_t begin = i;
        while (i < n && levels[static_cast<std::size_t>(i)] != 128)
            ++i;
        // Here i is one past the run's last frame, or n if the levels end while it still sounds.
        runs.push_back({begin, i});
    }
    return runs;
}

} // namespace tavy
