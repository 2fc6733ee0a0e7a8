/*
 * Turns measured sending figures into JSON objects; ordered_json keeps keys in insertion order, so
 * the figures of each element kind follow unit_ms and precede the overall ratios.
 */
#include "host/timing_fields.h"

#include "training/sending_timing_tally.h"

#include <cmath>

namespace tavy {

namespace {
// Halves round away from zero: 181.4996 is scaled to 181499.6, rounded to 181500 and scaled back
// to 181.5.
double rounded(double value) {
    return std::round(value * 1000.0) / 1000.0;
}
} // namespace

nlohmann::ordered_json elementFields(const MeasuredElement& element) {
    return {{"el", keyedElementName(element.kind)},
            {"ms", rounded(element.ms)},
            {"units", rounded(element.units)}};
}

nlohmann::ordered_json timingFields(const SendingTimingSummary& summary) {
    nlohmann::ordered_json j{{"unit_ms", rounded(summary.unit_ms)}};
    // Relies on the element kinds being numbered from 0 without gaps up to kKeyedElementKinds - 1.
    for (int i = 0; i < kKeyedElementKinds; ++i) {
        const auto kind = static_cast<KeyedElement>(i);
        const ElementFigures& figures = summary.of(kind);
        j[keyedElementName(kind)] = {{"count", figures.count},
                                     {"mean_units", rounded(figures.mean_units)},
                                     {"sd_units", rounded(figures.sd_units)}};
    }
    j["dash_dot_ratio"] = rounded(summary.dash_dot_ratio);
    j["weight_percent"] = rounded(summary.weight_percent);
    j["spacing_spread_units"] = rounded(summary.spacing_spread_units);
    return j;
}

} // namespace tavy
