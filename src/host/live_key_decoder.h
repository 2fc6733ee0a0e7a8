#pragma once
// Send practice with a straight key, decoded live by the decoder that learns the hand: the memo
// shows what the AdaptiveDecoder reads from the key's edges, in place of the built-in decoder's
// characters, and every element it measures goes to the practice channel for the timing strip
// and the timeline.
//
// The stream's decoder timer hands over the key's edges (KeyEdgeSink) and its own posts
// (ShowCharSink, standing in for the channel). Of those posts only the alphabet switch keys pass,
// in order with the edges; the built-in decoder's characters, spaces, line feeds and its own
// automatic switch are dropped, and the adaptive decoder posts its own. Both arrive on the timer
// thread, so they go through a lock-free ring to the live decoder's own timer, which runs the
// decoder every 10 ms: time has to pass to close a character or a word.
//
// The edges may carry the moment the key moved, a little before the timer that hands them over
// wakes (up to one decoder tick). The decoder is therefore moved on only to a moment that no edge
// still on its way can precede, kHandoverLag behind the clock; a character shows that much later.
//
// Thread contract:
//   practice thread    - start (before the stream's timers start), finish (after they stopped);
//   stream timer       - keyEdge, postShowChar (no allocation, lock or block);
//   own timer          - the decoder, posting to the channel (no allocation, lock or block).

#include "engine/clock.h"
#include "engine/key_edge.h"
#include "engine/show_char_sink.h"
#include "host/practice_channel.h"
#include "engine/spsc_ring.h"
#include "training/adaptive_decoder.h"
#include "training/sending_timing_tally.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace tavy {

struct LiveDecoderSettings {
    double first_unit_ms = 60.0; // the decoder's first guess: the set speed's dot
    bool wabun = false;          // the alphabet at the start
    bool auto_switch = false;    // switch on ﾎﾚ / ﾗﾀ
    int auto_cr_dots = 0;        // a line feed after this many dots of silence; 0 never
};

class LiveKeyDecoder final : public KeyEdgeSink, public ShowCharSink, private AdaptiveDecoderSink {
public:
    // How far behind the clock the decoder runs (see above).
    static constexpr TimeNs kHandoverLag = 20 * kNsPerMs;
    static constexpr unsigned kPeriodMs = 10;

    // Both must outlive the decoder.
    LiveKeyDecoder(Clock& clock, PracticeChannel& channel) : m_clock(clock), m_channel(channel) {}
    ~LiveKeyDecoder() override;
    LiveKeyDecoder(const LiveKeyDecoder&) = delete;
    LiveKeyDecoder& operator=(const LiveKeyDecoder&) = delete;

    // Practice thread: a new practice whose timeline starts at `t`. False when the clock could not
    // start the decoder's timer (the memo then shows nothing that is keyed).
    bool start(const LiveDecoderSettings& settings, TimeNs t);
    // Practice thread: the stream has stopped at `t`. Completes what is still open and returns the
    // summary of the practice's sending.
    SendingTimingSummary finish(TimeNs t);
    bool running() const { return m_timer_id != 0; }

    // Edges lost to a full ring (a decoder timer that could not run for seconds).
    std::uint64_t droppedEdges() const { return m_dropped.load(std::memory_order_relaxed); }

    // The stream's decoder timer.
    void keyEdge(const KeyEdge& edge) noexcept override;
    void postShowChar(std::uint32_t w, TimeNs t) noexcept override;

private:
    struct Input {
        enum class Kind : std::uint8_t { Edge, Alphabet };
        Kind kind;
        TimeNs t;
        int value; // Edge: the contacts; Alphabet: 1 Wabun, 0 Latin
    };

    static void onTimer(unsigned timer_id, void* user);
    void push(const Input& input) noexcept;
    // Takes every input handed over and moves the decoder on to `upto`.
    void run(TimeNs upto) noexcept;
    void silenceTo(TimeNs upto) noexcept;

    void postShow(std::uint32_t w, TimeNs t) noexcept override;
    void elementMeasured(const MeasuredElement& element) noexcept override;

    Clock& m_clock;
    PracticeChannel& m_channel;
    unsigned m_timer_id = 0;

    // The stream's timer side.
    SpscRing<Input, 1024> m_inputs;
    std::atomic<std::uint64_t> m_dropped{0};
    TimeNs m_last_char_post = -1; // the built-in decoder's last character post

    // The decoder's side.
    LiveDecoderSettings m_settings;
    std::optional<AdaptiveDecoder> m_decoder;
    SendingTimingTally m_timing;
    bool m_down = false;
    TimeNs m_silent_since = 0; // the last key-up, or the start
    bool m_line_fed = false;   // the line feed of this silence is posted
};

} // namespace tavy
