#pragma once
// A scripted hand for the decoder's tests: text keyed with chosen element lengths (in units of a
// chosen length), optionally with Gaussian scatter, as key edges with exact times.

#include "engine/clock.h"

#include <string_view>
#include <vector>

namespace tavy::test {

struct Hand {
    double unit_ms = 60;
    double dot = 1, dash = 3;                             // marks, in units
    double element_gap = 1, letter_gap = 3, word_gap = 7; // gaps, in units
    double jitter = 0;                                    // standard deviation, in units
    unsigned seed = 1;
};

struct Edge {
    TimeNs t;
    bool down;
};

// The edges of `text` (Latin letters, digits, "[BT]"-style prosigns, spaces), from 1 s.
std::vector<Edge> keyText(std::string_view text, const Hand& hand);

} // namespace tavy::test
