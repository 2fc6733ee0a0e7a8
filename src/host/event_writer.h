#pragma once
// The timeline of tavy-cli: one JSON object a line, `t` in whole ms on the practice clock with 0 at
// the construction of the tone stream, in non-decreasing `t` and, at equal `t`, in the order the
// events happened. Every write is checked: after the first failure nothing more is written and
// `failure` gives the system's reason. Used on the host's main thread only.
//
// The window writes one timeline for all the practices of a session: each new origin starts `t`
// again at 0, and, once told where the clock's 0 lies on CLOCK_MONOTONIC, the writer opens each
// practice with a line giving its origin there,
//   {"t":0,"ev":"origin","monotonic_ns":12345678901}
// so the practices, and events measured outside the program, share one time axis.

#include "engine/clock.h"
#include "training/adaptive_decoder.h"
#include "training/sending_timing_summary.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tavy {

class EventWriter {
public:
    // `out` may be nullptr: no timeline was asked for. A practice played in real time is `live`:
    // the host ends each batch of lines it writes at once with endBatch, which flushes them, so
    // the timeline reads as it happens at one write per batch rather than one per line.
    EventWriter(std::ostream* out, bool live) : m_out(out), m_live(live) {}
    EventWriter(const EventWriter&) = delete;
    EventWriter& operator=(const EventWriter&) = delete;

    // The clock time of the tone stream's construction; events before the first origin are
    // written at 0. A later origin (the next practice) starts `t` again from 0.
    void setOrigin(TimeNs origin);

    // The practice clock's 0 on CLOCK_MONOTONIC: from now on each origin is written as the first
    // line of its practice. A clock that is not the system's (a virtual one) has no such place.
    void writeMonotonicOrigins(TimeNs clock_zero_monotonic_ns) {
        m_clock_zero_monotonic_ns = clock_zero_monotonic_ns;
    }

    void tone(TimeNs t, bool on, int kind);
    void show(TimeNs t, std::uint32_t w);
    void line(TimeNs t, std::string_view text);
    void status(TimeNs t, int panel, std::string_view text);
    void message(TimeNs t, std::string_view text);
    void rts(TimeNs t, bool on);
    void out(TimeNs t, std::string_view op, std::span<const int> args);
    // The sending feedback (see timing_fields.h).
    void element(const MeasuredElement& element);
    void timing(TimeNs t, const SendingTimingSummary& summary);

    // The host has written what it had for now: a live timeline flushes it.
    void endBatch();

    // Flushes what is buffered. The system's reason when a write has failed (a full disk, a
    // closed pipe); std::nullopt while every line was written.
    std::optional<std::string> finish();

private:
    // Writes one line: `t` and `ev`, then `fields` in order. Nothing without a timeline or
    // after a failed write.
    void write(TimeNs t, const char* ev, nlohmann::ordered_json fields);

    // Whole ms since the origin. A real clock's posts can be stamped a little out of order across
    // threads; they are written at the latest time already written, so `t` never goes back.
    std::int64_t stampMs(TimeNs t);

    std::ostream* m_out;
    bool m_live;
    std::optional<TimeNs> m_origin;
    std::optional<TimeNs> m_clock_zero_monotonic_ns;
    std::int64_t m_last_ms = 0;
    std::optional<int> m_failed_errno;
};

} // namespace tavy
