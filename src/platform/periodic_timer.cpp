#include "platform/periodic_timer.h"

#include <cerrno>
#include <ctime>
#include <system_error>
#include <utility>

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavy {

namespace {

constexpr TimeNs kNsPerS = 1'000'000'000;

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
                             TimerCallback callback, void* user, TimerCallback on_wake)
    : m_id(id), m_period_ns(static_cast<TimeNs>(period_ms) * kNsPerMs), m_callback(callback),
      m_user(user), m_wake(on_wake) {}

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
    interruptWait();
    if (m_thread.joinable()) m_thread.join();
}

void PeriodicTimer::wake() noexcept {
    if (m_wake != nullptr) interruptWait();
}

void PeriodicTimer::interruptWait() noexcept {
    m_wakes.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, &m_wakes, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool PeriodicTimer::waitUntil(TimeNs deadline_ns) noexcept {
    static_assert(sizeof(m_wakes) == sizeof(std::uint32_t) &&
                      decltype(m_wakes)::is_always_lock_free,
                  "the wake counter is a futex word");
    const timespec deadline{static_cast<time_t>(deadline_ns / kNsPerS),
                            static_cast<long>(deadline_ns % kNsPerS)};
    for (;;) {
        if (m_stop.load(std::memory_order_acquire)) return false;
        // A wake that came while the thread was busy (a tick included) runs first.
        if (const std::uint32_t now = m_wakes.load(std::memory_order_acquire); now != m_seenWakes) {
            m_seenWakes = now;
            if (m_wake != nullptr) m_wake(m_id, m_user);
            continue;
        }
        if (monotonicNs() >= deadline_ns) return true;
        // Sleeps while the word still holds what was seen, up to the deadline (an absolute
        // CLOCK_MONOTONIC time for FUTEX_WAIT_BITSET). A wake or stop after the load changed the
        // word, so the wait returns at once and nothing is missed.
        syscall(SYS_futex, &m_wakes, FUTEX_WAIT_BITSET_PRIVATE, m_seenWakes, &deadline, nullptr,
                FUTEX_BITSET_MATCH_ANY);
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
    while (waitUntil(deadline_ns)) {
        m_callback(m_id, m_user);
        deadline_ns += m_period_ns * (1 + static_cast<TimeNs>(std::exchange(m_skip, 0U)));
        const TimeNs behind_ns = monotonicNs() - deadline_ns;
        if (behind_ns > kRejoinGridNs) deadline_ns += (behind_ns / m_period_ns + 1) * m_period_ns;
    }
    t_current = nullptr;
}

} // namespace tavy
