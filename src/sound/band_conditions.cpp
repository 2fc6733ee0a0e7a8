#include "sound/band_conditions.h"

#include "sound/band_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavy {
namespace {

constexpr double kPassbandHz = 500.0;
// The fading gain is computed once per block and followed linearly inside it: the slowest QSB
// changes by far less than a step of the 8-bit output within a block.
constexpr int kFadeBlock = 64;
// The signal-to-noise ratio of a band without noise.
constexpr int kNoNoise = 1000;

} // namespace

BandParams bandParams(const ToneParams& params, int tone_hz) {
    return {.noise_mode = params.NoiseMode,
            .snr_db = params.NoiseSnr,
            .qsb_depth_db = params.QsbDepth,
            .qsb_period_s = params.QsbPeriod,
            .qrm_level_db = params.QrmLevel,
            .qrm_offset_hz = params.QrmOffset,
            .qrm_speed_cpm = params.QrmSpeed,
            .drift_hz = params.DriftHz,
            .drift_period_s = params.DriftPeriod,
            .tone_hz = tone_hz,
            .seed = params.BandSeed};
}

BandConditions::BandConditions(const BandParams& params, int rate_hz, float tone_amplitude,
                               BandSignal signal)
    : m_signal(signal), m_state(params.seed != 0 ? params.seed : 0x9e3779b9u),
      m_band_limited(params.noise_mode == 2),
      m_snr_db(params.noise_mode != 0 ? params.snr_db : kNoNoise),
      m_qrm_level_db(params.qrm_level_db), m_fade_depth_db(params.qsb_depth_db),
      m_fade_period_frames(static_cast<double>(params.qsb_period_s) * rate_hz) {
    setToneAmplitude(tone_amplitude);
    if (params.qrm_level_db != 0)
        m_qrm = std::make_unique<QrmStation>(params.tone_hz + params.qrm_offset_hz,
                                             params.qrm_speed_cpm, rate_hz, params.seed);
    if (params.drift_hz != 0)
        m_drift = std::make_unique<PitchDrift>(params.drift_hz, params.drift_period_s, rate_hz,
                                               params.seed, signal == BandSignal::Slots);
    if (m_band_limited) {
        // The band-pass biquad of the audio EQ cookbook, 0 dB at its centre; three in a row
        // narrow the passband by sqrt(2^(1/3) - 1), so each is that much wider.
        const double w0 = 2.0 * std::numbers::pi * params.tone_hz / rate_hz;
        const double q = params.tone_hz * std::sqrt(std::cbrt(2.0) - 1.0) / kPassbandHz;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        m_b0 = static_cast<float>(alpha / a0);
        m_b2 = static_cast<float>(-alpha / a0);
        m_a1 = static_cast<float>(-2.0 * std::cos(w0) / a0);
        m_a2 = static_cast<float>((1.0 - alpha) / a0);
        // The cascade's power gain on white noise, from its impulse response, so the filtered
        // noise keeps the ratio asked for.
        double sum = 0;
        for (int n = 0; n < rate_hz; ++n) {
            const float y = filtered(n == 0 ? 1.0f : 0.0f);
            sum += static_cast<double>(y) * y;
        }
        for (Section& section : m_sections)
            section = {};
        m_white_scale = static_cast<float>(1.0 / std::sqrt(sum));
    }
    // The fade starts at a point of its cycle the seed chooses.
    m_fade_phase = static_cast<double>(xorshift(m_state) % 1000) / 1000.0;
}

BandConditions::~BandConditions() = default;

void BandConditions::setToneAmplitude(float tone_amplitude) noexcept {
    // The keyed tone's power is half its squared peak; the noise's is lower by the ratio.
    const double signal_power = 0.5 * tone_amplitude * tone_amplitude;
    if (m_snr_db != kNoNoise)
        m_noise_rms = static_cast<float>(std::sqrt(signal_power / std::pow(10.0, m_snr_db / 10.0)));
    m_qrm_amplitude = static_cast<float>(tone_amplitude * std::pow(10.0, -m_qrm_level_db / 20.0));
}

float BandConditions::nextWhite() noexcept {
    // The two halves of one draw, each uniform in [-1, 1) (variance 1/3), sum to a triangle;
    // scaled by sqrt(3/2) to unit variance. The ear hears no difference from normal noise, and
    // the passband's sections make band-limited noise normal anyway.
    constexpr float kScale = 1.2247449f / 32768.0f;
    const std::uint32_t draw = xorshift(m_state);
    const auto high = static_cast<std::int16_t>(draw >> 16);
    const auto low = static_cast<std::int16_t>(draw & 0xFFFF);
    return (static_cast<float>(high) + static_cast<float>(low)) * kScale;
}

float BandConditions::filtered(float x) noexcept {
    for (Section& s : m_sections) {
        const float y = m_b0 * x + m_b2 * s.x2 - m_a1 * s.y1 - m_a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}

float BandConditions::nextNoise() noexcept {
    const float white = nextWhite();
    if (!m_band_limited) return white;
    return filtered(white * m_white_scale);
}

float BandConditions::fadeGainAt(std::int64_t frame) const noexcept {
    if (m_fade_depth_db <= 0) return 1.0f;
    const double cycle = static_cast<double>(frame) / m_fade_period_frames + m_fade_phase;
    const double depth = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * cycle);
    return static_cast<float>(std::pow(10.0, -m_fade_depth_db * depth / 20.0));
}

void BandConditions::process(float* stereo, int frames, float gain) noexcept {
    if (m_drift) m_drift->process(stereo, frames);
    const float noise_level = m_noise_rms * gain;
    int done = 0;
    while (done < frames) {
        // Blocks lie on whole multiples of kFadeBlock frames, so the fade does not depend on how
        // the output is cut into render periods.
        const auto into_block = static_cast<int>(m_frame % kFadeBlock);
        const int block = std::min(kFadeBlock - into_block, frames - done);
        const std::int64_t block_start = m_frame - into_block;
        if (block_start != m_fade_block) {
            // A block's end is the next one's start: one gain to compute per block.
            m_fade_from =
                block_start == m_fade_block + kFadeBlock ? m_fade_to : fadeGainAt(block_start);
            m_fade_to = fadeGainAt(block_start + kFadeBlock);
            m_fade_block = block_start;
        }
        const float from = m_fade_from;
        const float to = m_fade_to;
        for (int i = 0; i < block; ++i) {
            const float fade = from + (to - from) * static_cast<float>(into_block + i) / kFadeBlock;
            const float noise = noise_level != 0.0f ? nextNoise() * noise_level : 0.0f;
            float* frame = stereo + 2 * (done + i);
            frame[0] = frame[0] * fade + noise;
            frame[1] = frame[1] * fade + noise;
        }
        done += block;
        m_frame += block;
    }
    // The second station's signal is its own: neither drifted nor faded with the practice's.
    if (m_qrm) m_qrm->add(stereo, frames, m_qrm_amplitude * gain);
}

} // namespace tavy
