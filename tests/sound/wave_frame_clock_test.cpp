// FrameClock: a command at clock time t sounds at t + latency on the device's own timeline.

#include "sound/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tavy {
namespace {

constexpr int kPeriod = 256;
constexpr TimeNs kLatency = 18 * kNsPerMs;

TEST(FrameClockTest, aDevicePacedByCallbacks_takesEachCallbacksTimeForItsFirstFrame) {
    FrameClock clock(kPeriod, kLatency, DevicePacing::Callbacks);
    for (const TimeNs now : {TimeNs{1'000 * kNsPerMs}, TimeNs{1'013 * kNsPerMs}}) {
        const std::int64_t first = now == 1'000 * kNsPerMs ? 5'000 : 5'256;
        const FrameMap map = clock.onCallback(now, first);
        EXPECT_EQ(map.frameAt(now - kLatency), first);
        EXPECT_EQ(map.frameAt(now - kLatency + kNsPerMs), first + 22);
        EXPECT_EQ(map.frameAt(now), first + 396); // 18 ms later: 396.9 frames
    }
}

// A card 50 ppm fast whose callbacks come up to `jitter` late, in a fixed pseudo-random pattern;
// one in `late_every` (0: none) comes a further `late` behind, as a busy machine wakes them.
class SteadyCard {
public:
    static constexpr double kPeriodNs = kPeriod * 1e9 / 22050 / (1 + 50e-6);
    static constexpr TimeNs kStartNs = 123 * kNsPerMs;
    explicit SteadyCard(TimeNs jitter = 2 * kNsPerMs, int late_every = 0, TimeNs late = 0)
        : m_jitter(jitter), m_late_every(late_every), m_late(late) {}
    // When the card takes frame f.
    static double takesFrameAtNs(std::int64_t frame) {
        return static_cast<double>(kStartNs) + static_cast<double>(frame) * kPeriodNs / kPeriod;
    }
    TimeNs callbackNs(std::int64_t k) {
        TimeNs late_ns = static_cast<TimeNs>(next() % static_cast<std::uint64_t>(m_jitter));
        if (m_late_every > 0 && next() % static_cast<std::uint64_t>(m_late_every) == 0)
            late_ns += m_late;
        return static_cast<TimeNs>(takesFrameAtNs(k * kPeriod)) + late_ns;
    }

private:
    std::uint64_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state >> 33;
    }
    TimeNs m_jitter;
    int m_late_every;
    TimeNs m_late;
    std::uint64_t m_state = 42;
};

// Where a command at the time the card takes frame `first` (less the latency) lands, against
// `first`.
std::int64_t placement(const FrameMap& map, std::int64_t first) {
    const auto t = static_cast<TimeNs>(SteadyCard::takesFrameAtNs(first)) - kLatency;
    return map.frameAt(t) - first;
}

// Where a command lands against the card's own timeline must not vary, however late the busy
// machine wakes the callbacks; the line keeps to their lower edge, so the lateness they share is
// a small constant part of the latency and a late one moves nothing.
struct LateCallbacks {
    const char* name;
    TimeNs jitter;
    int late_every;
    TimeNs late;
};

class FrameClockLateCallbacksTest : public testing::TestWithParam<LateCallbacks> {};

TEST_P(FrameClockLateCallbacksTest, aCardWithItsOwnClock_isFollowedOnTheCallbacksLowerEdge) {
    const LateCallbacks& pattern = GetParam();
    FrameClock clock(kPeriod, kLatency, DevicePacing::OwnClock);
    SteadyCard card(pattern.jitter, pattern.late_every, pattern.late);
    const int settle = 22050 / 2 / kPeriod; // the half second before a practice's first element
    std::int64_t lowest = INT64_MAX;
    std::int64_t highest = INT64_MIN;
    for (std::int64_t k = 0; k < settle + 10'000; ++k) {
        const std::int64_t first = k * kPeriod;
        const FrameMap map = clock.onCallback(card.callbackNs(k), first);
        if (k < settle) continue;
        lowest = std::min(lowest, placement(map, first));
        highest = std::max(highest, placement(map, first));
    }
    EXPECT_LE(highest - lowest, 11); // 0.5 ms from first to last: each within 0.25 ms
    // Placed at most the callbacks' usual jitter early, and never late.
    EXPECT_LE(highest, 2);
    EXPECT_GE(lowest, -pattern.jitter * 22050 / (1000 * kNsPerMs) - 2);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FrameClockLateCallbacksTest,
    testing::Values(LateCallbacks{"jitterOf2ms", 2 * kNsPerMs, 0, 0},
                    LateCallbacks{"aFifthOf8msLate", kNsPerMs / 2, 5, 8 * kNsPerMs},
                    LateCallbacks{"aThirdOf20msLate", kNsPerMs / 2, 3, 20 * kNsPerMs},
                    LateCallbacks{"oneIn50Of45msLate", kNsPerMs / 2, 50, 45 * kNsPerMs}),
    [](const testing::TestParamInfo<LateCallbacks>& param) { return param.param.name; });

// The line starts from one callback (the last of a server's start-up burst), which on a busy
// machine may come a few ms late; the practice's first element comes half a second later, and by
// then a command must land where the settled line puts it.
TEST(FrameClockTest, aLineStartedFromALateCallback_hasSettledByTheFirstElement) {
    FrameClock clock(kPeriod, kLatency, DevicePacing::OwnClock);
    SteadyCard card;
    clock.onCallback(card.callbackNs(0) + 4 * kNsPerMs, 0);
    const int lead_in = 22050 / 2 / kPeriod;
    for (std::int64_t k = 1; k < lead_in; ++k)
        clock.onCallback(card.callbackNs(k), k * kPeriod);
    for (std::int64_t k = lead_in; k < lead_in + 200; ++k) {
        const std::int64_t first = k * kPeriod;
        const FrameMap map = clock.onCallback(card.callbackNs(k), first);
        // The settled placement is within the callbacks' jitter (2 ms, 44 frames) early.
        EXPECT_LE(placement(map, first), 2) << "callback " << k;
        EXPECT_GE(placement(map, first), -46) << "callback " << k;
    }
}

// A card that stalled for a second takes its frames a second later from then on: once its
// callbacks have kept that far behind the line for a tenth of a second, the line follows afresh.
TEST(FrameClockTest, aCardThatStalled_isFollowedAfreshOnceItKeepsBehind) {
    FrameClock clock(kPeriod, kLatency, DevicePacing::OwnClock);
    SteadyCard card(kNsPerMs / 2);
    for (std::int64_t k = 0; k < 500; ++k)
        clock.onCallback(card.callbackNs(k), k * kPeriod);
    constexpr TimeNs kStall = 1'000 * kNsPerMs;
    const auto stalled = [](std::int64_t k) {
        return static_cast<TimeNs>(SteadyCard::takesFrameAtNs(k * kPeriod)) + kStall;
    };
    std::int64_t k = 500;
    for (; k < 500 + 20; ++k)
        clock.onCallback(stalled(k), k * kPeriod);
    const FrameMap map = clock.onCallback(stalled(k), k * kPeriod);
    EXPECT_NEAR(map.frameAt(stalled(k) - kLatency), k * kPeriod, 2);
}

} // namespace
} // namespace tavy
