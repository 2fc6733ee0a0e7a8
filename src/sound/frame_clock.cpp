#include "sound/frame_clock.h"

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
// A callback this many periods after the line means the device stalled: follow it afresh.
constexpr double kRestartPeriods = 4.0;
// A callback this many periods before the line means the line was drawn through callbacks that
// were not the steady pace: at stream start a sound server asks for its whole buffer in a burst of
// callbacks, and only the last of them lies on the line the frames then keep. Following afresh
// from the earlier callback moves the line earlier, which only ever adds latency.
constexpr double kEarlyPeriods = 0.5;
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
}

void FrameClock::restart(TimeNs now, std::int64_t first_frame) noexcept {
    m_started = true;
    m_t0 = static_cast<double>(now);
    m_period_ns = m_nominal_period_ns;
    m_t1 = m_t0 + m_period_ns;
    m_next_frame = first_frame + m_period_frames;
    m_since_restart = 0;
}

FrameMap FrameClock::onCallback(TimeNs now, std::int64_t first_frame) noexcept {
    if (m_pacing == DevicePacing::Callbacks)
        return FrameMap{now - m_latency_ns, first_frame, kNominalRateMilliHz};

    const double error = static_cast<double>(now) - m_t1;
    if (!m_started || first_frame != m_next_frame || error > kRestartPeriods * m_period_ns ||
        error < -kEarlyPeriods * m_period_ns) {
        restart(now, first_frame);
    } else {
        const bool locking = ++m_since_restart < m_locking_callbacks;
        m_t0 = m_t1;
        m_t1 += (locking ? m_locking_b : m_b) * error + m_period_ns;
        m_period_ns += (locking ? m_locking_c : m_c) * error;
        m_next_frame = first_frame + m_period_frames;
    }
    const auto rate_mhz = std::llround(m_period_frames * kNsPerS * 1000.0 / (m_t1 - m_t0));
    // Frame first_frame sounds at m_t0 + latency: that is where a command of time m_t0 goes.
    return FrameMap{static_cast<TimeNs>(std::llround(m_t0)) - m_latency_ns, first_frame, rate_mhz};
}

} // namespace tavy
