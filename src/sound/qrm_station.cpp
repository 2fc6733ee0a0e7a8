/*
 * Makes the signal of another station in Morse code: random calls, keyed at a fixed speed and
 * added as one sine tone to a stereo buffer. `add` drives everything frame by frame. Whenever the
 * output reaches the start of a unit it runs `unitTick`, which counts down a pause or advances the
 * keying machine, fetching characters as needed, and sets the frames where a tone begins and ends;
 * `add` then sounds that span. The random choices come from `m_state` in a fixed order, so the
 * same arguments give the same transmissions.
 */
#include "sound/qrm_station.h"

#include "engine/code_tables.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "sound/band_random.h"
#include "sound/tone_edge.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace tavy {
namespace {

constexpr std::uint32_t kQrmStream = 1;
// A clean station: 5 ms edges (at most a fifth of its dot), no clicks to give it away.
constexpr int kEdgeTenthsMs = 50;
// The pause between two transmissions, in ms.
constexpr int kShortestPauseMs = 1500;
constexpr int kLongestPauseMs = 6000;
constexpr unsigned kFirstCallMs = 1000;
// Its pitch stays where a receiver's audio passes it.
constexpr int kLowestHz = 100;
constexpr int kHighestHz = 8000;

// Prefixes heard on the bands; the Japanese ones more often, as a Japanese operator hears them.
struct Prefix {
    const char* letters;
    char first_digit; // the digits a prefix is followed by
    char last_digit;
    int shortest_suffix;
    int longest_suffix;
};
// Entries are drawn with about equal weight, so an area's share is its number of entries here: 20
// of the 40 are Japanese. Adding or removing some shifts that balance.
constexpr Prefix kPrefixes[] = {
    {"JA", '0', '9', 2, 3}, {"JE", '0', '9', 3, 3}, {"JF", '0', '9', 3, 3}, {"JG", '0', '9', 3, 3},
    {"JH", '0', '9', 3, 3}, {"JI", '0', '9', 3, 3}, {"JJ", '0', '9', 3, 3}, {"JK", '0', '9', 3, 3},
    {"JL", '0', '9', 3, 3}, {"JM", '0', '9', 3, 3}, {"JN", '0', '9', 3, 3}, {"JO", '0', '9', 3, 3},
    {"JP", '0', '9', 3, 3}, {"JQ", '0', '9', 3, 3}, {"JR", '0', '9', 3, 3}, {"JS", '0', '9', 3, 3},
    {"7K", '1', '4', 3, 3}, {"7L", '1', '4', 3, 3}, {"7M", '1', '4', 3, 3}, {"7N", '1', '4', 3, 3},
    {"W", '0', '9', 1, 3},  {"K", '0', '9', 1, 3},  {"N", '0', '9', 1, 3},  {"AA", '0', '9', 1, 3},
    {"KB", '0', '9', 2, 3}, {"VE", '1', '7', 2, 3}, {"DL", '1', '9', 2, 3}, {"G", '0', '8', 2, 3},
    {"F", '1', '9', 2, 3},  {"I", '0', '9', 2, 3},  {"EA", '1', '9', 2, 3}, {"OH", '0', '9', 2, 3},
    {"SM", '0', '7', 2, 3}, {"PA", '0', '9', 2, 3}, {"UA", '0', '9', 2, 3}, {"VK", '1', '8', 2, 3},
    {"ZL", '1', '4', 2, 3}, {"BV", '0', '9', 2, 3}, {"HL", '1', '5', 2, 3}, {"DU", '1', '9', 2, 3},
};

} // namespace

QrmStation::QrmStation(int pitch_hz, int speed_cpm, int rate_hz, std::uint32_t seed)
    : m_rate_hz(rate_hz), m_unit_ms(unitMsForSpeed(speed_cpm)),
      m_state(bandState(seed, kQrmStream)),
      m_edge_frames(edgeFrames(kEdgeTenthsMs, m_unit_ms, rate_hz)) {
    // One table serves both edges: `add` reads it forwards for the rise and backwards for the
    // fall.
    for (std::uint32_t k = 0; k < m_edge_frames; ++k)
        m_edge.push_back(edgeGain(k, m_edge_frames));
    const double turn =
        2.0 * std::numbers::pi * std::clamp(pitch_hz, kLowestHz, kHighestHz) / rate_hz;
    m_rot_cos = std::cos(turn);
    m_rot_sin = std::sin(turn);
    // This also sets a full pause between transmissions, which the shorter one below must replace,
    // so the order matters.
    newMessage();
    // The station is already on the air: its first call comes within the practice's first second.
    m_pause_units = 1 + static_cast<int>(xorshift(m_state) % (kFirstCallMs / m_unit_ms + 1));
}

std::int64_t QrmStation::frameAtMs(std::int64_t ms) const noexcept {
    // The practice's own rule: an event at t ms sounds from frame floor(t * rate / 1000).
    return ms * m_rate_hz / 1000;
}

void QrmStation::append(const char* text) noexcept {
    for (; *text != '\0' && m_length < static_cast<int>(m_text.size()); ++text)
        m_text[static_cast<std::size_t>(m_length++)] = *text;
}

void QrmStation::appendCall() noexcept {
    const Prefix& prefix = kPrefixes[xorshift(m_state) % std::size(kPrefixes)];
    append(prefix.letters);
    const char digit[2] = {
        static_cast<char>(prefix.first_digit +
                          xorshift(m_state) % (prefix.last_digit - prefix.first_digit + 1)),
        '\0'};
    append(digit);
    const auto letters = prefix.shortest_suffix +
                         static_cast<int>(xorshift(m_state) %
                                          static_cast<std::uint32_t>(prefix.longest_suffix -
                                                                     prefix.shortest_suffix + 1));
    for (int i = 0; i < letters; ++i) {
        const char letter[2] = {static_cast<char>('A' + xorshift(m_state) % 26), '\0'};
        append(letter);
    }
}

void QrmStation::newMessage() noexcept {
    m_length = 0;
    m_next = 0;
    // Calling CQ, sending its call alone as in a contest's pile-up, or answering another station.
    const std::uint32_t kind = xorshift(m_state) % 4;
    if (kind == 0) append("CQ CQ CQ DE ");
    if (kind == 1) append("CQ TEST ");
    if (kind == 3) {
        appendCall();
        append(" DE ");
    }
    // The bounds are kept so that the repeat copies this call out of `m_text`; a second
    // `appendCall` would draw a different one.
    const int call = m_length;
    appendCall();
    const int call_end = m_length;
    if (kind != 2) {
        append(" ");
        for (int i = call; i < call_end; ++i) {
            const char letter[2] = {m_text[static_cast<std::size_t>(i)], '\0'};
            append(letter);
        }
    }
    if (kind == 0 || kind == 3) append(" K");
    const auto pause_ms = kShortestPauseMs + static_cast<int>(xorshift(m_state) %
                                                              (kLongestPauseMs - kShortestPauseMs));
    m_pause_units = std::max(1, pause_ms / static_cast<int>(m_unit_ms));
}

void QrmStation::unitTick() noexcept {
    const std::int64_t tick_ms = m_tick * m_unit_ms;
    const auto carryOut = [&](const KeyingStep& step) {
        m_keying = step.state;
        for (const KeyingAction& action : step.actions) {
            if (action.kind != KeyingAction::Kind::ToneOn) continue;
            // As the practice's WAVE tones: a dot lasts one unit, a dash three, from the unit's
            // start; the gaps are the machine's.
            const unsigned units = action.value == kToneDash ? 3 : 1;
            m_on_frame = frameAtMs(tick_ms);
            // The end is fixed along with the start, so the machine's other actions can be passed
            // over. With units of 60 ms a dash at tick 10 runs from 600 to 780 ms, frames 13230 to
            // 17198 at 22050 Hz.
            m_off_frame = frameAtMs(tick_ms + std::int64_t{units} * m_unit_ms);
            // Repeated turning lets rounding errors change the phasor's length; bringing it back
            // to 1 keeps the level steady without touching the phase.
            const double norm = std::hypot(m_cos, m_sin);
            m_cos /= norm;
            m_sin /= norm;
        }
        return step.tickOver;
    };
    while (m_keying.phase == KeyingPhase::Fetch) {
        if (m_next == m_length) newMessage();
        // The pause precedes the text's first character and uses one tick per unit, with the
        // machine left in Fetch.
        if (m_pause_units > 0) {
            --m_pause_units;
            return;
        }
        const CodeEntry* record = FindByCode(
            LatinTable, static_cast<std::uint8_t>(m_text[static_cast<std::size_t>(m_next++)]));
        // A character without a code takes no time: the loop fetches the next within the same
        // tick.
        if (record == nullptr) continue;
        if (carryOut(nextKeying(m_keying, m_config, KeyingInput::taken(*record)))) return;
    }
    carryOut(nextKeying(m_keying, m_config, KeyingInput::tick()));
}

void QrmStation::add(float* stereo, int frames, float amplitude) noexcept {
    for (int i = 0; i < frames; ++i, ++m_frame) {
        // Ticks run before the frame is made, so a tone starting here sounds from its first
        // sample.
        while (m_frame >= m_tick_frame) {
            unitTick();
            ++m_tick;
            m_tick_frame = frameAtMs(m_tick * m_unit_ms);
        }
        if (m_frame < m_on_frame || m_frame >= m_off_frame) continue;
        const auto into = static_cast<std::uint32_t>(m_frame - m_on_frame);
        const auto left = static_cast<std::uint32_t>(m_off_frame - 1 - m_frame);
        float shape = 1.0f;
        if (into < m_edge_frames) shape = m_edge[into];
        // `left` is 0 on the last frame, as `into` is on the first. The smaller value wins where
        // the two edges of a short tone overlap.
        if (left < m_edge_frames) shape = std::min(shape, m_edge[left]);
        const float sample = static_cast<float>(m_sin) * shape * amplitude;
        stereo[2 * i] += sample;
        stereo[2 * i + 1] += sample;
        const double next_cos = m_cos * m_rot_cos - m_sin * m_rot_sin;
        m_sin = m_sin * m_rot_cos + m_cos * m_rot_sin;
        m_cos = next_cos;
    }
}

} // namespace tavy
