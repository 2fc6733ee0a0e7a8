#pragma once
// `QrmStation`: a second station on the band, for receive practice. It calls CQ or sends its own
// or another station's callsign (plausible amateur calls drawn from the seed: "JA1ABC", "7K4XYZ",
// "W1AW"), at its own pitch, speed and level, with pauses of its own between transmissions. Its
// keying is the engine's keying machine stepped once per unit of its speed, through the Latin
// code table, so its dots, dashes and gaps keep the same exact lengths as the practice's own.
//
// Threads: built on the practice thread; add() on the audio thread only, which never allocates,
// locks or blocks.

#include "engine/keying_step.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tavy {

class QrmStation {
public:
    // A station at `pitch_hz` and `speed_cpm`.
    QrmStation(int pitch_hz, int speed_cpm, int rate_hz, std::uint32_t seed);

    // Adds the station's next `frames` stereo frames into `stereo`, its keyed tone peaking at
    // `amplitude` (full scale 1.0).
    void add(float* stereo, int frames, float amplitude) noexcept;

private:
    void unitTick() noexcept;   // one unit of the station's keying, at m_next_tick
    void newMessage() noexcept; // the text of the next transmission
    void appendCall() noexcept;
    void append(const char* text) noexcept;
    std::int64_t frameAtMs(std::int64_t ms) const noexcept;

    int m_rate_hz;
    unsigned m_unit_ms;
    std::uint32_t m_state;

    KeyingState m_keying;
    KeyingConfig m_config;
    std::int64_t m_tick = 0;       // units since the station began
    std::int64_t m_tick_frame = 0; // the frame of unit m_tick
    int m_pause_units = 0;         // units still to wait before the next transmission
    std::array<char, 64> m_text{}; // the transmission in progress
    int m_length = 0;
    int m_next = 0; // the next character of m_text to key

    // The tone: on from m_on_frame up to m_off_frame, its edges raised cosines.
    std::int64_t m_on_frame = 0;
    std::int64_t m_off_frame = 0;
    std::uint32_t m_edge_frames;
    std::vector<float> m_edge; // the rise, frame by frame; the fall is it read backwards
    double m_cos = 1.0;        // the carrier's phasor
    double m_sin = 0.0;
    double m_rot_cos;
    double m_rot_sin;
    std::int64_t m_frame = 0;
};

} // namespace tavy
