#pragma once
// `TONESTM`, the tone stream: the Morse engine of one practice session.
//
// It owns the element queue (a `LINGBUF` it alone feeds and drains), one periodic timer on the
// practice clock and one tone output. In receive practice the timer is the keying timer
// (`onKeyingTimer`, one tick per Morse unit, or every ms with stretched spacing) that plays the
// queued characters; in send practice it
// is the 10 ms decoder (`onDecodeTimer`) that samples the key. Both switch the tone through ToneOn
// / ToneOff, which also key the serial port's RTS line, and post what is shown to the practice memo
// through the ShowCharSink.
//
// Thread contract:
//   practice thread - construction, SetTone, start, PutChar, PutEntry, MarkStart, MarkEnd, Pending,
//                     Clear, Finish, destruction (only after Finish has returned);
//   timer thread    - the tick callbacks: taking entries from the queue, the keying and decoder
//                     state, TickCount, MeasTicks, MeasMs, Running, and Wabun in send practice.
// The timer thread exists only from start() on: the output is set up completely (SetTone) before
// any tick can switch it, and starting the timer orders everything the practice thread did before.
// Running, Wabun, TickCount, MeasTicks and MeasMs are atomics; MeasMs is stored before Running
// drops, so Finish returns the final measurement. Everything else of the timer side is touched by
// the timer thread alone.

#include "engine/clock.h"
#include "engine/code_entry.h"
#include "engine/engine_trace.h"
#include "engine/key_decoder.h"
#include "engine/key_edge.h"
#include "engine/key_edge_merge.h"
#include "engine/key_source.h"
#include "engine/keying_step.h"
#include "engine/lingbuf.h"
#include "engine/pause_source.h"
#include "engine/serial_lines.h"
#include "engine/show_char_sink.h"
#include "engine/stretched_spacing.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavy {

// What a stream talks to besides its output.
struct StreamLinks {
    Clock& clock;
    ShowCharSink& show;                 // WM_SHOWCHAR posts
    const PauseSource* pause = nullptr; // nullptr: never paused
    EngineTrace* trace = nullptr;       // nullptr: no trace
    KeySource* keyboard = nullptr;      // send practice: keyboard contacts
    KeySource* joystick = nullptr;      // send practice: joystick contacts (used when JoyId >= 0)
    KeyEdgeSink* edges = nullptr;       // send practice: hears every change of the contacts
};

// Practice modes from this number on are send practice; below it (negative test modes included),
// receive practice.
constexpr int kFirstSendMode = 8;

// The queue holds 256 entries everywhere in this program.
constexpr int kStreamQueueCapacity = 256;

class ToneStreamProbe;

class TONESTM : private DecoderSink {
public:
    // `com_port` nullptr: no port (the invalid handle). `output` nullptr: output 0, none.
    // Nothing ticks until start().
    TONESTM(int mode, const ToneParams& params, int joy_id, SerialLines* com_port, int flags,
            std::unique_ptr<ToneOutput> output, StreamLinks links);
    ~TONESTM() override;

    // The sound set-up, once, after construction and before start.
    void SetTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume, std::uint8_t reverb);

    // Once: raises DTR in send practice and starts the timer, whose first tick comes one period
    // later. If the clock cannot start it, the stream counts as not running and Finish returns at
    // once; a stream never started stays silent and Finish returns at once too.
    void start();

    // Queues one character byte. 0: the queue is nearly full, nothing queued (wait and call again);
    // -1: a control character was queued, or the byte is in neither table (nothing queued);
    // otherwise the character's length in units.
    int PutChar(std::uint8_t c);
    // Queues a record; Put's result (0 when it did not fit).
    int PutEntry(const CodeEntry* entry);
    // The speed-measurement marks. Only Put's limit applies to them, not the nearly-full limit.
    void MarkStart();
    void MarkEnd();
    // Queues End, waits on the clock until the timer has taken it, and returns MeasMs.
    unsigned Finish();
    // The entries queued, or -1 when the queue is nearly full (fewer than 16 places free).
    int Pending() const { return m_queue.Pending(); }
    // Drops everything queued; the character being played finishes.
    void Clear() { m_queue.Clear(); }

    // The contacts of every key source, OR-ed: the keyboard always, the joystick when JoyId >= 0,
    // and the serial port's DSR (dot) and CTS (dash) when a port is given and its status reads.
    int ReadKey();

    // The timer callbacks as the clock calls them (the user pointer is the stream).
    static void onKeyingTimer(unsigned timer_id, void* user);
    static void onDecodeTimer(unsigned timer_id, void* user);
    // The decoder's timer woken by a key edge between its ticks.
    static void onDecodeWake(unsigned timer_id, void* user);

    bool running() const { return m_Running.load(std::memory_order_acquire); }
    bool wabun() const { return m_Wabun.load(std::memory_order_relaxed); }

private:
    // Tests and benchmarks look inside through tone_stream_probe.h.
    friend class ToneStreamProbe;

    unsigned measMs() const { return m_MeasMs.load(std::memory_order_acquire); }
    // The tone dispatch: the output's action (none for output 0), then the RTS line of the port.
    void ToneOn(int kind, TimeNs t);
    void ToneOff(int kind, TimeNs t);
    void post(std::uint32_t w, TimeNs t) { m_links.show.postShowChar(w, t); }
    const CodeEntry* takeEntry() { return reinterpret_cast<const CodeEntry*>(m_queue.Get()); }
    // End taken by either callback: the timer kills itself and the stream stops.
    void stop(unsigned timer_id);

    void keyingTick(unsigned timer_id);
    enum class Carried { Continue, TickOver, Stopped };
    // One keying unit at `t`: the records it takes and the tick. Stopped after End: the stream
    // must not be touched then.
    Carried playUnit(unsigned timer_id, TimeNs t);
    // Takes the keying machine's new state and carries out its actions at `t`.
    Carried carryOut(const KeyingStep& step, unsigned timer_id, TimeNs t);

    void decodeTick(unsigned timer_id);
    // Starts the sources' edge reports when the side tone follows them (instant side tone with a
    // straight key, and every source in use reports its edges); true when it does.
    bool startEdgeSources();
    // The edges reported so far: the key-edge sink hears them, and with the instant side tone they
    // switch it at their own times.
    void takeEdges();
    // The decoder's view of the stream. With the instant side tone the edges switch the tone and
    // the decoder's own switching is not heard.
    void sideToneOn(TimeNs t) noexcept override {
        if (!m_edgeTone) ToneOn(kToneKeyHeld, t);
    }
    void sideToneOff(TimeNs t) noexcept override {
        if (!m_edgeTone) ToneOff(kToneKeyHeld, t);
    }
    void postShow(std::uint32_t w, TimeNs t) noexcept override { post(w, t); }
    bool inWabun() const noexcept override { return wabun(); }
    void setWabun(bool wabun) noexcept override { m_Wabun.store(wabun, std::memory_order_relaxed); }

    LINGBUF m_queue{kStreamQueueCapacity};
    StreamLinks m_links;
    std::unique_ptr<ToneOutput> m_output;
    SerialLines* m_ComPort;
    const bool m_sendPractice;

    unsigned m_UnitMs;
    int m_CrMs;
    unsigned m_TimerId = 0;
    // Half a unit, at least 2 ms, within the clock's limits: handed to the clock with the keying
    // timer.
    unsigned m_TimerRes;
    std::atomic<bool> m_Running{false};
    int m_JoyId;
    std::atomic<int> m_TickCount{0};
    std::atomic<int> m_MeasTicks{0};
    std::atomic<unsigned> m_MeasMs{0};
    std::atomic<bool> m_Wabun;
    bool m_AutoSwitch;
    bool m_CodeDisp;
    bool m_Keyer;
    int m_AutoCrDots;

    // Receive practice: the keying machine (timer thread only) and the clock ms at MeasureStart.
    const KeyingConfig m_keyingConfig;
    KeyingState m_keying;
    std::uint32_t m_measStartMs = 0;
    // Stretched spacing: the timer then ticks every ms and a unit plays when it is due.
    StretchedSpacing m_spacing;
    TimeNs m_timerStartNs = 0;
    int m_lastContacts = 0; // the contacts of the last decoder tick, for the key edges
    bool m_toned = false;   // the unit in progress switched the tone
    // The clock lets idle ticks pass unrun; false once it has said it runs every tick (timer
    // thread only).
    bool m_clockSkipsTicks = true;

    // Send practice: the decoder (timer thread only).
    KeyDecoder m_decoder;
    // Instant side tone: the sources' edges (merged on the timer thread), whether they switch the
    // tone (set before the timer starts), the tone's state by them and the last tick's time.
    const bool m_InstantSideTone;
    KeyEdgeMerge m_edges;
    bool m_edgeTone = false;
    bool m_edgeToneOn = false;
    TimeNs m_lastTickNs = 0;
};

} // namespace tavy
