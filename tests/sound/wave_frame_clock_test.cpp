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

// A card 50 ppm fast whose callbacks come up to 2 ms late, in a fixed pseudo-random pattern.
class SteadyCard {
public:
    static constexpr double kPeriodNs = kPeriod * 1e9 / 22050 / (1 + 50e-6);
    static constexpr TimeNs kStartNs = 123 * kNsPerMs;
    // When the card takes frame f.
    static double takesFrameAtNs(std::int64_t frame) {
        return static_cast<double>(kStartNs) + static_cast<double>(frame) * kPeriodNs / kPeriod;
    }
    TimeNs callbackNs(std::int64_t k) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto late_ns = static_cast<TimeNs>((m_state >> 33) % (2 * kNsPerMs));
        return static_cast<TimeNs>(takesFrameAtNs(k * kPeriod)) + late_ns;
    }

private:
    std::uint64_t m_state = 42;
};

// The callbacks' average lateness (1 ms here) is a constant part of the latency; what must not
// vary is where a command lands against the card's own timeline.
TEST(FrameClockTest, aCardWithItsOwnClock_isFollowedThroughTheCallbacksJitter) {
    FrameClock clock(kPeriod, kLatency, DevicePacing::OwnClock);
    SteadyCard card;
    const int settle = 22050 * 3 / kPeriod; // three seconds
    std::int64_t lowest = INT64_MAX;
    std::int64_t highest = INT64_MIN;
    for (std::int64_t k = 0; k < settle + 2000; ++k) {
        const std::int64_t first = k * kPeriod;
        const FrameMap map = clock.onCallback(card.callbackNs(k), first);
        if (k < settle) continue;
        // A command at the time the card takes this frame, less the latency.
        const auto t = static_cast<TimeNs>(SteadyCard::takesFrameAtNs(first)) - kLatency;
        lowest = std::min(lowest, map.frameAt(t) - first);
        highest = std::max(highest, map.frameAt(t) - first);
    }
    EXPECT_LE(highest - lowest, 11);             // 0.5 ms from first to last: each within 0.25 ms
    EXPECT_NEAR((highest + lowest) / 2, -22, 3); // the average lateness: 1 ms
}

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
        const auto t = static_cast<TimeNs>(SteadyCard::takesFrameAtNs(first)) - kLatency;
        // The settled placement is the callbacks' average lateness (1 ms, 22 frames) early.
        EXPECT_NEAR(map.frameAt(t) - first, -22, 11) << "callback " << k;
    }
}

TEST(FrameClockTest, aCardThatStalled_isFollowedAfreshFromItsNextCallback) {
    FrameClock clock(kPeriod, kLatency, DevicePacing::OwnClock);
    SteadyCard card;
    for (std::int64_t k = 0; k < 500; ++k)
        clock.onCallback(card.callbackNs(k), k * kPeriod);
    const TimeNs resumed = card.callbackNs(500) + 1'000 * kNsPerMs;
    const FrameMap map = clock.onCallback(resumed, 500 * kPeriod);
    EXPECT_EQ(map.frameAt(resumed - kLatency), 500 * kPeriod);
}

} // namespace
} // namespace tavy
