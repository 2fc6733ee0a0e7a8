#pragma once
// The summary of one practice's sending: each kind of element the decoder measured, in the unit
// learnt by the practice's end (so the first elements, measured while the decoder was still
// learning, count as exactly as the last), and the figures of the hand.
//   dash_dot_ratio   mean dash / mean dot (3 on paper)
//   weight_percent   mean dot / (mean dot + mean element gap) × 100: 50 is even keying, more is
//                    heavy (long marks, short spaces)
//   each kind's standard deviation is its spread: for the gaps, the spacing spread.
// Figures of kinds that were never measured are 0.
//
// One thread at a time.

#include "training/adaptive_decoder.h"

#include <array>

namespace tavy {

struct ElementFigures {
    int count = 0;
    double mean_units = 0;
    double sd_units = 0;
};

struct SendingTimingSummary {
    std::array<ElementFigures, kKeyedElementKinds> kinds; // by KeyedElement
    double unit_ms = 0;
    double dash_dot_ratio = 0;
    double weight_percent = 0;

    const ElementFigures& of(KeyedElement kind) const {
        return kinds[static_cast<std::size_t>(kind)];
    }
};

class SendingTiming {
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
