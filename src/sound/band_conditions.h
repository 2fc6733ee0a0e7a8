#pragma once
// `BandConditions`: what the air does to a received signal, for receive practice. The tone (the
// mixer's sum) fades with QSB, and noise is added at a signal-to-noise ratio: white over the whole
// audio band, or band-limited to a receiver's 500 Hz passband around the tone. The same seed gives
// the same noise and the same fading, so a render can be made again byte for byte.
//
// Threads: built and destroyed on the practice thread; process() on the audio thread only, which
// never allocates, locks or blocks.

#include <cstdint>

namespace tavy {

struct BandParams {
    int noise_mode = 0;   // 0 none, 1 white, 2 band-limited around the tone
    int snr_db = 10;      // the keyed tone's power over the noise's, in dB
    int qsb_depth_db = 0; // 0 no fading; else the deepest fade, in dB
    int qsb_period_s = 10;
    int tone_hz = 880;
    std::uint32_t seed = 1;

    bool active() const { return noise_mode != 0 || qsb_depth_db != 0; }
};

class BandConditions {
public:
    // `tone_amplitude` is the keyed tone's peak at full volume (full scale 1.0).
    BandConditions(const BandParams& params, int rate_hz, float tone_amplitude);

    // Audio thread: the mixer's stereo sum (identical channels) at master gain `gain` becomes what
    // the receiver hears: the tone faded, then the noise, scaled with the same gain, added.
    void process(float* stereo, int frames, float gain) noexcept;

private:
    float nextWhite() noexcept; // zero mean, unit variance
    float nextNoise() noexcept;
    float filtered(float x) noexcept; // through the passband's sections
    float fadeGainAt(std::int64_t frame) const noexcept;

    std::uint32_t m_state;
    bool m_band_limited;
    float m_noise_rms = 0.0f; // before the master gain
    // The passband: three band-pass sections in a row (unit gain at the tone), as steep as a
    // receiver's CW filter skirts, each with its own state.
    struct Section {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static constexpr int kSections = 3;
    float m_b0 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    Section m_sections[kSections];
    float m_white_scale = 1.0f; // makes the filtered noise unit variance
    // Fading: gain = 10^(-depth/20 * (1 - cos(2 pi (frame / period + phase))) / 2).
    double m_fade_depth_db;
    double m_fade_period_frames;
    double m_fade_phase;
    std::int64_t m_frame = 0;
};

} // namespace tavy
