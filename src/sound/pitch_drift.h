#pragma once
// `PitchDrift`: a received signal whose pitch slowly wanders, as an unstable transmitter or
// receiver makes it. The signal is shifted in frequency as a receiver's beat oscillator would
// shift it: a pair of all-pass chains 90 degrees apart makes its analytic form, which turns by
// the drift's phase. The phase only ever advances, so the shift never clicks, and the signal's
// keying (each element's start and length) is left as it was.
//
// The drift is a smooth random walk: every half period a new offset within +-max_hz is drawn,
// and the drift glides there along a half cosine.
//
// Threads: built on the practice thread; process() on the audio thread only, which never
// allocates, locks or blocks.

#include <array>
#include <cstdint>

namespace tavy {

class PitchDrift {
public:
    // With `identical_channels` (the WAVE slots' sum) the left channel is shifted and copied to
    // the right, at half the cost.
    PitchDrift(int max_hz, int period_s, int rate_hz, std::uint32_t seed,
               bool identical_channels = false);

    // Shifts each channel of `frames` stereo frames by the drift at its frame.
    void process(float* stereo, int frames) noexcept;

private:
    static constexpr int kSections = 4;
    // One channel's two all-pass chains; each section is first order in z^-2.
    struct Network {
        std::array<float, kSections> x1{}, x2{}, y1{}, y2{}; // chain a
        std::array<float, kSections> u1{}, u2{}, v1{}, v2{}; // chain b
        float a_delayed = 0.0f;                              // chain a's output of the frame before
    };

    // The in-phase and quadrature parts of `x` through `net`.
    static inline void analytic(Network& net, float x, float& in_phase, float& quadrature) noexcept;
    // The same for two frames in a row.
    static inline void analyticPair(Network& net, const float (&x)[2], float (&in_phase)[2],
                                    float (&quadrature)[2]) noexcept;
    // `frames` frames of one block at the block's turn, from the phasor (c, s).
    void shiftRun(float* stereo, int frames, double c, double s) noexcept;
    double offsetHzAt(std::int64_t frame) noexcept;
    void startBlock() noexcept;

    double m_max_hz;
    double m_knot_frames; // frames between two drawn offsets
    double m_rate_hz;
    bool m_identical_channels;
    std::uint32_t m_state;
    std::int64_t m_knot = -1; // the knot m_from was drawn for
    double m_from = 0.0;      // the offset at knot m_knot
    double m_to = 0.0;        // the offset at knot m_knot + 1

    Network m_left;
    Network m_right;
    std::int64_t m_frame = 0;
    double m_phase = 0.0; // cycles of the shift at the start of the block, in [0, 1)
    double m_step = 0.0;  // cycles per frame in this block
    double m_cos = 1.0;   // the shift's phasor at the current frame
    double m_sin = 0.0;
    double m_rot_cos = 1.0; // one frame's turn
    double m_rot_sin = 0.0;
};

} // namespace tavy
