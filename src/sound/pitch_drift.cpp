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

PitchDrift::PitchDrift(int max_hz, int period_s, int rate_hz, std::uint32_t seed,
                       bool identical_channels)
    : m_max_hz(max_hz), m_knot_frames(0.5 * std::max(period_s, 1) * rate_hz), m_rate_hz(rate_hz),
      m_identical_channels(identical_channels), m_state(bandState(seed, kDriftStream)) {}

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

void PitchDrift::analyticPair(Network& net, const float (&x)[2], float (&in_phase)[2],
                              float (&quadrature)[2]) noexcept {
    // Each section reaches back two frames, so a frame and the next one are independent: worked
    // side by side they overlap in the processor, with the very operations of two single frames.
    float a0 = x[0], a1 = x[1];
    float b0 = x[0], b1 = x[1];
    for (int i = 0; i < kSections; ++i) {
        const float ya0 = kChainA[i] * (a0 + net.y2[i]) - net.x2[i];
        const float ya1 = kChainA[i] * (a1 + net.y1[i]) - net.x1[i];
        net.x2[i] = a0;
        net.x1[i] = a1;
        net.y2[i] = ya0;
        net.y1[i] = ya1;
        a0 = ya0;
        a1 = ya1;
        const float yb0 = kChainB[i] * (b0 + net.v2[i]) - net.u2[i];
        const float yb1 = kChainB[i] * (b1 + net.v1[i]) - net.u1[i];
        net.u2[i] = b0;
        net.u1[i] = b1;
        net.v2[i] = yb0;
        net.v1[i] = yb1;
        b0 = yb0;
        b1 = yb1;
    }
    in_phase[0] = b0;
    in_phase[1] = b1;
    quadrature[0] = net.a_delayed;
    quadrature[1] = a0;
    net.a_delayed = a1;
}

void PitchDrift::shiftRun(float* stereo, int frames, double c, double s) noexcept {
    const double rot_cos = m_rot_cos;
    const double rot_sin = m_rot_sin;
    // The chains' state in locals, where the compiler can keep it in registers.
    Network left = m_left;
    Network right = m_right;
    const auto turn = [&] {
        const double next_cos = c * rot_cos - s * rot_sin;
        s = s * rot_cos + c * rot_sin;
        c = next_cos;
    };
    int i = 0;
    for (; i + 1 < frames; i += 2) {
        float* frame = stereo + 2 * i;
        const auto c0 = static_cast<float>(c);
        const auto s0 = static_cast<float>(s);
        turn();
        const auto c1 = static_cast<float>(c);
        const auto s1 = static_cast<float>(s);
        turn();
        float in_phase[2];
        float quadrature[2];
        analyticPair(left, {frame[0], frame[2]}, in_phase, quadrature);
        frame[0] = in_phase[0] * c0 - quadrature[0] * s0;
        frame[2] = in_phase[1] * c1 - quadrature[1] * s1;
        if (m_identical_channels) {
            frame[1] = frame[0];
            frame[3] = frame[2];
        } else {
            analyticPair(right, {frame[1], frame[3]}, in_phase, quadrature);
            frame[1] = in_phase[0] * c0 - quadrature[0] * s0;
            frame[3] = in_phase[1] * c1 - quadrature[1] * s1;
        }
    }
    if (i < frames) {
        float* frame = stereo + 2 * i;
        const auto fc = static_cast<float>(c);
        const auto fs = static_cast<float>(s);
        float in_phase = 0.0f;
        float quadrature = 0.0f;
        analytic(left, frame[0], in_phase, quadrature);
        frame[0] = in_phase * fc - quadrature * fs;
        if (m_identical_channels) {
            frame[1] = frame[0];
        } else {
            analytic(right, frame[1], in_phase, quadrature);
            frame[1] = in_phase * fc - quadrature * fs;
        }
        turn();
    }
    m_left = left;
    m_right = right;
    m_cos = c;
    m_sin = s;
}

void PitchDrift::process(float* stereo, int frames) noexcept {
    int done = 0;
    while (done < frames) {
        const auto into_block = static_cast<int>(m_frame % kBlock);
        if (into_block == 0) startBlock();
        const int run = std::min(kBlock - into_block, frames - done);
        shiftRun(stereo + 2 * done, run, m_cos, m_sin);
        done += run;
        m_frame += run;
        if (m_frame % kBlock == 0) {
            m_phase += m_step * kBlock;
            m_phase -= std::floor(m_phase);
        }
    }
}

} // namespace tavy
