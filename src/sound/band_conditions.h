#pragma once
// `BandConditions`: what the air does to a received signal, for receive practice. The tone (the
// mixer's sum) drifts in pitch and fades with QSB; a second station (QRM) is heard beside it, and
// noise is added at a signal-to-noise ratio: white over the whole audio band, or band-limited to a
// receiver's 500 Hz passband around the tone. The same seed gives the same noise, fading, drift and
// interference, so a render can be made again byte for byte.
//
// Threads: built and destroyed on the practice thread; process() on the audio thread only, which
// never allocates, locks or blocks.

#include "engine/tone_params.h"
#include "sound/pitch_drift.h"
#include "sound/qrm_station.h"

#include <cstdint>
#include <memory>

namespace tavy {

struct BandParams {
    int noise_mode = 0;   // 0 none, 1 white, 2 band-limited around the tone
    int snr_db = 10;      // the keyed tone's power over the noise's, in dB
    int qsb_depth_db = 0; // 0 no fading; else the deepest fade, in dB
    int qsb_period_s = 10;
    int qrm_level_db = 0; // 0 no second station; else its level below the signal's, in dB
    int qrm_offset_hz = 300;
    int qrm_speed_cpm = 100;
    int drift_hz = 0; // 0 a steady pitch; else the farthest the pitch wanders, in Hz
    int drift_period_s = 60;
    int tone_hz = 880;
    std::uint32_t seed = 1;

    bool active() const {
        return noise_mode != 0 || qsb_depth_db != 0 || qrm_level_db != 0 || drift_hz != 0;
    }
};

// The band conditions of a practice's settings, around a tone at `tone_hz`.
BandParams bandParams(const ToneParams& params, int tone_hz);

// What the band conditions act on: the WAVE slots, whose sum the master volume scales, or the
// built-in synthesizer, whose notes carry their own level.
enum class BandSignal { Slots, Synth };

class BandConditions {
public:
    // `tone_amplitude` is the keyed tone's peak at full volume (full scale 1.0).
    BandConditions(const BandParams& params, int rate_hz, float tone_amplitude,
                   BandSignal signal = BandSignal::Slots);
    ~BandConditions();
    BandConditions(const BandConditions&) = delete;
    BandConditions& operator=(const BandConditions&) = delete;

    // Before the band is attached to a mixer: the keyed tone's level as measured, as the peak of
    // a sine of the same power. The noise and the second station keep their ratios to it.
    void setToneAmplitude(float tone_amplitude) noexcept;
    BandSignal signal() const noexcept { return m_signal; }

    // Audio thread: the mixer's stereo sum at master gain `gain` becomes what the receiver hears:
    // the tone drifted and faded, then the second station and the noise, scaled with the same
    // gain, added.
    void process(float* stereo, int frames, float gain) noexcept;

private:
    float nextWhite() noexcept; // zero mean, unit variance
    float nextNoise() noexcept;
    float filtered(float x) noexcept; // through the passband's sections
    float fadeGainAt(std::int64_t frame) const noexcept;

    BandSignal m_signal;
    std::uint32_t m_state;
    bool m_band_limited;
    int m_snr_db;
    int m_qrm_level_db;
    float m_noise_rms = 0.0f;            // before the master gain
    float m_qrm_amplitude = 0.0f;        // likewise
    std::unique_ptr<QrmStation> m_qrm;   // null without a second station
    std::unique_ptr<PitchDrift> m_drift; // null with a steady pitch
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
    std::int64_t m_fade_block = -1; // the block whose gains follow
    float m_fade_from = 1.0f;
    float m_fade_to = 1.0f;
};

} // namespace tavy
