#pragma once
// Sums up one practice's sending: each kind of element the decoder measured, in the unit learnt
// by the practice's end (so the first elements, measured while the decoder was still learning,
// count as exactly as the last), and the figures of the hand (see sending_timing_summary.h).
//
// One thread at a time.

#include "training/adaptive_decoder.h"
#include "training/sending_timing_summary.h"

#include <array>

namespace tavy {

class SendingTimingTally {
public:
    void add(const MeasuredElement& element);
    SendingTimingSummary summary(double unit_ms) const;

private:
    struct Sums {
        int count = 0;
        double sum = 0;
        double squares = 0;
    };
    std::array<Sums, kKeyedElementKinds> m_sums{};
};

// The name of a kind in the timeline: "dot", "dash", "element_gap", "letter_gap", "word_gap".
const char* keyedElementName(KeyedElement kind);

} // namespace tavy
