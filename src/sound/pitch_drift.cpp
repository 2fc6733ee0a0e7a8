#include "sound/pitch_drift.h"

#include "sound/band_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavy {
namespace {

// Two chains whose phases differ by 90 degrees within a fraction of a degree from 0.2% to 99.8%
// of the Nyquist frequency (Olli Niemitalo's design): chain a, delayed by one frame, lags chain b.
constexpr std::array<float, 4> kChainA = {
    0.6923878f * 0.6923878f, 0.9360654322959f * 0.9360654322959f,
    0.9882295226860f * 0.9882295226860f, 0.9987488452737f * 0.9987488452737f};
constexpr std::array<float, 4> kChainB = {
    0.4021921162426f * 0.4021921162426f, 0.8561710882420f * 0.8561710882420f,
    0.9722909545651f * 0.9722909545651f, 0.9952884791278f * 0.9952884791278f};

// The drift's frequency is held for a block and its phase carried exactly from one to the next.
// Blocks lie on whole multiples of kBlock frames, so the shift does not depend on how the output
// is cut into render periods.
constexpr int kBlock = 64;

constexpr std::uint32_t kDriftStream = 2;

} // namespace

PitchDrift::PitchDrift(int max_hz, int period_s, int rate_hz, std::uint32_t seed)
    : m_max_hz(max_hz), m_knot_frames(0.5 * std::max(period_s, 1) * rate_hz), m_rate_hz(rate_hz),
      m_state(bandState(seed, kDriftStream)) {}

double PitchDrift::offsetHzAt(std::int64_t frame) noexcept {
    const double knots = static_cast<double>(frame) / m_knot_frames;
    const auto knot = static_cast<std::int64_t>(knots);
    while (m_knot < knot) {
        // The first knot draws both ends; later ones move on by one.
        m_from = m_knot < 0 ? m_max_hz * (2.0 * uniform(m_state) - 1.0) : m_to;
        m_to = m_max_hz * (2.0 * uniform(m_state) - 1.0);
        ++m_knot;
    }
    const double glide =
        0.5 - 0.5 * std::cos(std::numbers::pi * (knots - static_cast<double>(knot)));
    return m_from + (m_to - m_from) * glide;
}

void PitchDrift::startBlock() noexcept {
    m_step = offsetHzAt(m_frame) / m_rate_hz;
    const double angle = 2.0 * std::numbers::pi * m_phase;
    m_cos = std::cos(angle);
    m_sin = std::sin(angle);
    m_rot_cos = std::cos(2.0 * std::numbers::pi * m_step);
    m_rot_sin = std::sin(2.0 * std::numbers::pi * m_step);
}

void PitchDrift::analytic(Network& net, float x, float& in_phase, float& quadrature) noexcept {
    float a = x;
    float b = x;
    for (int i = 0; i < kSections; ++i) {
        const float ya = kChainA[i] * (a + net.y2[i]) - net.x2[i];
        net.x2[i] = net.x1[i];
        net.x1[i] = a;
        net.y2[i] = net.y1[i];
        net.y1[i] = ya;
        a = ya;
        const float yb = kChainB[i] * (b + net.v2[i]) - net.u2[i];
        net.u2[i] = net.u1[i];
        net.u1[i] = b;
        net.v2[i] = net.v1[i];
        net.v1[i] = yb;
        b = yb;
    }
    in_phase = b;
    quadrature = net.a_delayed;
    net.a_delayed = a;
}

void PitchDrift::process(float* stereo, int frames) noexcept {
    for (int i = 0; i < frames; ++i) {
        if (m_frame % kBlock == 0) startBlock();
        const auto c = static_cast<float>(m_cos);
        const auto s = static_cast<float>(m_sin);
        float* frame = stereo + 2 * i;
        float in_phase = 0.0f;
        float quadrature = 0.0f;
        analytic(m_left, frame[0], in_phase, quadrature);
        frame[0] = in_phase * c - quadrature * s;
        analytic(m_right, frame[1], in_phase, quadrature);
        frame[1] = in_phase * c - quadrature * s;
        // On by one frame's turn.
        const double next_cos = m_cos * m_rot_cos - m_sin * m_rot_sin;
        m_sin = m_sin * m_rot_cos + m_cos * m_rot_sin;
        m_cos = next_cos;
        ++m_frame;
        if (m_frame % kBlock == 0) {
            m_phase += m_step * kBlock;
            m_phase -= std::floor(m_phase);
        }
    }
}

} // namespace tavy
