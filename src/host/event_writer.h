#pragma once
// The timeline of tavy-cli: one JSON object a line, `t` in whole ms on the practice clock with 0 at
// the construction of the tone stream, in non-decreasing `t` and, at equal `t`, in the order the
// events happened. Used on the CLI's main thread only.

#include "engine/clock.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace tavy {

class EventWriter {
public:
    // `out` may be nullptr: no timeline was asked for. A practice played in real time flushes every
    // line, so the timeline reads as it happens.
    EventWriter(std::ostream* out, bool flush_each_line)
        : m_out(out), m_flush_each_line(flush_each_line) {}

    // The clock time of the tone stream's construction; events before it are written at 0.
    void setOrigin(TimeNs origin) { m_origin = origin; }

    void tone(TimeNs t, bool on, int kind);
    void show(TimeNs t, std::uint32_t w);
    void line(TimeNs t, std::string_view text);
    void status(TimeNs t, int panel, std::string_view text);
    void message(TimeNs t, std::string_view text);
    void rts(TimeNs t, bool on);
    void out(TimeNs t, std::string_view op, std::span<const int> args);

private:
    // Whole ms since the origin. A real clock's posts can be stamped a little out of order across
    // threads; they are written at the latest time already written, so `t` never goes back.
    std::int64_t stampMs(TimeNs t);

    std::ostream* m_out;
    bool m_flush_each_line;
    std::optional<TimeNs> m_origin;
    std::int64_t m_last_ms = 0;
};

} // namespace tavy
