#include "platform/real_clock.h"

#include <algorithm>
#include <atomic>

namespace tavy {

namespace {
// Ids are unique in the process, so a callback can tell its own timer from any other by id alone.
std::atomic<unsigned> g_next_timer_id{1};
} // namespace

RealClock::RealClock() : m_origin_ns(monotonicNs()) {}

RealClock::~RealClock() {
    std::vector<std::unique_ptr<PeriodicTimer>> timers;
    {
        std::lock_guard lock(m_mutex);
        timers.swap(m_timers);
    }
    // Each timer stops and joins its thread here, unlocked: a callback may still be killing
    // another timer.
}

void RealClock::sleepMs(int ms) {
    if (ms <= 0) return;
    sleepUntilNs(monotonicNs() + static_cast<TimeNs>(ms) * kNsPerMs);
}

std::vector<std::unique_ptr<PeriodicTimer>> RealClock::takeStopped() {
    std::vector<std::unique_ptr<PeriodicTimer>> stopped;
    std::lock_guard lock(m_mutex);
    // A callback that killed its own timer and then starts or kills another must not join itself.
    for (auto& timer : m_timers)
        if (!timer->running() && timer.get() != PeriodicTimer::current())
            stopped.push_back(std::move(timer));
    std::erase(m_timers, nullptr);
    return stopped;
}

unsigned RealClock::startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                               void* user) {
    return startWakeableTimer(period_ms, resolution_ms, callback, nullptr, user);
}

unsigned RealClock::startWakeableTimer(unsigned period_ms, unsigned resolution_ms,
                                       TimerCallback callback, TimerCallback wake, void* user) {
    takeStopped(); // joined as the result goes out of scope
    unsigned id = g_next_timer_id.fetch_add(1, std::memory_order_relaxed);
    if (id == 0) id = g_next_timer_id.fetch_add(1, std::memory_order_relaxed); // 0 means failure
    auto timer =
        std::make_unique<PeriodicTimer>(id, period_ms, resolution_ms, callback, user, wake);
    if (!timer->start()) return 0;
    std::lock_guard lock(m_mutex);
    m_timers.push_back(std::move(timer));
    return id;
}

void RealClock::wakeTimer(unsigned timer_id) noexcept {
    std::lock_guard lock(m_mutex);
    for (const auto& timer : m_timers)
        if (timer->id() == timer_id) timer->wake();
}

bool RealClock::skipTicks(unsigned timer_id, unsigned count) noexcept {
    // Only the timer's own thread knows it without the lock.
    PeriodicTimer* own = PeriodicTimer::current();
    if (own == nullptr || own->id() != timer_id) return false;
    own->skipTicks(count);
    return true;
}

void RealClock::killTimer(unsigned timer_id) {
    // A callback killing its own timer: no lock, no join; the loop ends after this tick and the
    // thread is joined by a later startTimer, killTimer or the destructor.
    if (PeriodicTimer* own = PeriodicTimer::current(); own != nullptr && own->id() == timer_id) {
        own->stop();
        return;
    }
    auto finished = takeStopped(); // joined on return
    std::unique_ptr<PeriodicTimer> victim;
    {
        std::lock_guard lock(m_mutex);
        const auto it =
            std::find_if(m_timers.begin(), m_timers.end(),
                         [timer_id](const auto& timer) { return timer->id() == timer_id; });
        if (it == m_timers.end()) return;
        victim = std::move(*it);
        m_timers.erase(it);
    }
    victim->stop(); // waits until its callback no longer runs
}

} // namespace tavy
