#include "sound/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavy {

namespace {
// Bandwidth of the loop: narrow, as a crystal's rate hardly moves, so that a woken thread's
// jitter of a few ms moves the placement by a tenth of it; it still settles within a second.
constexpr double kLoopBandwidthHz = 0.2;
// The line is drawn from a single callback when it starts, a few ms off on a busy machine, and
// the first element comes half a second later: until then the loop is wide, so it has settled
// on the steady pace by the first element.
constexpr double kLockingBandwidthHz = 2.0;
constexpr double kLockingS = 0.4;
// Callbacks this many periods after the line, for this long on end, mean the device stalled:
// follow it afresh. One late wake-up, or one late burst of a server's requests, is not a stall.
constexpr double kRestartPeriods = 4.0;
constexpr double kStalledS = 0.1;
// A callback this many periods before the line, while it locks, means the line was drawn through
// callbacks that were not the steady pace: at stream start a sound card's driver asks for its
// whole buffer in a burst of callbacks, and only the last of them lies on the line the frames then
// keep. Following afresh from the earlier callback moves the line earlier, which only ever adds
// latency.
constexpr double kEarlyPeriods = 0.5;
// A callback can come late but never early: the device took its frames on the line, and the
// callback (or the server's message that woke it) followed after a wake-up's delay. So the line is
// the lower edge of the callbacks' times: the loop follows the earliest callback of the last fifth
// of a second (each moved along the nominal line to now), and a busy machine's wake-ups 5-20 ms
// late, which come in runs, drag neither the line nor any tone with it. A run of late callbacks
// longer than that moves the line by at most this much a callback.
constexpr double kLowerEdgeS = 0.2;
constexpr double kLateHeededNs = 1e6;
constexpr double kNsPerS = 1e9;
constexpr std::int64_t kNominalRateMilliHz = std::int64_t{kMixerRateHz} * 1000;
} // namespace

FrameClock::FrameClock(int period_frames, TimeNs latency_ns, DevicePacing pacing)
    : m_period_frames(period_frames), m_latency_ns(latency_ns), m_pacing(pacing),
      m_nominal_period_ns(period_frames * kNsPerS / kMixerRateHz) {
    const auto gains = [this](double bandwidth_hz, double& b, double& c) {
        const double omega = 2.0 * std::numbers::pi * bandwidth_hz * m_nominal_period_ns / kNsPerS;
        b = std::numbers::sqrt2 * omega;
        c = omega * omega;
    };
    gains(kLoopBandwidthHz, m_b, m_c);
    gains(kLockingBandwidthHz, m_locking_b, m_locking_c);
    m_locking_callbacks = static_cast<int>(kLockingS * kNsPerS / m_nominal_period_ns);
    m_stalled_callbacks = static_cast<int>(kStalledS * kNsPerS / m_nominal_period_ns);
    m_edge_callbacks = std::clamp(static_cast<int>(kLowerEdgeS * kNsPerS / m_nominal_period_ns), 1,
                                  kMaxEdgeCallbacks);
}

void FrameClock::restart(TimeNs now, std::int64_t first_frame) noexcept {
    m_started = true;
    m_t0 = static_cast<double>(now);
    m_period_ns = m_nominal_period_ns;
    m_t1 = m_t0 + m_period_ns;
    m_next_frame = first_frame + m_period_frames;
    m_since_restart = 0;
    m_late_callbacks = 0;
    m_edge_frame = first_frame;
    m_edge_next = 0;
    m_edge_filled = 0;
    lowerEdge(now, first_frame);
}

double FrameClock::lowerEdge(TimeNs now, std::int64_t first_frame) noexcept {
    // Each callback's time less the nominal time of the frames since the restart: on the nominal
    // line these are all equal, and a card a few ppm off moves them by microseconds in the window.
    const double frame_ns = m_nominal_period_ns / m_period_frames;
    const double along = static_cast<double>(first_frame - m_edge_frame) * frame_ns;
    m_edge[static_cast<std::size_t>(m_edge_next)] = static_cast<double>(now) - along;
    m_edge_next = (m_edge_next + 1) % m_edge_callbacks;
    m_edge_filled = std::min(m_edge_filled + 1, m_edge_callbacks);
    return *std::min_element(m_edge.begin(), m_edge.begin() + m_edge_filled) + along;
}

FrameMap FrameClock::onCallback(TimeNs now, std::int64_t first_frame) noexcept {
    if (m_pacing == DevicePacing::Callbacks)
        return FrameMap{now - m_latency_ns, first_frame, kNominalRateMilliHz};

    const double error = static_cast<double>(now) - m_t1;
    const bool locking = m_since_restart < m_locking_callbacks;
    m_late_callbacks = error > kRestartPeriods * m_period_ns ? m_late_callbacks + 1 : 0;
    if (!m_started || first_frame != m_next_frame || m_late_callbacks > m_stalled_callbacks ||
        (locking && error < -kEarlyPeriods * m_period_ns)) {
        restart(now, first_frame);
    } else {
        if (locking) ++m_since_restart;
        const double heeded = std::min(lowerEdge(now, first_frame) - m_t1, kLateHeededNs);
        m_t0 = m_t1;
        m_t1 += (locking ? m_locking_b : m_b) * heeded + m_period_ns;
        m_period_ns += (locking ? m_locking_c : m_c) * heeded;
        m_next_frame = first_frame + m_period_frames;
    }
    const auto rate_mhz = std::llround(m_period_frames * kNsPerS * 1000.0 / (m_t1 - m_t0));
    // Frame first_frame sounds at m_t0 + latency: that is where a command of time m_t0 goes.
    return FrameMap{static_cast<TimeNs>(std::llround(m_t0)) - m_latency_ns, first_frame, rate_mhz};
}

} // namespace tavy
