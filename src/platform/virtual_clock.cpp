#include "platform/virtual_clock.h"

#include <cassert>
#include <limits>

namespace tavy {

namespace {
constexpr TimeNs kNever = std::numeric_limits<TimeNs>::max();
} // namespace

void VirtualClock::sleepMs(int ms) {
    advanceTo(now() + static_cast<TimeNs>(ms > 0 ? ms : 0) * kNsPerMs);
}

unsigned VirtualClock::startTimer(unsigned period_ms, unsigned /*resolution_ms*/,
                                  TimerCallback callback, void* user) {
    if (period_ms == 0 || callback == nullptr) return 0;
    const TimeNs period_ns = static_cast<TimeNs>(period_ms) * kNsPerMs;
    std::lock_guard lock(m_mutex);
    const unsigned id = m_next_id++;
    m_timers.push_back(Timer{id, period_ns, now() + period_ns, callback, user});
    return id;
}

unsigned VirtualClock::startWakeableTimer(unsigned period_ms, unsigned resolution_ms,
                                          TimerCallback tick, TimerCallback wake, void* user) {
    const unsigned id = startTimer(period_ms, resolution_ms, tick, user);
    if (id == 0) return 0;
    std::lock_guard lock(m_mutex);
    for (Timer& timer : m_timers)
        if (timer.id == id) timer.wake = wake;
    return id;
}

void VirtualClock::wakeTimer(unsigned timer_id) noexcept {
    std::lock_guard lock(m_mutex);
    for (Timer& timer : m_timers)
        if (timer.id == timer_id && timer.wake != nullptr) timer.woken = true;
}

void VirtualClock::killTimer(unsigned timer_id) {
    std::unique_lock lock(m_mutex);
    std::erase_if(m_timers, [timer_id](const Timer& timer) { return timer.id == timer_id; });
    // The sleeper itself (a callback killing its own or another timer) never waits for a tick:
    // the tick that runs is its own caller.
    if (std::this_thread::get_id() != m_sleeper)
        m_tick_done.wait(lock, [&] { return m_running_timer != timer_id; });
}

void VirtualClock::at(TimeNs t, std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    // An action for a passed time is due now; clamping keeps the order of the map the order in
    // which the actions run.
    const TimeNs due = t > now() ? t : now();
    m_actions.emplace(std::pair{due, m_next_seq++}, std::move(action));
}

void VirtualClock::setAdvanceHook(std::function<void(TimeNs)> hook) {
    m_advance_hook = std::move(hook);
}

void VirtualClock::setDrainGate(std::function<void()> gate) {
    m_drain_gate = std::move(gate);
}

bool VirtualClock::takeDue(Step& step, TimeNs& next_ns) {
    std::lock_guard lock(m_mutex);
    const TimeNs t = now();
    const auto first_action = m_actions.begin();
    const TimeNs action_ns = first_action == m_actions.end() ? kNever : first_action->first.first;
    // The earliest timer; among timers due at one instant, the one started first.
    Timer* first_timer = nullptr;
    for (Timer& timer : m_timers)
        if (first_timer == nullptr || timer.next_ns < first_timer->next_ns) first_timer = &timer;
    const TimeNs tick_ns = first_timer == nullptr ? kNever : first_timer->next_ns;

    if (action_ns <= t) { // actions come before ticks at the same instant
        step.action = std::move(first_action->second);
        m_actions.erase(first_action);
        return true;
    }
    for (Timer& timer : m_timers) {
        if (!timer.woken) continue;
        timer.woken = false;
        step.tick = timer;
        step.tick.callback = timer.wake;
        m_running_timer = timer.id;
        return true;
    }
    if (tick_ns <= t) {
        step.tick = *first_timer;
        // The next deadline is one period on from this one, however late this tick runs.
        first_timer->next_ns += first_timer->period_ns;
        m_running_timer = first_timer->id;
        return true;
    }
    next_ns = action_ns < tick_ns ? action_ns : tick_ns;
    return false;
}

void VirtualClock::moveTo(TimeNs t) {
    if (m_drain_gate) m_drain_gate();
    m_now.store(t, std::memory_order_release);
    if (m_advance_hook) m_advance_hook(t);
}

void VirtualClock::finishTick() {
    {
        std::lock_guard lock(m_mutex);
        m_running_timer = 0;
    }
    m_tick_done.notify_all();
}

void VirtualClock::advanceTo(TimeNs t) {
    {
        std::lock_guard lock(m_mutex);
        assert(m_sleeper == std::thread::id{} && "one thread at a time sleeps on the clock");
        m_sleeper = std::this_thread::get_id();
    }
    for (;;) {
        Step step;
        TimeNs next_ns = kNever;
        if (takeDue(step, next_ns)) {
            if (step.action) {
                step.action();
            } else {
                step.tick.callback(step.tick.id, step.tick.user);
                finishTick();
            }
            continue;
        }
        // Nothing is due now: move to the next item, or to the wake-up when that comes first.
        // Items due at the wake-up itself run before the sleeper returns.
        const TimeNs to = next_ns < t ? next_ns : t;
        if (to <= now()) break;
        moveTo(to);
    }
    std::lock_guard lock(m_mutex);
    m_sleeper = std::thread::id{};
}

} // namespace tavy
