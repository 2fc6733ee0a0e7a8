/*
 * Turns what a tone stream does to its fakes into timeline text, and builds the stream with those
 * fakes around it. The trace, show sink, serial lines and tone output append to one shared
 * Timeline, so events of different kinds keep their relative order. StreamRig connects the fakes
 * to a clock and a new stream; tests then move the clock and compare the strings.
 * IdleSkippingClock stands between the virtual timer and the callback to count ticks run and
 * skipped.
 */
#include "engine/engine_support.h"

#include <cstdio>

namespace tavy::test {

// Whole milliseconds only: the division drops any remainder, so two events within one millisecond
// differ only by their order.
void Timeline::add(TimeNs t, const std::string& what) {
    m_events.push_back(std::to_string(t / kNsPerMs) + " " + what);
}

std::vector<std::string> Timeline::only(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> result;
    for (const std::string& event : m_events) {
        // Matching starts after the time, so "on" finds "1000 on0" but not "0 out.on0".
        const std::string what = event.substr(event.find(' ') + 1);
        for (const char* prefix : prefixes) {
            if (what.rfind(prefix, 0) == 0) {
                result.push_back(event);
                // One match is enough; without the break an event fitting two prefixes would be
                // listed twice.
                break;
            }
        }
    }
    return result;
}

std::string showText(std::uint32_t w) {
    if (w == 32) return "SP";
    // The range excludes control codes and 127: 126 gives "~", 127 gives "0x7F" and a line feed
    // "0xA".
    if (w > 32 && w < 127) return std::string(1, static_cast<char>(w));
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(w));
    return text;
}

void RecordingShowSink::postShowChar(std::uint32_t w, TimeNs t) noexcept {
    posts.push_back(w);
    m_timeline.add(t, "show " + showText(w));
}

void RecordingTrace::tone(TimeNs t, bool on, int kind) noexcept {
    m_timeline.add(t, (on ? "on" : "off") + std::to_string(kind));
}

void RecordingTrace::rts(TimeNs t, bool on) noexcept {
    m_timeline.add(t, on ? "rts+" : "rts-");
}

void RecordingSerialLines::setRts(bool on) noexcept {
    // Adds no event, because the "rts+" and "rts-" entries come from RecordingTrace::rts.
    rts = on;
}

void RecordingSerialLines::setDtr(bool on) noexcept {
    dtr = on;
    m_timeline.add(m_clock.now(), on ? "dtr+" : "dtr-");
}

bool RecordingSerialLines::modemStatus(std::uint32_t& bits) noexcept {
    bits = status;
    return statusReadable;
}

void RecordingToneOutput::setTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                                  std::uint8_t reverb) {
    // The call carries no time, so the event is always stamped 0.
    m_timeline.add(0, "out.setTone " + std::to_string(program) + " " + std::to_string(key) + " " +
                          std::to_string(volume) + " " + std::to_string(reverb));
}

void RecordingToneOutput::toneOn(int kind, TimeNs t) noexcept {
    m_timeline.add(t, "out.on" + std::to_string(kind));
}

void RecordingToneOutput::toneOff(int kind, TimeNs t) noexcept {
    m_timeline.add(t, "out.off" + std::to_string(kind));
}

unsigned IdleSkippingClock::startTimer(unsigned period_ms, unsigned resolution_ms,
                                       TimerCallback callback, void* user) {
    // The base clock keeps this raw pointer as user data, so each Timer has its own heap block
    // that stays put when m_timers grows.
    auto timer = std::make_unique<Timer>(Timer{callback, user, 0, 0, this});
    timer->id =
        VirtualClock::startTimer(period_ms, resolution_ms, &IdleSkippingClock::tick, timer.get());
    const unsigned id = timer->id;
    m_timers.push_back(std::move(timer));
    return id;
}

bool IdleSkippingClock::skipTicks(unsigned timer_id, unsigned count) noexcept {
    // Replaces any remaining count rather than adding to it. With 3, the next three ticks only
    // count as skipped and the fourth runs the callback.
    for (const auto& timer : m_timers)
        if (timer->id == timer_id) timer->skip = count;
    return true;
}

void IdleSkippingClock::tick(unsigned timer_id, void* user) {
    auto* timer = static_cast<Timer*>(user);
    if (timer->skip > 0) {
        --timer->skip;
        ++timer->clock->skipped;
        return;
    }
    ++timer->clock->ran;
    timer->callback(timer_id, timer->user);
}

StreamRig::StreamRig(const Options& options, Clock* given_clock) {
    if (given_clock == nullptr) {
        ownClock = std::make_unique<VirtualClock>();
        vclock = ownClock.get();
        clock = vclock;
    } else {
        clock = given_clock;
        // Stays null for a clock of another kind, and runTo needs it set.
        vclock = dynamic_cast<VirtualClock*>(given_clock);
    }
    if (options.with_port) port = std::make_unique<RecordingSerialLines>(timeline, *clock);
    ToneParams params;
    params.SpeedCpm = options.speed_cpm;
    params.CrTimeMs = options.cr_ms;
    params.SendAutoCR = options.send_auto_cr;
    params.InstantSideTone = options.instant_side_tone;
    keyboard.reportsEdges = options.keyboard_edges;
    std::unique_ptr<ToneOutput> output;
    if (options.with_output) output = std::make_unique<RecordingToneOutput>(timeline);
    // The links refer to the rig's own members, which are declared before the stream and so
    // outlive it.
    StreamLinks links{*clock,    show,  options.with_pause ? &pause : nullptr, &trace, &keyboard,
                      &joystick, &edges};
    stream = std::make_unique<TONESTM>(options.mode, params, options.joy_id, port.get(),
                                       options.flags, std::move(output), links);
    if (options.started) stream->start();
}

void StreamRig::put(const std::string& text) {
    // The cast keeps bytes above 127 positive where char is signed: 0xCE is passed as 206.
    for (const char c : text)
        stream->PutChar(static_cast<std::uint8_t>(c));
}

} // namespace tavy::test
