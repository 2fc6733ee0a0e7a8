#pragma once
// The summary of one practice's sending, in the unit learnt by the practice's end.
//   dash_dot_ratio        mean dash / mean dot (3 on paper)
//   weight_percent        mean dot / (mean dot + mean element gap) x 100: 50 is even keying, more
//                         is heavy (long marks, short spaces)
//   spacing_spread_units  root mean square of every gap's distance from its ideal length (1, 3
//                         or 7 units): 0 is machine-even spacing
//   each kind's standard deviation is its own spread.
// Figures of kinds that were never measured are 0.

#include "training/adaptive_decoder.h"

#include <array>
#include <cstddef>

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
    double spacing_spread_units = 0;

    const ElementFigures& of(KeyedElement kind) const {
        return kinds[static_cast<std::size_t>(kind)];
    }
};

} // namespace tavy
