#pragma once
// `StretchedSpacing`: Farnsworth and Wordsworth spacing. The characters keep the character speed;
// the silence between them is stretched so that a standard word (PARIS and its word space, 50
// units) takes as long as at the slower effective speed.
//
//   Farnsworth (ARRL): the 19 units of spacing in a standard word become 19 spacing units of
//       t_f = (50 u_s - 31 u_c) / 19, so a letter gap is 3 t_f and a word gap 7 t_f
//       (u_c: the unit at the character speed, as the keying timer plays it; u_s: 6000 / the
//       effective speed in characters per minute, in ms).
//   Wordsworth: the letter gaps stay 3 u_c and only the word gap grows, to 50 u_s - 43 u_c.
//
// The stretched gaps are fractions of a unit, so the keying timer then ticks every ms and plays a
// unit whenever the exact schedule this class keeps says it is due: each gap ends on the first ms
// at or after its exact end, and the rounding never adds up.
//
// The keying machine's units, after the last element's own silent unit: a letter gap has 2 more,
// a word space 4 more (its own 2 and its letter gap's 2). With stretching, each of the 2 letter-gap
// units lasts (3 t_f - u_c) / 2 (Wordsworth: u_c) and each of the 4 word-space units t_f
// (Wordsworth: (50 u_s - 46 u_c) / 4).
//
// Threads: built on the practice thread, then used by the timer thread alone.

#include "engine/clock.h"
#include "engine/keying_step.h"

#include <cstdint>

namespace tavy {

enum class SpacingMode : int { Farnsworth = 0, Wordsworth = 1 };

class StretchedSpacing {
public:
    // Off unless 0 < effective_cpm < the character speed (unit_ms is its unit).
    StretchedSpacing(unsigned unit_ms, int character_cpm, int effective_cpm, SpacingMode mode);

    bool on() const { return m_on; }
    // The exact lengths of one stretched unit of a letter gap and of a word space, in ns.
    double letterUnitNs() const { return static_cast<double>(m_letter_unit) / m_scale; }
    double wordUnitNs() const { return static_cast<double>(m_word_unit) / m_scale; }

    // Timer thread. After the keying unit that was due: the phase before the unit, the state after
    // it and whether it switched the tone, to time the next unit.
    void unitPlayed(KeyingPhase before, const KeyingState& after, bool toned);
    // Whether the next keying unit is due `elapsed` ns after the timer's start.
    bool isDue(TimeNs elapsed) const { return elapsed * m_scale >= m_due; }

private:
    // Every length is kept in ns times m_scale, which makes all of them whole numbers: the
    // schedule is exact however long the practice runs.
    bool m_on;
    std::int64_t m_scale = 1;
    std::int64_t m_unit;
    std::int64_t m_letter_unit;
    std::int64_t m_word_unit;
    std::int64_t m_due;
    bool m_in_word_space = false;
};

} // namespace tavy
