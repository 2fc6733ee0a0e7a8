#include "host/event_writer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavy {

namespace {

using Json = nlohmann::ordered_json;

Json event(std::int64_t t_ms, const char* name) {
    return Json{{"t", t_ms}, {"ev", name}};
}

// Texts come from our own code and the user's settings: anything that is not UTF-8 is written with
// replacement characters instead of aborting the run.
void writeLine(std::ostream* out, const Json& j, bool flush) {
    *out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    if (flush) out->flush();
}

} // namespace

std::int64_t EventWriter::stampMs(TimeNs t) {
    if (!m_origin) return m_last_ms;
    const std::int64_t ms = std::max<TimeNs>(t - *m_origin, 0) / kNsPerMs;
    m_last_ms = std::max(m_last_ms, ms);
    return m_last_ms;
}

void EventWriter::tone(TimeNs t, bool on, int kind) {
    if (!m_out) return;
    auto j = event(stampMs(t), "tone");
    j["on"] = on;
    j["kind"] = kind;
    writeLine(m_out, j, m_flush_each_line);
}

void EventWriter::show(TimeNs t, std::uint32_t w) {
    if (!m_out) return;
    auto j = event(stampMs(t), "show");
    j["w"] = w;
    writeLine(m_out, j, m_flush_each_line);
}

void EventWriter::line(TimeNs t, std::string_view text) {
    if (!m_out) return;
    auto j = event(stampMs(t), "line");
    j["text"] = text;
    writeLine(m_out, j, m_flush_each_line);
}

void EventWriter::status(TimeNs t, int panel, std::string_view text) {
    if (!m_out) return;
    auto j = event(stampMs(t), "status");
    j["panel"] = panel;
    j["text"] = text;
    writeLine(m_out, j, m_flush_each_line);
}

void EventWriter::message(TimeNs t, std::string_view text) {
    if (!m_out) return;
    auto j = event(stampMs(t), "message");
    j["text"] = text;
    writeLine(m_out, j, m_flush_each_line);
}

void EventWriter::rts(TimeNs t, bool on) {
    if (!m_out) return;
    auto j = event(stampMs(t), "rts");
    j["on"] = on;
    writeLine(m_out, j, m_flush_each_line);
}

void EventWriter::out(TimeNs t, std::string_view op, std::span<const int> args) {
    if (!m_out) return;
    auto j = event(stampMs(t), "out");
    j["op"] = op;
    j["args"] = Json::array();
    for (int a : args)
        j["args"].push_back(a);
    writeLine(m_out, j, m_flush_each_line);
}

} // namespace tavy
