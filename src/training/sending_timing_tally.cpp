/*
 * Gathers counts, sums and sums of squares per kind of element in milliseconds, and derives the
 * figures from them on request. Since the unit enters only in summary(), it can be settled after
 * the last element and no single duration is stored.
 */
#include "training/sending_timing_tally.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavy {

void SendingTimingTally::add(const MeasuredElement& element) {
    Sums& s = m_sums[static_cast<std::size_t>(element.kind)];
    ++s.count;
    s.sum += element.ms;
    s.squares += element.ms * element.ms;
}

SendingTimingSummary SendingTimingTally::summary(double unit_ms) const {
    SendingTimingSummary out;
    out.unit_ms = unit_ms;
    // Without a positive unit the figures stay 0 and nothing is divided by it.
    if (unit_ms <= 0) return out;
    for (std::size_t i = 0; i < m_sums.size(); ++i) {
        const Sums& s = m_sums[i];
        if (s.count == 0) continue;
        const double mean = s.sum / s.count;
        // Rounding can push the difference slightly below 0, where the square root would fail.
        // Dots of 50 and 70 ms give 3700 - 3600 = 100, a deviation of 10 ms.
        const double variance = std::max(0.0, s.squares / s.count - mean * mean);
        out.kinds[i] = {s.count, mean / unit_ms, std::sqrt(variance) / unit_ms};
    }
    const double dot = out.of(KeyedElement::Dot).mean_units;
    const double dash = out.of(KeyedElement::Dash).mean_units;
    const double gap = out.of(KeyedElement::ElementGap).mean_units;
    if (dot > 0 && dash > 0) out.dash_dot_ratio = dash / dot;
    // A dot of 1.2 units and a gap of 0.8 give 60.
    if (dot > 0 && gap > 0) out.weight_percent = 100.0 * dot / (dot + gap);
    // Each gap's squared distance from its ideal length I, summed from the sums of its kind:
    // sum((ms/u - I)^2) = squares/u^2 - 2 I sum/u + n I^2.
    constexpr std::array<std::pair<KeyedElement, double>, 3> kIdealGaps{
        {{KeyedElement::ElementGap, 1.0},
         {KeyedElement::LetterGap, 3.0},
         {KeyedElement::WordGap, 7.0}}};
    double squared_distance = 0;
    int gaps = 0;
    for (const auto& [kind, ideal] : kIdealGaps) {
        const Sums& s = m_sums[static_cast<std::size_t>(kind)];
        // One element gap of 120 ms at a unit of 60 adds 4 - 4 + 1 = 1.
        squared_distance +=
            s.squares / (unit_ms * unit_ms) - 2 * ideal * s.sum / unit_ms + s.count * ideal * ideal;
        gaps += s.count;
    }
    if (gaps > 0) out.spacing_spread_units = std::sqrt(std::max(0.0, squared_distance / gaps));
    return out;
}

const char* keyedElementName(KeyedElement kind) {
    switch (kind) {
    case KeyedElement::Dot: return "dot";
    case KeyedElement::Dash: return "dash";
    case KeyedElement::ElementGap: return "element_gap";
    case KeyedElement::LetterGap: return "letter_gap";
    case KeyedElement::WordGap: return "word_gap";
    }
    // Reached only by a value outside the named kinds.
    return "";
}

} // namespace tavy
