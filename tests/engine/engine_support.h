#pragma once
// Recording fakes of the engine's interfaces and a rig that builds a tone stream on VirtualClock.
//
// Everything the stream does to the outside lands in one timeline of short text events, in the
// order it happened, so a test states the expected timeline by hand:
//   "600 on1" / "720 off1"   ToneOn / ToneOff of kind 1 at 600 / 720 ms
//   "600 rts+" / "720 rts-"  the serial port's RTS line
//   "600 dtr+"               the serial port's DTR line
//   "2160 show P"            a WM_SHOWCHAR post: printable ASCII as itself, the space as SP, else
//                            hex ("show 0xFFA5")
//   "0 out.on1"              the tone output's own toneOn / toneOff / setTone calls

#include "engine/engine_trace.h"
#include "engine/key_edge.h"
#include "engine/key_edge_reporter.h"
#include "engine/key_source.h"
#include "engine/pause_source.h"
#include "engine/serial_lines.h"
#include "engine/show_char_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_stream.h"
#include "platform/virtual_clock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavy::test {

constexpr TimeNs ms(std::int64_t n) {
    return n * kNsPerMs;
}

// The shared timeline of one test.
class Timeline {
public:
    void add(TimeNs t, const std::string& what);
    const std::vector<std::string>& all() const { return m_events; }
    // Only the events whose text (after the time) starts with one of the prefixes.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const;
    void clear() { m_events.clear(); }

private:
    std::vector<std::string> m_events;
};

std::string showText(std::uint32_t w);

class RecordingShowSink : public ShowCharSink {
public:
    explicit RecordingShowSink(Timeline& timeline) : m_timeline(timeline) {}
    void postShowChar(std::uint32_t w, TimeNs t) noexcept override;
    std::vector<std::uint32_t> posts; // the values alone, in order

private:
    Timeline& m_timeline;
};

class RecordingTrace : public EngineTrace {
public:
    explicit RecordingTrace(Timeline& timeline) : m_timeline(timeline) {}
    void tone(TimeNs t, bool on, int kind) noexcept override;
    void rts(TimeNs t, bool on) noexcept override;
    void out(TimeNs, const char*, int, const int*) noexcept override {}

private:
    Timeline& m_timeline;
};

// A serial port whose lines are recorded (with the clock's time) and whose modem status is set by
// the test.
class RecordingSerialLines : public SerialLines {
public:
    RecordingSerialLines(Timeline& timeline, const Clock& clock)
        : m_timeline(timeline), m_clock(clock) {}
    void setRts(bool on) noexcept override;
    void setDtr(bool on) noexcept override;
    bool modemStatus(std::uint32_t& bits) noexcept override;

    bool rts = false;
    bool dtr = false;
    std::uint32_t status = 0;
    bool statusReadable = true;

private:
    Timeline& m_timeline;
    const Clock& m_clock;
};

class RecordingToneOutput : public ToneOutput {
public:
    explicit RecordingToneOutput(Timeline& timeline) : m_timeline(timeline) {}
    void setTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                 std::uint8_t reverb) override;
    void toneOn(int kind, TimeNs t) noexcept override;
    void toneOff(int kind, TimeNs t) noexcept override;

private:
    Timeline& m_timeline;
};

class FakePause : public PauseSource {
public:
    bool paused() const noexcept override { return value; }
    bool value = false;
};

// Contacts set by the test (from any thread). With `reportsEdges`, also an edge source whose
// changes are made with set() (from one thread at a time).
class FakeKeys : public KeySource, private KeyEdgeSource {
public:
    int readKey() noexcept override { return bits.load(std::memory_order_relaxed); }
    KeyEdgeSource* edgeSource() noexcept override { return reportsEdges ? this : nullptr; }
    void set(int contacts) noexcept {
        if (bits.exchange(contacts, std::memory_order_relaxed) != contacts)
            m_edges.report(contacts);
    }
    std::atomic<int> bits{0};
    bool reportsEdges = false;

private:
    void startEdges(KeyEdgeSink& lane, const Clock& clock) override { m_edges.start(lane, clock); }
    void stopEdges() noexcept override { m_edges.stop(); }
    int contactsNow() noexcept override { return readKey(); }
    KeyEdgeReporter m_edges;
};

// A VirtualClock whose timers cannot be started.
class NoTimerClock : public VirtualClock {
public:
    unsigned startTimer(unsigned, unsigned, TimerCallback, void*) override { return 0; }
};

// A VirtualClock that writes "timer.start" (with the time) to the timeline when a timer starts, so
// a test sees where the timer's life begins among everything else the stream did.
class TimerRecordingClock : public VirtualClock {
public:
    explicit TimerRecordingClock(Timeline& timeline) : m_timeline(timeline) {}
    unsigned startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                        void* user) override {
        m_timeline.add(now(), "timer.start");
        return VirtualClock::startTimer(period_ms, resolution_ms, callback, user);
    }

private:
    Timeline& m_timeline;
};

// A VirtualClock that lets the ticks a callback calls idle pass without running them, as
// RealClock's timer thread sleeps through them; counts the ticks it ran and those it let pass.
class IdleSkippingClock : public VirtualClock {
public:
    unsigned startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                        void* user) override;
    bool skipTicks(unsigned timer_id, unsigned count) noexcept override;

    int ran = 0;
    int skipped = 0;

private:
    struct Timer {
        TimerCallback callback;
        void* user;
        unsigned id = 0;
        unsigned skip = 0;
        IdleSkippingClock* clock;
    };
    static void tick(unsigned timer_id, void* user);
    std::vector<std::unique_ptr<Timer>> m_timers;
};

// A VirtualClock with narrow resolution limits.
class LimitedClock : public VirtualClock {
public:
    LimitedClock(unsigned min_ms, unsigned max_ms) : m_min(min_ms), m_max(max_ms) {}
    unsigned minResolutionMs() const override { return m_min; }
    unsigned maxResolutionMs() const override { return m_max; }

private:
    unsigned m_min, m_max;
};

// The key edges a stream reports, as "t_ms contacts".
class RecordingEdges : public KeyEdgeSink {
public:
    void keyEdge(const KeyEdge& edge) noexcept override {
        edges.push_back(std::to_string(edge.t / 1'000'000) + " " + std::to_string(edge.contacts));
    }
    std::vector<std::string> edges;
};

// Everything a stream needs, built on a VirtualClock at time 0.
struct StreamRig {
    struct Options {
        int mode = 0; // receive practice
        int speed_cpm = 50;
        int cr_ms = 1000;
        int flags = 0;
        int send_auto_cr = 0;
        int joy_id = -1;
        bool with_port = false;
        bool with_output = false;
        bool with_pause = false;
        bool started = true; // false: the test calls stream->start() itself
        bool instant_side_tone = false;
        bool keyboard_edges = false; // the keyboard reports its edges
    };

    StreamRig() : StreamRig(Options{}) {}
    explicit StreamRig(const Options& options, Clock* clock = nullptr);

    // Queues every byte of the text with PutChar.
    void put(const std::string& text);
    // Moves the clock on to the time (ms).
    void runTo(std::int64_t t_ms) { vclock->advanceTo(ms(t_ms)); }
    std::vector<std::string> events() const { return timeline.all(); }
    std::vector<std::string> tones() const { return timeline.only({"on", "off"}); }
    std::vector<std::string> shows() const { return timeline.only({"show"}); }

    std::unique_ptr<VirtualClock> ownClock;
    VirtualClock* vclock = nullptr; // nullptr when the test handed in another clock
    Clock* clock = nullptr;
    Timeline timeline;
    RecordingShowSink show{timeline};
    RecordingTrace trace{timeline};
    std::unique_ptr<RecordingSerialLines> port;
    FakePause pause;
    FakeKeys keyboard;
    FakeKeys joystick;
    RecordingEdges edges;
    std::unique_ptr<TONESTM> stream;
};

} // namespace tavy::test
