#include "platform/periodic_timer.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace tavy {

namespace {

constexpr TimeNs kNsPerS = 1'000'000'000;

// A wait longer than this is cut into slices, so that a stop from another thread ends the thread
// within one slice even at 1.2 s periods. Periods up to this long sleep in one piece.
constexpr TimeNs kStopCheckNs = 50 * kNsPerMs;

// Behind the grid by more than this (a suspend, a debugger), the timer skips the missed ticks.
constexpr TimeNs kRejoinGridNs = 1 * kNsPerS;

// Above ordinary threads and most desktop real-time threads' floor, below audio servers.
constexpr int kFifoPriorityAboveMin = 9;

thread_local PeriodicTimer* t_current = nullptr;

} // namespace

TimeNs monotonicNs() noexcept {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<TimeNs>(ts.tv_sec) * kNsPerS + ts.tv_nsec;
}

void sleepUntilNs(TimeNs deadline_ns) noexcept {
    const timespec deadline{static_cast<time_t>(deadline_ns / kNsPerS),
                            static_cast<long>(deadline_ns % kNsPerS)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

PeriodicTimer::PeriodicTimer(unsigned id, unsigned period_ms, unsigned /*resolution_ms*/,
                             TimerCallback callback, void* user)
    : m_id(id), m_period_ns(static_cast<TimeNs>(period_ms) * kNsPerMs), m_callback(callback),
      m_user(user) {}

PeriodicTimer::~PeriodicTimer() {
    stop();
}

PeriodicTimer* PeriodicTimer::current() noexcept {
    return t_current;
}

bool PeriodicTimer::start() {
    if (m_period_ns <= 0 || m_callback == nullptr || m_thread.joinable()) return false;
    m_start_ns = monotonicNs();
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        m_stop.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

void PeriodicTimer::stop() {
    m_stop.store(true, std::memory_order_release);
    // From the callback the loop ends when the callback returns; a thread cannot join itself.
    if (t_current == this) return;
    if (m_thread.joinable()) m_thread.join();
}

bool PeriodicTimer::sleepUntil(TimeNs deadline_ns) const noexcept {
    for (;;) {
        if (m_stop.load(std::memory_order_acquire)) return false;
        const TimeNs now_ns = monotonicNs();
        if (now_ns >= deadline_ns) return true;
        const TimeNs wake_ns =
            deadline_ns - now_ns > kStopCheckNs ? now_ns + kStopCheckNs : deadline_ns;
        sleepUntilNs(wake_ns);
    }
}

void PeriodicTimer::run() noexcept {
    t_current = this;
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + kFifoPriorityAboveMin;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
        m_realtime.store(true, std::memory_order_release);
    } else {
        // Ordinary threads get 50 µs of timer slack by default; the finest keeps ticks on time.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }

    TimeNs deadline_ns = m_start_ns + m_period_ns;
    while (sleepUntil(deadline_ns)) {
        m_callback(m_id, m_user);
        deadline_ns += m_period_ns;
        const TimeNs behind_ns = monotonicNs() - deadline_ns;
        if (behind_ns > kRejoinGridNs) deadline_ns += (behind_ns / m_period_ns + 1) * m_period_ns;
    }
    t_current = nullptr;
}

} // namespace tavy
