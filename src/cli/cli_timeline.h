#pragma once
// tavy-cli's stand-in for the main window's message loop: one ordered channel from the practice to
// the CLI's main thread, which writes the timeline and keeps the practice memo.
//
// Everything the practice shows travels through one lock-free queue, in the order it happened:
//   - the timer thread's WM_SHOWCHAR posts and tone, RTS and output events (never blocking);
//   - the practice thread's synchronous calls (memo lines, status panels, messages): the caller
//     pushes a marker behind every earlier post and waits until the main thread has reached the
//     marker and applied the call, so a call always follows the posts made before it;
//   - the end of the practice.
// Under VirtualClock the drain gate (waitUntilDrained) keeps the clock from moving on while the
// main thread lags behind by more than a bounded number of posts, so the queue never fills and
// nothing is ever dropped there.
//
// Thread contract:
//   timer thread          - postShowChar, tone, rts, out (lock-free, no allocation);
//   practice thread       - addMemoLine, setStatusPanel, showMessage, setOrigin, practiceDone,
//                           waitUntilDrained (blocking);
//   main thread           - construction, consumeUntilDone, memo; the synchronous calls made on
//                           it (messages while settings load) are applied at once.
//   any other thread      - showMessage (an audio device that fails while playing).

#include "cli/event_writer.h"
#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/show_char_sink.h"
#include "platform/post_queue.h"
#include "practice/practice_memo.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

namespace tavy {

class SettingsModel;

// One item of the channel. Trivially copyable, built on the timer thread without allocation.
struct CliPost {
    enum class Kind : std::uint8_t { Show, Tone, Rts, Out, Call, Done };
    Kind kind = Kind::Show;
    bool on = false;     // Tone, Rts
    std::uint32_t w = 0; // Show: wParam; Tone: the tone kind
    TimeNs t = 0;        // clock time
    const char* op = ""; // Out: a string literal
    int argc = 0;        // Out
    std::array<int, 4> argv{};
};

// Sized for a real-time run: at 500 characters per minute a tick comes every 12 ms with at most a
// show post, two tone events and their RTS and output events; 16384 cells hold well over 10 s.
constexpr std::size_t kCliPostCapacity = 16384;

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

class CliTimeline final : public ShowCharSink, public EngineTrace, public MessageSink {
public:
    // Built on the main thread. Messages go to `err` as well as to the timeline; output-level
    // events are kept only with `trace_output`.
    CliTimeline(const Clock& clock, EventWriter& events, std::ostream& err, bool trace_output,
                Handoff handoff);

    // Timer thread.
    void postShowChar(std::uint32_t w, TimeNs t) noexcept override;
    void tone(TimeNs t, bool on, int kind) noexcept override;
    void rts(TimeNs t, bool on) noexcept override;
    void out(TimeNs t, const char* op, int argc, const int* argv) noexcept override;

    // Synchronous calls (see the thread contract).
    void showMessage(std::string_view text, std::string_view caption = {}) override;
    void addMemoLine(std::string_view text);
    void setStatusPanel(int panel, std::string_view text);
    // The tone stream was built at clock time t: the timeline's 0.
    void setOrigin(TimeNs t);
    // The practice has ended; the main thread's consumeUntilDone returns after it.
    void practiceDone();

    // The VirtualClock's drain gate: blocks until the main thread has caught up.
    void waitUntilDrained();

    // Main thread: applies the channel until the practice has ended. `real_time_actions` (sorted by
    // time) are carried out by the main thread when the practice clock reaches origin + t; a
    // virtual run schedules its actions on the clock instead and passes none. `settings` gives the
    // display mode, read anew for every character.
    void consumeUntilDone(const SettingsModel& settings,
                          std::vector<TimedAction> real_time_actions);

    const PracticeMemo& memo() const { return m_memo; }
    // Posts lost to a full queue (a real-time consumer that fell too far behind).
    std::uint64_t overflowCount() const { return m_posts.overflowCount(); }

private:
    // Applies `call` on the main thread at clock time now, behind every earlier post.
    void callOnMain(std::function<void(TimeNs)> call);
    void push(const CliPost& post) noexcept;
    // A marker that must not be lost: waits (practice thread only) until the queue has room.
    void pushSurely(const CliPost& post);
    void apply(const CliPost& post, const SettingsModel& settings);
    void markApplied(std::uint64_t count);
    // Milliseconds until the next real-time action is due, -1 when none is pending yet.
    int msUntil(const std::vector<TimedAction>& actions, std::size_t next) const;

    const Clock& m_clock;
    EventWriter& m_events;
    std::ostream& m_err;
    const bool m_trace_output;
    const int m_handoff_spins;
    const std::thread::id m_main_thread;

    PostQueue<CliPost, kCliPostCapacity> m_posts;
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

    // Main thread only.
    PracticeMemo m_memo;
    std::optional<TimeNs> m_origin;
};

} // namespace tavy
