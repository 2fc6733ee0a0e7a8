#include "host/practice_channel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

namespace tavy {

namespace {

// A handoff between the practice thread and the main thread costs two context switches when both
// block. On the virtual clock one comes at almost every tick, so both sides first yield for a
// moment (a few microseconds, longer than the main thread needs to apply a tick's posts) before
// they block. In real time the posts are milliseconds apart: the spin would never find one, and
// its yields would cost more CPU than the whole practice, so real time blocks at once.
constexpr int kHandoffSpins = 64;

// How far the virtual clock may run ahead of the main thread, in posts not yet applied. One instant
// adds a handful of posts, so a queue a quarter full can never overflow before the clock waits,
// and nothing is lost; letting the main thread lag by up to this much keeps the two threads
// working side by side instead of handing over at every tick (3 to 4 times faster). What is
// written does not change: the order is the queue's.
constexpr std::uint64_t kMaxUnappliedPosts = kPracticePostCapacity / 4;

// In real time only a character to show (and the practice thread's calls) wakes the main thread
// at once; the tone, RTS and output events before it travel with it, or wake it once this many
// wait (about a second and a half of keying at 500 cpm). At 500 cpm that is one wake-up per
// character instead of five or more. The timeline's lines and their order do not change.
constexpr std::size_t kRealTimeEventBatch = 64;

} // namespace

PracticeChannel::PracticeChannel(const Clock& clock, EventWriter& events, PracticeView& view,
                                 bool trace_output, Handoff handoff)
    : m_clock(clock), m_events(events), m_view(view), m_trace_output(trace_output),
      m_handoff_spins(handoff == Handoff::Spin ? kHandoffSpins : 0),
      m_main_thread(std::this_thread::get_id()),
      m_posts(handoff == Handoff::Block ? kRealTimeEventBatch : 1) {}

void PracticeChannel::push(const PracticePost& post, PostWake wake) noexcept {
    if (m_posts.tryPush(post, wake)) m_pushed.fetch_add(1, std::memory_order_acq_rel);
}

void PracticeChannel::pushSurely(const PracticePost& post) {
    // The queue is full only when a real-time consumer has fallen far behind; give it time.
    while (!m_posts.tryPush(post))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_pushed.fetch_add(1, std::memory_order_acq_rel);
}

void PracticeChannel::postShowChar(std::uint32_t w, TimeNs t) noexcept {
    PracticePost post;
    post.kind = PracticePost::Kind::Show;
    post.w = w;
    post.t = t;
    push(post, PostWake::Now);
}

void PracticeChannel::tone(TimeNs t, bool on, int kind) noexcept {
    PracticePost post;
    post.kind = PracticePost::Kind::Tone;
    post.on = on;
    post.w = static_cast<std::uint32_t>(kind);
    post.t = t;
    push(post, PostWake::Later);
}

void PracticeChannel::rts(TimeNs t, bool on) noexcept {
    PracticePost post;
    post.kind = PracticePost::Kind::Rts;
    post.on = on;
    post.t = t;
    push(post, PostWake::Later);
}

void PracticeChannel::out(TimeNs t, const char* op, int argc, const int* argv) noexcept {
    if (!m_trace_output) return;
    PracticePost post;
    post.kind = PracticePost::Kind::Out;
    post.t = t;
    post.op = op;
    post.argc = std::clamp(argc, 0, static_cast<int>(post.argv.size()));
    std::copy_n(argv, post.argc, post.argv.begin());
    push(post, PostWake::Later);
}

void PracticeChannel::elementMeasured(const MeasuredElement& element) noexcept {
    PracticePost post;
    post.kind = PracticePost::Kind::Element;
    post.t = element.end;
    post.w = static_cast<std::uint32_t>(element.kind);
    // Whole microseconds and thousandths of a unit: the timeline's 0.001 rounding, in an int.
    // A key held for longer than half an hour is held at that length.
    constexpr double kMostThousandths = 2e9;
    post.argv[0] = static_cast<int>(std::lround(std::min(element.ms * 1000.0, kMostThousandths)));
    post.argv[1] =
        static_cast<int>(std::lround(std::min(element.units * 1000.0, kMostThousandths)));
    // The timing strip draws each element as it is keyed.
    push(post, PostWake::Now);
}

void PracticeChannel::callOnMain(std::function<void(TimeNs)> call) {
    if (std::this_thread::get_id() == m_main_thread) {
        call(m_clock.now());
        m_events.endBatch();
        return;
    }
    std::lock_guard caller(m_caller_mutex);
    std::unique_lock lock(m_call_mutex);
    if (m_closed) return;
    m_call = std::move(call);
    m_call_done = false;
    PracticePost marker;
    marker.kind = PracticePost::Kind::Call;
    marker.t = m_clock.now();
    pushSurely(marker);
    m_call_cv.wait(lock, [this] { return m_call_done; });
}

void PracticeChannel::showMessage(std::string_view text, std::string_view caption) {
    callOnMain([this, message = std::string(text), title = std::string(caption)](TimeNs t) {
        m_events.message(t, message);
        m_events.endBatch(); // out before the box waits for the user
        m_view.showMessage(message, title);
    });
}

void PracticeChannel::addMemoLine(std::string_view text) {
    callOnMain([this, line = std::string(text)](TimeNs t) {
        m_events.line(t, line);
        m_view.addMemoLine(line);
    });
}

void PracticeChannel::setStatusPanel(int panel, std::string_view text) {
    callOnMain([this, panel, status = std::string(text)](TimeNs t) {
        m_events.status(t, panel, status);
        m_view.setStatusPanel(panel, status);
    });
}

void PracticeChannel::sendingTimed(const SendingTimingSummary& summary) {
    callOnMain([this, summary](TimeNs t) {
        m_events.timing(t, summary);
        m_view.sendingTimed(summary);
    });
}

void PracticeChannel::setOrigin(TimeNs origin) {
    callOnMain([this, origin](TimeNs) {
        m_origin = origin;
        m_events.setOrigin(origin);
    });
}

void PracticeChannel::practiceDone() {
    PracticePost done;
    done.kind = PracticePost::Kind::Done;
    done.t = m_clock.now();
    pushSurely(done);
}

void PracticeChannel::waitUntilDrained() {
    const auto caught_up = [this] {
        return m_pushed.load(std::memory_order_acquire) -
                   m_applied.load(std::memory_order_acquire) <=
               kMaxUnappliedPosts;
    };
    for (int spin = 0; spin < m_handoff_spins; ++spin) {
        if (caught_up()) return;
        std::this_thread::yield();
    }
    std::unique_lock lock(m_drain_mutex);
    m_drain_cv.wait(lock, caught_up);
}

void PracticeChannel::markApplied(std::uint64_t count) {
    {
        // Under the mutex, so a gate that has just found posts waiting cannot miss the wake-up.
        std::lock_guard lock(m_drain_mutex);
        m_applied.fetch_add(count, std::memory_order_acq_rel);
    }
    m_drain_cv.notify_all();
}

void PracticeChannel::windowStatus(int panel, std::string_view text) {
    // A panel the window sets for a character it shows (its count) goes out with that batch.
    if (m_showing) {
        m_events.status(m_clock.now(), panel, text);
        return;
    }
    // The events still waiting in the queue (the tone events before the next character) happened
    // before this panel: they go first, so the timeline keeps its time order. An end taken here
    // is reported by the next applyReady, which the wake-up calls.
    if (applyWaiting()) {
        m_done_waiting = true;
        m_posts.wake();
    }
    m_events.status(m_clock.now(), panel, text);
    m_events.endBatch();
}

void PracticeChannel::closeDown() {
    std::lock_guard lock(m_call_mutex);
    m_closed = true;
    m_call = nullptr;
    m_call_done = true;
    m_call_cv.notify_all();
}

void PracticeChannel::apply(const PracticePost& post) {
    if (m_closed) return; // main thread: the only writer of the flag
    switch (post.kind) {
    case PracticePost::Kind::Show:
        m_events.show(post.t, post.w);
        m_showing = true;
        m_view.WMShowChar(post.w);
        m_showing = false;
        break;
    case PracticePost::Kind::Tone: m_events.tone(post.t, post.on, static_cast<int>(post.w)); break;
    case PracticePost::Kind::Rts: m_events.rts(post.t, post.on); break;
    case PracticePost::Kind::Out:
        m_events.out(post.t, post.op, std::span<const int>(post.argv.data(), post.argc));
        break;
    case PracticePost::Kind::Element: {
        const MeasuredElement element{static_cast<KeyedElement>(post.w), post.t,
                                      post.argv[0] / 1000.0, post.argv[1] / 1000.0};
        m_events.element(element);
        m_view.elementMeasured(element);
        break;
    }
    case PracticePost::Kind::Call: {
        // The call runs unlocked: it may open a modal box whose nested event loop applies the
        // posts that follow (never another call: the caller still holds m_caller_mutex).
        std::function<void(TimeNs)> call;
        {
            std::lock_guard lock(m_call_mutex);
            call = std::move(m_call);
            m_call = nullptr;
        }
        if (call) call(post.t);
        m_events.endBatch(); // the caller goes on with its line already in the timeline
        std::lock_guard lock(m_call_mutex);
        m_call_done = true;
        m_call_cv.notify_all();
        break;
    }
    case PracticePost::Kind::Done: break;
    }
}

int PracticeChannel::msUntil(const std::vector<TimedAction>& actions, std::size_t next) const {
    if (next >= actions.size() || !m_origin) return -1;
    const TimeNs wait_ns = *m_origin + actions[next].t - m_clock.now();
    if (wait_ns <= 0) return 0;
    return static_cast<int>((wait_ns + kNsPerMs - 1) / kNsPerMs);
}

void PracticeChannel::consumeUntilDone(std::vector<TimedAction> real_time_actions) {
    if (std::exchange(m_done_waiting, false)) return;
    std::size_t next_action = 0;
    for (;;) {
        // Real-time actions due now come before the posts that follow them.
        while (msUntil(real_time_actions, next_action) == 0)
            real_time_actions[next_action++].action();

        PracticePost post;
        bool have = m_posts.tryPop(post);
        for (int spin = 0; !have && spin < m_handoff_spins; ++spin) {
            std::this_thread::yield();
            have = m_posts.tryPop(post);
        }
        if (!have) {
            m_posts.waitForItems(msUntil(real_time_actions, next_action));
            continue;
        }
        std::uint64_t applied = 0;
        bool done = false;
        do {
            apply(post);
            ++applied;
            done = post.kind == PracticePost::Kind::Done;
        } while (!done && m_posts.tryPop(post));
        m_events.endBatch();
        markApplied(applied);
        if (done) return;
    }
}

bool PracticeChannel::applyReady() {
    m_posts.clearWakeup();
    const bool done_before = std::exchange(m_done_waiting, false);
    const bool done = applyWaiting() || done_before;
    m_events.endBatch();
    return done;
}

bool PracticeChannel::applyWaiting() {
    bool done = false;
    PracticePost post;
    while (!done && m_posts.tryPop(post)) {
        apply(post);
        markApplied(1);
        done = post.kind == PracticePost::Kind::Done;
    }
    return done;
}

} // namespace tavy
