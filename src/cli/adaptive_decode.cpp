/*
 * Feeds a key script straight into AdaptiveDecoder and writes what it reports as JSON lines.
 * runAdaptiveDecode first refuses options that do not apply, settles the starting unit and opens
 * the events output; only then does it replay the edges. The decoder calls back into
 * AdaptiveTimeline, which writes the events and tallies elements for the closing summary. A file
 * output is committed last, so the early error returns leave it uncommitted.
 */
#include "cli/adaptive_decode.h"

#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "engine/tone_params.h"
#include "host/timing_fields.h"
#include "settings/setting_table.h"
#include "training/adaptive_decoder.h"
#include "training/sending_timing_tally.h"

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace tavy {

namespace {

using Json = nlohmann::ordered_json;

// The timeline of the decoder: one JSON object a line, `t` in whole ms from the script's start.
class AdaptiveTimeline final : public AdaptiveDecoderSink {
public:
    AdaptiveTimeline(std::ostream* out, bool timing) : m_out(out), m_timing(timing) {}

    void postShow(std::uint32_t w, TimeNs t) noexcept override { write(t, "show", {{"w", w}}); }

    // The tally takes every element, but it is read only by writeSummary, which like the event
    // itself needs --timing.
    void elementMeasured(const MeasuredElement& element) noexcept override {
        m_summary.add(element);
        if (!m_timing) return;
        write(element.end, "element", elementFields(element));
    }

    void writeSummary(TimeNs t, double unit_ms) {
        if (!m_timing) return;
        write(t, "timing", timingFields(m_summary.summary(unit_ms)));
    }

private:
    void write(TimeNs t, const char* ev, const Json& fields) noexcept {
        // With no stream, or one that has already failed, the event is dropped quietly; for
        // standard output runAdaptiveDecode reports the failure at the end.
        if (m_out == nullptr || !*m_out) return;
        // The division drops the fraction: 1999999 ns is written as t 1. The ordered JSON type
        // keeps t and ev ahead of the event's own fields.
        Json j{{"t", t / kNsPerMs}, {"ev", ev}};
        for (const auto& [key, value] : fields.items())
            j[key] = value;
        *m_out << j.dump() << '\n';
    }

    std::ostream* m_out;
    bool m_timing;
    SendingTimingTally m_summary;
};

// The decoder's first guess of the unit: the --speed given, else its own (100 cpm).
std::optional<double> firstUnitMs(const std::optional<std::string>& speed) {
    if (!speed) return AdaptiveDecoderConfig{}.first_unit_ms;
    const SettingSpec& spec = settingSpec(SettingId::ToneSpdExe);
    int cpm = 0;
    const auto [end, ec] = std::from_chars(speed->data(), speed->data() + speed->size(), cpm);
    // from_chars stops at the first character it cannot use, so "100x" leaves end short of the
    // text and is refused, as are empty, overflowing and out-of-range values.
    if (ec != std::errc() || end != speed->data() + speed->size() || cpm < spec.min_value ||
        cpm > spec.max_value)
        return std::nullopt;
    return static_cast<double>(unitMsForSpeed(cpm));
}

} // namespace

int runAdaptiveDecode(const DecodeOptions& options, const std::vector<KeyChange>& keys,
                      std::ostream& out, std::ostream& err) {
    const SessionOptions& session = options.session;
    if (session.wavPath || session.audio || session.memoPath || session.realClock ||
        session.traceOutput || !session.sets.empty())
        return badArgument(err, "--decoder adaptive decodes the script's edges as they stand: "
                                "--set, --wav, --audio, --memo, --clock real and --trace-output "
                                "do not apply");
    AdaptiveDecoderConfig config;
    if (const auto unit_ms = firstUnitMs(session.speed)) {
        config.first_unit_ms = *unit_ms;
    } else {
        const SettingSpec& spec = settingSpec(SettingId::ToneSpdExe);
        return badArgument(err, "--speed: a whole number of characters per minute from " +
                                    std::to_string(spec.min_value) + " to " +
                                    std::to_string(spec.max_value));
    }
    auto opened_events = openEventsOutput(session.eventsPath, out);
    if (const auto* error = std::get_if<std::string>(&opened_events))
        return badArgument(err, *error);
    std::unique_ptr<OutputFile> events_file = std::move(std::get<EventsOutput>(opened_events).file);
    std::ostream* const events = std::get<EventsOutput>(opened_events).stream;
    // Writing the events over the script would destroy the input; a script from standard input has
    // no path to compare.
    if (events_file && options.keysPath != "-" &&
        events_file->isSameFileAs(options.keysPath.string()))
        return badArgument(err, "--events: " + *session.eventsPath + " is the --keys file");

    AdaptiveTimeline timeline(events, options.timing);
    AdaptiveDecoder decoder(config, timeline);
    for (const KeyChange& change : keys) {
        // Which contact is closed makes no difference: bits 1, 2 and 3 are all key down, and only
        // 0 is key up.
        if (change.bits != 0)
            decoder.keyDown(change.t);
        else
            decoder.keyUp(change.t);
    }
    // With the last edge at 1500 ms and a tail of 500, decoding ends at 2000 ms; an empty script
    // counts from 0.
    const TimeNs end = (keys.empty() ? 0 : keys.back().t) + options.tailMs * kNsPerMs;
    decoder.finish(end);
    // Comes after finish, so that any element reported there is in the tally and the unit is the
    // final one.
    timeline.writeSummary(end, decoder.unitMs());

    if (events == &out) {
        out.flush();
        if (!out) return cannotRun(err, "--events -: the timeline could not be written");
    } else if (events_file) {
        if (auto error = events_file->commit())
            return cannotRun(err, "--events " + events_file->path() + ": " + *error);
    }
    return kExitRan;
}

} // namespace tavy
