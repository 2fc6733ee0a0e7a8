#pragma once
// Fakes for the MIDI and BEEP output tests: a recording MIDI device, a clock that stands still
// unless moved, a message sink that keeps what it was shown, and a trace that keeps the output
// events.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "platform/midi_out.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

// What a FakeMidiOut was asked to do, in order.
struct MidiLog {
    struct Sent {
        std::uint32_t msg;
        TimeNs t;
    };
    int opened_id = -1;
    std::vector<std::string> calls; // "open", "reset", "close"
    std::vector<Sent> sent;
    struct Prepared {
        std::uint32_t note_on;
        std::size_t after_sent; // how many messages had been sent before it
        bool operator==(const Prepared&) const = default;
    };
    std::vector<Prepared> prepared;

    std::vector<std::uint32_t> messages() const;
    void clear();
};

class FakeMidiOut : public MidiOut {
public:
    explicit FakeMidiOut(MidiLog& log) : m_log(log) {}
    bool opens = true;

    bool open(int device_id) override;
    void shortMsg(std::uint32_t msg, TimeNs t) noexcept override;
    void prepareNote(std::uint32_t note_on) noexcept override;
    void reset(TimeNs t) noexcept override;
    void close() noexcept override;

private:
    MidiLog& m_log;
};

class SteppedClock : public Clock {
public:
    TimeNs now_ns = 0;
    TimeNs now() const override { return now_ns; }
    void sleepMs(int ms) override { now_ns += ms * kNsPerMs; }
    unsigned startTimer(unsigned, unsigned, TimerCallback, void*) override { return 0; }
    void killTimer(unsigned) override {}
};

class RecordingMessages : public MessageSink {
public:
    struct Shown {
        std::string text;
        std::string caption;
    };
    std::vector<Shown> shown;
    void showMessage(std::string_view text, std::string_view caption) override {
        shown.push_back({std::string(text), std::string(caption)});
    }
};

// Keeps the "out" events of the trace; tone and RTS events are not ours to check here.
class RecordingTrace : public EngineTrace {
public:
    struct Out {
        TimeNs t;
        std::string op;
        std::vector<int> args;
        bool operator==(const Out&) const = default;
    };
    std::vector<Out> outs;
    void tone(TimeNs, bool, int) noexcept override {}
    void rts(TimeNs, bool) noexcept override {}
    void out(TimeNs t, const char* op, int argc, const int* argv) noexcept override {
        outs.push_back({t, op, std::vector<int>(argv, argv + argc)});
    }
};

} // namespace tavy
