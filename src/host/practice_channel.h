#pragma once
// The one ordered channel from a practice to the host's main thread (the window's, or tavy-cli's),
// which writes the timeline and hands everything the user sees to the host's PracticeView.
//
// Everything the practice shows travels through one lock-free queue, in the order it happened:
//   - the timer thread's WM_SHOWCHAR posts and tone, RTS and output events (never blocking);
//   - the practice thread's synchronous calls (memo lines, status panels, messages): the caller
//     pushes a marker behind every earlier post and waits until the main thread has reached the
//     marker and applied the call, so a call always follows the posts made before it;
//   - the end of the practice.
// In real time a character to show, a call and the end wake the main thread at once; the tone,
// RTS and output events before them travel in the same wake-up (or wake it in batches), and the
// timeline is flushed once per batch applied.
// Under VirtualClock the drain gate (waitUntilDrained) keeps the clock from moving on while the
// main thread lags behind by more than a bounded number of posts, so the queue never fills and
// nothing is ever dropped there.
//
// Thread contract:
//   timer thread          - postShowChar, tone, rts, out, elementMeasured (lock-free, no
//                           allocation);
//   practice thread       - addMemoLine, setStatusPanel, sendingTimed, showMessage, setOrigin,
//                           practiceDone,
//                           waitUntilDrained (blocking);
//   main thread           - construction, consumeUntilDone (a blocking consumer: tavy-cli) or
//                           applyReady on each wake-up of wakeFd (an event loop: the window),
//                           windowStatus, closeDown; the synchronous calls made on it (messages
//                           while settings load) are applied at once.
//   any other thread      - showMessage (an audio device that fails while playing).
//
// A synchronous call may run a nested event loop on the main thread (a modal message box); the
// posts that arrive meanwhile are applied by nested applyReady calls, so the memo keeps filling.
// After closeDown every synchronous call returns at once without being applied, so a practice
// that ends while the program shuts down never waits for a main thread that has stopped
// consuming.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/show_char_sink.h"
#include "host/event_writer.h"
#include "host/practice_view.h"
#include "platform/post_queue.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace tavy {

// One item of the channel. Trivially copyable, built on the timer thread without allocation.
struct PracticePost {
    enum class Kind : std::uint8_t { Show, Tone, Rts, Out, Element, Call, Done };
    Kind kind = Kind::Show;
    bool on = false;           // Tone, Rts
    std::uint32_t w = 0;       // Show: wParam; Tone: the tone kind; Element: the KeyedElement
    TimeNs t = 0;              // clock time
    const char* op = "";       // Out: a string literal
    int argc = 0;              // Out
    std::array<int, 4> argv{}; // Out; Element: its length in us and in thousandths of a unit
};

// Sized for a real-time run: at 500 characters per minute a tick comes every 12 ms with at most a
// show post, two tone events and their RTS and output events; 16384 cells hold well over 10 s.
constexpr std::size_t kPracticePostCapacity = 16384;

// How the practice thread and the main thread hand posts over when the other side has nothing yet.
enum class Handoff {
    Block, // real time: posts come milliseconds apart, so a spin would only burn the CPU
    Spin,  // virtual clock: a handoff at almost every tick; yielding a moment before blocking
           // saves the two context switches of a blocked handoff
};

// An action due at a time on the practice's timeline (0 = the tone stream's construction).
struct TimedAction {
    TimeNs t;
    std::function<void()> action;
};

class PracticeChannel final : public ShowCharSink, public EngineTrace, public MessageSink {
public:
    // Built on the main thread, which it takes as the consumer. Output-level events are kept only
    // with `trace_output`.
    PracticeChannel(const Clock& clock, EventWriter& events, PracticeView& view, bool trace_output,
                    Handoff handoff);

    // Timer thread.
    void postShowChar(std::uint32_t w, TimeNs t) noexcept override;
    void tone(TimeNs t, bool on, int kind) noexcept override;
    void rts(TimeNs t, bool on) noexcept override;
    void out(TimeNs t, const char* op, int argc, const int* argv) noexcept override;
    // The decoder thread of send practice: an element the adaptive decoder measured.
    void elementMeasured(const MeasuredElement& element) noexcept;

    // Synchronous calls (see the thread contract).
    void showMessage(std::string_view text, std::string_view caption = {}) override;
    void addMemoLine(std::string_view text);
    void setStatusPanel(int panel, std::string_view text);
    // The summary of a send practice's keying, at its end.
    void sendingTimed(const SendingTimingSummary& summary);
    // The tone stream was built at clock time t: the timeline's 0.
    void setOrigin(TimeNs t);
    // The practice has ended; the main thread's consumeUntilDone returns after it.
    void practiceDone();

    // The VirtualClock's drain gate: blocks until the main thread has caught up.
    void waitUntilDrained();

    // Main thread: applies the channel until the practice has ended. `real_time_actions` (sorted by
    // time) are carried out by the main thread when the practice clock reaches origin + t; a
    // virtual run schedules its actions on the clock instead and passes none.
    void consumeUntilDone(std::vector<TimedAction> real_time_actions);

    // Main thread, for an event loop: the eventfd that becomes readable when posts wait, and the
    // drain to run on each wake-up (it clears the wake-up first). True when the end of the
    // practice was among the posts applied.
    int wakeFd() const noexcept { return m_posts.wakeFd(); }
    bool applyReady();

    // Main thread: a status panel the window sets itself (path, elapsed time, counter, tone
    // label), written to the timeline at the clock's time now.
    void windowStatus(int panel, std::string_view text);

    // Main thread: the program is shutting down. Synchronous calls waiting now and from now on
    // return at once unapplied; posts are still taken (and dropped) so the practice can end.
    void closeDown();
    // Posts lost to a full queue (a real-time consumer that fell too far behind).
    std::uint64_t overflowCount() const { return m_posts.overflowCount(); }

private:
    // Applies `call` on the main thread at clock time now, behind every earlier post.
    void callOnMain(std::function<void(TimeNs)> call);
    void push(const PracticePost& post, PostWake wake) noexcept;
    // A marker that must not be lost: waits (practice thread only) until the queue has room.
    void pushSurely(const PracticePost& post);
    void apply(const PracticePost& post);
    // Main thread: applies the posts ready now; true when the end of the practice was among them.
    bool applyWaiting();
    void markApplied(std::uint64_t count);
    // Milliseconds until the next real-time action is due, -1 when none is pending yet.
    int msUntil(const std::vector<TimedAction>& actions, std::size_t next) const;

    const Clock& m_clock;
    EventWriter& m_events;
    PracticeView& m_view;
    const bool m_trace_output;
    const int m_handoff_spins;
    const std::thread::id m_main_thread;

    PostQueue<PracticePost, kPracticePostCapacity> m_posts;
    std::atomic<std::uint64_t> m_pushed{0};
    std::atomic<std::uint64_t> m_applied{0};
    std::mutex m_drain_mutex;
    std::condition_variable m_drain_cv;

    // One synchronous call at a time: the caller holds m_caller_mutex for the whole call.
    std::mutex m_caller_mutex;
    std::mutex m_call_mutex;
    std::condition_variable m_call_cv;
    std::function<void(TimeNs)> m_call; // guarded by m_call_mutex
    bool m_call_done = false;           // guarded by m_call_mutex
    bool m_closed = false;              // guarded by m_call_mutex

    // Main thread only.
    std::optional<TimeNs> m_origin;
    bool m_showing = false; // inside the view's WMShowChar: the batch's end flushes the timeline
    bool m_done_waiting = false; // the end was applied by windowStatus, not yet reported
};

} // namespace tavy
