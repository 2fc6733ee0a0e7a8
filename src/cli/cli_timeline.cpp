#include "cli/cli_timeline.h"

#include "cli/terminal_text.h"
#include "settings/settings_model.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace tavy {

namespace {

// A handoff between the practice thread and the main thread costs two context switches when both
// block. On the virtual clock one comes at almost every tick, so both sides first yield for a
// moment (a few microseconds, longer than the main thread needs to apply a tick's posts) before
// they block; in real time the posts are milliseconds apart and the spin ends at once.
constexpr int kHandoffSpins = 64;

// How far the virtual clock may run ahead of the main thread, in posts not yet applied. One instant
// adds a handful of posts, so a queue a quarter full can never overflow before the clock waits,
// and nothing is lost; letting the main thread lag by up to this much keeps the two threads
// working side by side instead of handing over at every tick (3 to 4 times faster). What is
// written does not change: the order is the queue's.
constexpr std::uint64_t kMaxUnappliedPosts = kCliPostCapacity / 4;

} // namespace

CliTimeline::CliTimeline(const Clock& clock, EventWriter& events, std::ostream& err,
                         bool trace_output)
    : m_clock(clock), m_events(events), m_err(err), m_trace_output(trace_output),
      m_main_thread(std::this_thread::get_id()) {}

void CliTimeline::push(const CliPost& post) noexcept {
    if (m_posts.tryPush(post)) m_pushed.fetch_add(1, std::memory_order_acq_rel);
}

void CliTimeline::pushSurely(const CliPost& post) {
    // The queue is full only when a real-time consumer has fallen far behind; give it time.
    while (!m_posts.tryPush(post))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_pushed.fetch_add(1, std::memory_order_acq_rel);
}

void CliTimeline::postShowChar(std::uint32_t w, TimeNs t) noexcept {
    CliPost post;
    post.kind = CliPost::Kind::Show;
    post.w = w;
    post.t = t;
    push(post);
}

void CliTimeline::tone(TimeNs t, bool on, int kind) noexcept {
    CliPost post;
    post.kind = CliPost::Kind::Tone;
    post.on = on;
    post.w = static_cast<std::uint32_t>(kind);
    post.t = t;
    push(post);
}

void CliTimeline::rts(TimeNs t, bool on) noexcept {
    CliPost post;
    post.kind = CliPost::Kind::Rts;
    post.on = on;
    post.t = t;
    push(post);
}

void CliTimeline::out(TimeNs t, const char* op, int argc, const int* argv) noexcept {
    if (!m_trace_output) return;
    CliPost post;
    post.kind = CliPost::Kind::Out;
    post.t = t;
    post.op = op;
    post.argc = std::clamp(argc, 0, static_cast<int>(post.argv.size()));
    std::copy_n(argv, post.argc, post.argv.begin());
    push(post);
}

void CliTimeline::callOnMain(std::function<void(TimeNs)> call) {
    if (std::this_thread::get_id() == m_main_thread) {
        call(m_clock.now());
        return;
    }
    std::lock_guard caller(m_caller_mutex);
    std::unique_lock lock(m_call_mutex);
    m_call = std::move(call);
    m_call_done = false;
    CliPost marker;
    marker.kind = CliPost::Kind::Call;
    marker.t = m_clock.now();
    pushSurely(marker);
    m_call_cv.wait(lock, [this] { return m_call_done; });
}

void CliTimeline::showMessage(std::string_view text, std::string_view caption) {
    callOnMain([this, message = std::string(text), title = std::string(caption)](TimeNs t) {
        m_events.message(t, message);
        m_err << escapeLines(title.empty() ? message : title + ": " + message);
    });
}

void CliTimeline::addMemoLine(std::string_view text) {
    callOnMain([this, line = std::string(text)](TimeNs t) {
        m_memo.addLine(line);
        m_events.line(t, line);
    });
}

void CliTimeline::setStatusPanel(int panel, std::string_view text) {
    callOnMain(
        [this, panel, status = std::string(text)](TimeNs t) { m_events.status(t, panel, status); });
}

void CliTimeline::setOrigin(TimeNs origin) {
    callOnMain([this, origin](TimeNs) {
        m_origin = origin;
        m_events.setOrigin(origin);
    });
}

void CliTimeline::practiceDone() {
    CliPost done;
    done.kind = CliPost::Kind::Done;
    done.t = m_clock.now();
    pushSurely(done);
}

void CliTimeline::waitUntilDrained() {
    const auto caught_up = [this] {
        return m_pushed.load(std::memory_order_acquire) -
                   m_applied.load(std::memory_order_acquire) <=
               kMaxUnappliedPosts;
    };
    for (int spin = 0; spin < kHandoffSpins; ++spin) {
        if (caught_up()) return;
        std::this_thread::yield();
    }
    std::unique_lock lock(m_drain_mutex);
    m_drain_cv.wait(lock, caught_up);
}

void CliTimeline::markApplied(std::uint64_t count) {
    {
        // Under the mutex, so a gate that has just found posts waiting cannot miss the wake-up.
        std::lock_guard lock(m_drain_mutex);
        m_applied.fetch_add(count, std::memory_order_acq_rel);
    }
    m_drain_cv.notify_all();
}

void CliTimeline::apply(const CliPost& post, const SettingsModel& settings) {
    switch (post.kind) {
    case CliPost::Kind::Show:
        m_memo.WMShowChar(post.w, settings.value(SettingId::DispMod));
        m_events.show(post.t, post.w);
        break;
    case CliPost::Kind::Tone: m_events.tone(post.t, post.on, static_cast<int>(post.w)); break;
    case CliPost::Kind::Rts: m_events.rts(post.t, post.on); break;
    case CliPost::Kind::Out:
        m_events.out(post.t, post.op, std::span<const int>(post.argv.data(), post.argc));
        break;
    case CliPost::Kind::Call: {
        std::lock_guard lock(m_call_mutex);
        m_call(post.t);
        m_call = nullptr;
        m_call_done = true;
        m_call_cv.notify_all();
        break;
    }
    case CliPost::Kind::Done: break;
    }
}

int CliTimeline::msUntil(const std::vector<TimedAction>& actions, std::size_t next) const {
    if (next >= actions.size() || !m_origin) return -1;
    const TimeNs wait_ns = *m_origin + actions[next].t - m_clock.now();
    if (wait_ns <= 0) return 0;
    return static_cast<int>((wait_ns + kNsPerMs - 1) / kNsPerMs);
}

void CliTimeline::consumeUntilDone(const SettingsModel& settings,
                                   std::vector<TimedAction> real_time_actions) {
    std::size_t next_action = 0;
    for (;;) {
        // Real-time actions due now come before the posts that follow them.
        while (msUntil(real_time_actions, next_action) == 0)
            real_time_actions[next_action++].action();

        CliPost post;
        bool have = m_posts.tryPop(post);
        for (int spin = 0; !have && spin < kHandoffSpins; ++spin) {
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
            apply(post, settings);
            ++applied;
            done = post.kind == CliPost::Kind::Done;
        } while (!done && m_posts.tryPop(post));
        markApplied(applied);
        if (done) return;
    }
}

} // namespace tavy
