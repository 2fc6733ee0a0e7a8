#include "host/event_writer.h"

#include "host/timing_fields.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace tavy {

using Json = nlohmann::ordered_json;

void EventWriter::setOrigin(TimeNs origin) {
    m_origin = origin;
    m_last_ms = 0;
    if (m_clock_zero_monotonic_ns)
        write(origin, "origin", {{"monotonic_ns", *m_clock_zero_monotonic_ns + origin}});
}

void EventWriter::tone(TimeNs t, bool on, int kind) {
    write(t, "tone", {{"on", on}, {"kind", kind}});
}

void EventWriter::show(TimeNs t, std::uint32_t w) {
    write(t, "show", {{"w", w}});
}

void EventWriter::line(TimeNs t, std::string_view text) {
    write(t, "line", {{"text", text}});
}

void EventWriter::status(TimeNs t, int panel, std::string_view text) {
    write(t, "status", {{"panel", panel}, {"text", text}});
}

void EventWriter::message(TimeNs t, std::string_view text) {
    write(t, "message", {{"text", text}});
}

void EventWriter::rts(TimeNs t, bool on) {
    write(t, "rts", {{"on", on}});
}

void EventWriter::out(TimeNs t, std::string_view op, std::span<const int> args) {
    write(t, "out", {{"op", op}, {"args", Json(std::vector<int>(args.begin(), args.end()))}});
}

void EventWriter::element(const MeasuredElement& element) {
    write(element.end, "element", elementFields(element));
}

void EventWriter::timing(TimeNs t, const SendingTimingSummary& summary) {
    write(t, "timing", timingFields(summary));
}

void EventWriter::write(TimeNs t, const char* ev, Json fields) {
    if (!m_out || m_failed_errno) return;
    Json j{{"t", stampMs(t)}, {"ev", ev}};
    for (auto& [key, value] : fields.items())
        j[key] = std::move(value);
    errno = 0;
    // Texts come from our own code and the user's settings: anything that is not UTF-8 is written
    // with replacement characters instead of aborting the run.
    *m_out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    if (!*m_out) m_failed_errno = errno != 0 ? errno : EIO;
}

void EventWriter::endBatch() {
    if (!m_live || !m_out || m_failed_errno) return;
    errno = 0;
    m_out->flush();
    if (!*m_out) m_failed_errno = errno != 0 ? errno : EIO;
}

std::optional<std::string> EventWriter::finish() {
    if (m_out && !m_failed_errno) {
        errno = 0;
        m_out->flush();
        if (!*m_out) m_failed_errno = errno != 0 ? errno : EIO;
    }
    if (!m_failed_errno) return std::nullopt;
    return std::strerror(*m_failed_errno);
}

std::int64_t EventWriter::stampMs(TimeNs t) {
    if (!m_origin) return m_last_ms;
    const std::int64_t ms = std::max<TimeNs>(t - *m_origin, 0) / kNsPerMs;
    m_last_ms = std::max(m_last_ms, ms);
    return m_last_ms;
}

} // namespace tavy
