#pragma once
// The timeline's fields of the sending feedback, one form for `tavy-cli decode --timing` and for
// send practice with the adaptive decoder:
//   {"ev":"element","el":"dash","ms":181.5,"units":3.02}
//   {"ev":"timing","unit_ms":60.1,"dot":{"count":..,"mean_units":..,"sd_units":..},...,
//    "dash_dot_ratio":3.01,"weight_percent":50.2,"spacing_spread_units":0.12}
// Figures are rounded to 0.001.

#include "training/adaptive_decoder.h"
#include "training/sending_timing_summary.h"

#include <nlohmann/json.hpp>

namespace tavy {

nlohmann::ordered_json elementFields(const MeasuredElement& element);
nlohmann::ordered_json timingFields(const SendingTimingSummary& summary);

} // namespace tavy
